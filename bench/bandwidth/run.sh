#!/usr/bin/env bash
# Whether the client's bandwidth limit holds: a QuilletServer and a headless client on 127.0.0.1,
# one file of random bytes (100 MiB) uploaded in one --once run under MaxUploadKiBps (1024), then
# downloaded by a second client under MaxDownloadKiBps; the rate each run reached and how far it
# lies from the limit. The run's time includes the login and the scan, which are small beside it.
# On the fast path by default; QUILLET_BANDWIDTH_BENCH_PATHS="fast plain" for both. Never asserted.
#
#   BUILD=build-bench bench/bandwidth/run.sh
#   QUILLET_BANDWIDTH_BENCH_MIB=100 QUILLET_BANDWIDTH_BENCH_KIBPS=1024 (defaults)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build-bench}"
BIN="$BUILD/bin"
MIB="${QUILLET_BANDWIDTH_BENCH_MIB:-100}"
KIBPS="${QUILLET_BANDWIDTH_BENCH_KIBPS:-1024}"
PATHS="${QUILLET_BANDWIDTH_BENCH_PATHS:-fast}"
SERVER_HOST=127.0.0.1
ON_CLIENT=()
for program in "$BIN/QuilletServer" "$BIN/QuilletClient" "$BIN/Hashwright"; do
    [ -x "$program" ] || { echo "bench/bandwidth: $program is missing" >&2; exit 1; }
done
# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillet-bandwidthbench.XXXXXX")"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

GLOBAL_KEY="bench-global-key"
PASSWORD="bench-password"
STORED_KEY=$(stored_form "$GLOBAL_KEY")
STORED_PASSWORD=$(stored_form "$PASSWORD")
now_ms() { date +%s%3N; }

with_limit() {  # base element
    sed -i "s|  </General>|    <$2>$KIBPS</$2>\n  </General>|" "$1/Config/QuilletClient.xml"
}
# One --once run; prints the line of its rate against the limit.
timed_run() {  # label base
    local start elapsed
    start=$(now_ms)
    "$BIN/QuilletClient" --once --base "$2" >"$2.log" 2>&1 || { echo "bench/bandwidth: $1 failed:" >&2; cat "$2.log" >&2; exit 1; }
    elapsed=$(( $(now_ms) - start ))
    awk -v label="$1" -v mib="$MIB" -v ms="$elapsed" -v limit="$KIBPS" 'BEGIN {
        rate = mib * 1024 / (ms / 1000)
        printf "%-26s %4d MiB in %7.1f s   %7.1f KiB/s against %d KiB/s   (%+.1f %%)\n",
               label, mib, ms / 1000, rate, limit, (rate - limit) * 100 / limit }'
}

run_path() {  # fast|plain
    local q="$WORK/$1" port features=true
    [ "$1" = plain ] && features=false
    port=$(free_port)
    mkdir -p "$q"
    printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "bench-remote-password" |
        "$BIN/QuilletServer" init --data "$q/server" --project Bench --user bench --listen "$SERVER_HOST" --port "$port" >/dev/null
    mkdir -p "$q/server/projects/Bench"
    "$BIN/QuilletServer" --config "$q/server/QuilletServer.xml" >"$q/server.log" 2>&1 &
    PIDS+=("$!")
    wait_listening "$port"
    write_client_config "$q/a" "$q/a-root" "$port" Bench-A "$features"
    write_client_config "$q/b" "$q/b-root" "$port" Bench-B "$features"
    with_limit "$q/a" MaxUploadKiBps
    with_limit "$q/b" MaxDownloadKiBps
    head -c "$((MIB * 1024 * 1024))" /dev/urandom >"$q/a-root/big.bin"
    timed_run "upload, $1 path" "$q/a"
    timed_run "download, $1 path" "$q/b"
    cmp -s "$q/a-root/big.bin" "$q/b-root/big.bin" || { echo "bench/bandwidth: the downloaded file differs" >&2; exit 1; }
}

for path in $PATHS; do run_path "$path"; done
