#!/usr/bin/env bash
# How soon a file saved at one PC is complete at another: a QuilletServer and two resident
# headless clients on 127.0.0.1, a file written at A, the time until B holds all of it; repeated,
# the median, fastest and slowest reported, with the clients' real timing and with the short one
# (a watch that settles for 200 ms instead of 2 s). Syncthing is reported beside it when it is
# installed. Never asserted anywhere.
#
#   BUILD=build-bench bench/live/run.sh      QUILLET_LIVE_BENCH_RUNS=10 (default)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build-bench}"
BIN="$BUILD/bin"
RUNS="${QUILLET_LIVE_BENCH_RUNS:-10}"
SERVER_HOST=127.0.0.1
ON_CLIENT=()
# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"
require_programs bench/live
bench_work_folder quillet-livebench

# Waits up to 60 s until file holds size bytes; prints the time it took in ms.
wait_complete() {  # file size start-ms
    local deadline=$(( $(now_ms) + 60000 ))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        if [ -f "$1" ] && [ "$(stat -c %s "$1")" = "$2" ]; then echo $(( $(now_ms) - $3 )); return; fi
        sleep 0.005
    done
    echo "timeout"
}
summary() {  # label times...
    local label="$1"
    shift
    printf '%s\n' "$@" | sort -n | awk -v label="$label" '
        { t[NR] = $1 } END {
            m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "%-34s median %6.0f ms   fastest %6.0f ms   slowest %6.0f ms   (%d runs)\n", label, m, t[1], t[NR], NR }'
}

run_quillet() {  # label [client options]
    local label="$1"
    shift
    local q="$WORK/$label" port times=()
    port=$(free_port)
    mkdir -p "$q"
    printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "bench-remote-password" |
        "$BIN/QuilletServer" init --data "$q/server" --project Bench --user bench --listen "$SERVER_HOST" --port "$port" >/dev/null
    mkdir -p "$q/server/projects/Bench"
    "$BIN/QuilletServer" --config "$q/server/QuilletServer.xml" >"$q/server.log" 2>&1 &
    local server=$!
    PIDS+=("$server")
    wait_listening "$port"
    write_client_config "$q/a" "$q/a-root" "$port" Bench-A
    write_client_config "$q/b" "$q/b-root" "$port" Bench-B
    "$BIN/QuilletClient" --headless "$@" --base "$q/a" >"$q/a.log" 2>&1 &
    PIDS+=("$!")
    "$BIN/QuilletClient" --headless "$@" --base "$q/b" >"$q/b.log" 2>&1 &
    PIDS+=("$!")
    for _ in $(seq 300); do
        [ "$(grep -c 'for changes' "$q/server.log" || true)" -ge 2 ] && break
        sleep 0.1
    done
    [ "$(grep -c 'for changes' "$q/server.log" || true)" -ge 2 ] || { echo "bench/live: the clients do not watch" >&2; exit 1; }
    sleep 1  # the first cycles end
    for i in $(seq "$RUNS"); do
        local start
        start=$(now_ms)
        head -c 100000 /dev/urandom >"$q/staging-$i" && mv "$q/staging-$i" "$q/a-root/saved-$i.bin"
        times+=("$(wait_complete "$q/b-root/saved-$i.bin" 100000 "$start")")
        sleep 0.5
    done
    summary "Quillet, $label" "${times[@]}"
    local cpu
    cpu=$(awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$server/stat")
    echo "    server CPU over the run: $cpu s"
}

run_quillet "real timing"
run_quillet "short timing" --short-timing
if command -v syncthing >/dev/null; then
    echo "bench/live: syncthing is installed, but its two-instance set-up is not scripted here yet"
else
    echo "bench/live: syncthing is not installed (Debian package syncthing): no figure beside ours"
fi
