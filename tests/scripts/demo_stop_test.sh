#!/usr/bin/env bash
# make demo ends when make alone is signalled: scripts/demo.sh started by make as the top-level
# Makefile starts it, then SIGINT (which make passes to nobody, waiting for its recipe) or SIGTERM
# (which make passes to its recipe's shell) sent to make's process only.
# Usage: demo_stop_test.sh BUILD_DIR
set -u
# Job control: a background job of a script would otherwise start with SIGINT ignored.
set -m
build=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# A port nothing listens on: a taken one would keep the demo's tree from ever arriving.
free_port() {
    local port
    for _ in $(seq 200); do
        port=$((20000 + RANDOM % 20000))
        bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || { echo "$port"; return; }
    done
    echo 0
}

run_case() {  # name signal
    local name=$1 signal=$2 port
    port=$(free_port)
    mkdir -p "$work/$name"
    printf '.PHONY: demo\ndemo:\n\tBUILD=%s DEMO_DIR=%s DEMO_PORT=%s DEMO_PARENT=$$PPID %s\n' \
        "$build" "$work/$name/demo" "$port" "$root/scripts/demo.sh" >"$work/$name/Makefile"
    make -s -C "$work/$name" demo >"$work/$name.out" 2>&1 &
    local make_pid=$!
    local i
    for i in $(seq 1500); do
        grep -q "demo: running" "$work/$name.out" && break
        kill -0 "$make_pid" 2>/dev/null || break
        sleep 0.1
    done
    if ! grep -q "demo: running" "$work/$name.out"; then
        echo "FAIL $name: the demo did not start:"; cat "$work/$name.out"
        failures=$((failures + 1)); kill -TERM "$make_pid" 2>/dev/null; wait "$make_pid"; return
    fi
    kill "-$signal" "$make_pid"
    for i in $(seq 100); do
        pgrep -f -- "$work/$name/demo/" >/dev/null || break
        sleep 0.1
    done
    if pgrep -f -- "$work/$name/demo/" >/dev/null; then
        echo "FAIL $name: programs of the demo still run 10 s after SIG$signal to make:"
        pgrep -a -f -- "$work/$name/demo/"
        failures=$((failures + 1))
        for pid in $(pgrep -f -- "$work/$name/demo/"); do kill -TERM "$pid"; done
    elif ! grep -q "demo: stopped" "$work/$name.out"; then
        echo "FAIL $name: the demo ended without stopping its programs:"; cat "$work/$name.out"
        failures=$((failures + 1))
    else
        echo "ok $name"
    fi
    wait "$make_pid" 2>/dev/null
}

run_case interrupted INT
run_case terminated TERM
[ "$failures" -eq 0 ]
