#!/usr/bin/env bash
# One changed MiB in a large file: Quillet (fast path, a delta of the server's copy) against
# `rsync -az` into a daemon. Both run in a network namespace of their own on its 127.0.0.1, so
# the bytes its loopback carried are theirs alone: the table gives the wall seconds and the bytes
# on the wire (IP packets, headers included) of the sync after the change. Needs root (ip netns).
#
#   BUILD=build-bench bench/sync/delta.sh
#   QUILLET_DELTA_BENCH_MIB=1024   the file's size in MiB (default 1024)
#   QUILLET_DELTA_BENCH_AT=middle|start|end   where the MiB is overwritten (default middle)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build-bench}"
BIN="$BUILD/bin"
MIB="${QUILLET_DELTA_BENCH_MIB:-1024}"
AT="${QUILLET_DELTA_BENCH_AT:-middle}"
for program in "$BIN/QuilletServer" "$BIN/QuilletClient" "$BIN/Hashwright"; do
    [ -x "$program" ] || { echo "bench/delta: $program is missing; build with -DQUILLET_BENCH=ON" >&2; exit 1; }
done
for tool in rsync ip /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/delta: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
case "$AT" in
    start) SEEK=0 ;;
    middle) SEEK=$((MIB / 2)) ;;
    end) SEEK=$((MIB - 1)) ;;
    *) echo "bench/delta: QUILLET_DELTA_BENCH_AT is start, middle or end" >&2; exit 2 ;;
esac

NS="quillet-delta-$$"
ip netns add "$NS"
ip netns exec "$NS" ip link set lo up
SERVER_HOST=127.0.0.1
ON_CLIENT=(ip netns exec "$NS")
ON_SERVER=(ip netns exec "$NS")

WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillet-deltabench.XXXXXX")"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    ip netns delete "$NS" 2>/dev/null || true
    if [ "${KEEP:-0}" = 1 ]; then echo "bench/delta: work folder kept in $WORK"; else rm -rf "$WORK"; fi
}
trap cleanup EXIT

# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"

wire_bytes() { "${ON_CLIENT[@]}" cat /sys/class/net/lo/statistics/tx_bytes; }
RESULTS="$WORK/results"
: >"$RESULTS"
# measure NAME COMMAND...: wall seconds and loopback bytes of the command.
measure() {
    local tool="$1"
    shift
    sync
    local before after seconds
    before=$(wire_bytes)
    if ! "${ON_CLIENT[@]}" /usr/bin/time -f "%e" -o "$WORK/time.txt" "$@" >"$WORK/log-$tool.txt" 2>&1; then
        echo "bench/delta: $tool failed; its output:" >&2
        tail -n 30 "$WORK/log-${tool// /_}.txt" >&2
        exit 1
    fi
    after=$(wire_bytes)
    seconds=$(cat "$WORK/time.txt")
    printf '%s\t%s\t%s\n' "$tool" "$seconds" "$((after - before))" >>"$RESULTS"
    printf '  %-18s %8s s %14s bytes on the wire\n' "$tool" "$seconds" "$((after - before))"
}
change() {  # file: one MiB overwritten in place
    dd if=/dev/urandom of="$1" bs=1M count=1 seek="$SEEK" conv=notrunc status=none
}

echo "bench/delta: a file of $MIB MiB in $WORK, one MiB changed at its $AT"
head -c "$((MIB * 1024 * 1024))" /dev/urandom >"$WORK/original.bin"

# ---- rsync ---------------------------------------------------------------------------------------
mkdir -p "$WORK/rsync/module" "$WORK/rsync/local"
cat >"$WORK/rsync/rsyncd.conf" <<CONF
pid file = $WORK/rsync/rsyncd.pid
log file = $WORK/rsync/rsyncd.log
use chroot = false
[bench]
    path = $WORK/rsync/module
    read only = false
    uid = root
    gid = root
