#!/usr/bin/env bash
# A delayed link between two network namespaces, through two vde hubs and a wirefilter:
#
#   netns qa: tapA 198.18.0.1/24 ── vde_switch (hub, sock VDE/a) ─┐
#                                                                 wirefilter -d DELAY (each way)
#   netns qs: tapB 198.18.0.2/24 ── vde_switch (hub, sock VDE/s) ─┘
#
#   delayed_link.sh up [DELAY_MS]   (default 10 ms each way = 20 ms RTT)
#   delayed_link.sh down
#   delayed_link.sh status
# 198.18.0.0/24 is the RFC 2544 benchmarking range; it exists only inside the two namespaces.
set -euo pipefail

VDE=${VDE:-${TMPDIR:-/tmp}/quillet-link}
DELAY=${2:-10}
NS_A=qa NS_S=qs
IP_A=198.18.0.1 IP_S=198.18.0.2

up() {
    command -v wirefilter >/dev/null || { echo "needs Debian's vde2 (apt-get install vde2)" >&2; exit 2; }
    mkdir -p "$VDE"
    ip netns add "$NS_A"
    ip netns add "$NS_S"
    for ns in "$NS_A" "$NS_S"; do ip -n "$ns" link set lo up; done
    ip -n "$NS_A" tuntap add dev tapA mode tap
    ip -n "$NS_S" tuntap add dev tapB mode tap
    # Each switch runs inside its namespace so that it can open its tap there; the control
    # sockets are path names, so the wirefilter (in the root namespace) reaches both.
    ip netns exec "$NS_A" vde_switch --daemon --hub --sock "$VDE/a" --tap tapA \
        --pidfile "$VDE/switch-a.pid" --mgmt "$VDE/switch-a.mgmt"
    ip netns exec "$NS_S" vde_switch --daemon --hub --sock "$VDE/s" --tap tapB \
        --pidfile "$VDE/switch-s.pid" --mgmt "$VDE/switch-s.mgmt"
    for _ in $(seq 50); do [ -S "$VDE/a/ctl" ] && [ -S "$VDE/s/ctl" ] && break; sleep 0.1; done
    wirefilter -v "$VDE/a:$VDE/s" -d "$DELAY" --daemon --pidfile "$VDE/wirefilter.pid" \
        -M "$VDE/wirefilter.mgmt"
    ip -n "$NS_A" addr add "$IP_A/24" dev tapA
    ip -n "$NS_S" addr add "$IP_S/24" dev tapB
    ip -n "$NS_A" link set tapA up
    ip -n "$NS_S" link set tapB up
    # wait (bounded) until the link answers
    for _ in $(seq 50); do ip netns exec "$NS_A" ping -c 1 -W 1 "$IP_S" >/dev/null 2>&1 && break; sleep 0.2; done
    echo "link up: $NS_A $IP_A <-> $NS_S $IP_S, ${DELAY} ms each way"
}

down() {
    for f in wirefilter switch-a switch-s; do
        if [ -f "$VDE/$f.pid" ]; then
            pid=$(cat "$VDE/$f.pid")
            kill -TERM "$pid" 2>/dev/null || true
            for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -KILL "$pid" 2>/dev/null || true
            rm -f "$VDE/$f.pid"
        fi
    done
    for ns in "$NS_A" "$NS_S"; do ip netns del "$ns" 2>/dev/null || true; done
    rm -rf "$VDE"
    echo "link down"
}

status() {
    ip netns list
    for f in wirefilter switch-a switch-s; do
        [ -f "$VDE/$f.pid" ] && echo "$f pid $(cat "$VDE/$f.pid")"
    done
    return 0
}

case "${1:-}" in
    up) up ;;
    down) down ;;
    status) status ;;
    *) echo "usage: $0 up [DELAY_MS_EACH_WAY] | down | status" >&2; exit 2 ;;
esac