CONF
RSYNC_PORT=$(free_port)
"${ON_SERVER[@]}" rsync --daemon --no-detach --address="$SERVER_HOST" --port="$RSYNC_PORT" --config="$WORK/rsync/rsyncd.conf" &
PIDS+=($!)
wait_listening "$RSYNC_PORT"
URL="rsync://$SERVER_HOST:$RSYNC_PORT/bench"
cp "$WORK/original.bin" "$WORK/rsync/local/large.bin"
mkdir -p "$WORK/rsync/other"
cp "$WORK/original.bin" "$WORK/rsync/other/large.bin"
# rsync compares whole seconds: a copy made within the second of the change would look unchanged.
touch -d "@$(($(date +%s) - 3600))" "$WORK/rsync/other/large.bin"
"${ON_CLIENT[@]}" rsync -az "$WORK/rsync/local/" "$URL/"
change "$WORK/rsync/local/large.bin"
measure "rsync upload" rsync -az "$WORK/rsync/local/" "$URL/"
cmp -s "$WORK/rsync/local/large.bin" "$WORK/rsync/module/large.bin" || { echo "bench/delta: rsync missed the change" >&2; exit 1; }
measure "rsync download" rsync -az "$URL/" "$WORK/rsync/other/"
cmp -s "$WORK/rsync/local/large.bin" "$WORK/rsync/other/large.bin" || { echo "bench/delta: rsync missed the change" >&2; exit 1; }

# ---- Quillet -------------------------------------------------------------------------------------
GLOBAL_KEY="bench-global-key"
PASSWORD="bench-password"
STORED_KEY=$(stored_form "$GLOBAL_KEY")
STORED_PASSWORD=$(stored_form "$PASSWORD")
PORT=$(free_port)
printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "bench-remote-password" |
    "$BIN/QuilletServer" init --data "$WORK/server" --project Bench --user bench --listen "$SERVER_HOST" --port "$PORT" >/dev/null
mkdir -p "$WORK/server/projects/Bench"
"${ON_SERVER[@]}" "$BIN/QuilletServer" --config "$WORK/server/QuilletServer.xml" >"$WORK/server.log" 2>&1 &
PIDS+=($!)
wait_listening "$PORT"
write_client_config "$WORK/a" "$WORK/a-root" "$PORT" Bench-A true
write_client_config "$WORK/b" "$WORK/b-root" "$PORT" Bench-B true
cp "$WORK/original.bin" "$WORK/a-root/large.bin"
"${ON_CLIENT[@]}" "$BIN/QuilletClient" --once --short-timing --base "$WORK/a" >"$WORK/log-first.txt" 2>&1
cmp -s "$WORK/a-root/large.bin" "$WORK/server/projects/Bench/large.bin" || { echo "bench/delta: the first upload failed" >&2; exit 1; }
"${ON_CLIENT[@]}" "$BIN/QuilletClient" --once --short-timing --base "$WORK/b" >"$WORK/log-first-b.txt" 2>&1
cmp -s "$WORK/a-root/large.bin" "$WORK/b-root/large.bin" || { echo "bench/delta: the first download failed" >&2; exit 1; }
# List times are whole seconds: a change within the second of the first sync would look unchanged.
sleep 1.1
change "$WORK/a-root/large.bin"
measure "quillet upload" "$BIN/QuilletClient" --once --short-timing --base "$WORK/a"
cmp -s "$WORK/a-root/large.bin" "$WORK/server/projects/Bench/large.bin" || { echo "bench/delta: Quillet missed the change" >&2; exit 1; }
measure "quillet download" "$BIN/QuilletClient" --once --short-timing --base "$WORK/b"
cmp -s "$WORK/a-root/large.bin" "$WORK/b-root/large.bin" || { echo "bench/delta: Quillet missed the change" >&2; exit 1; }

# ---- table ---------------------------------------------------------------------------------------
echo
FILE_BYTES=$((MIB * 1024 * 1024))
echo "bench/delta: $MIB MiB file, one MiB changed at its $AT, over 127.0.0.1 in a namespace"
echo "| run | s | bytes on the wire | % of the file |"
echo "|---|---:|---:|---:|"
awk -F'\t' -v f="$FILE_BYTES" '{ printf "| %s | %s | %d | %.2f |\n", $1, $2, $3, 100 * $3 / f }' "$RESULTS"
