#!/usr/bin/env bash
# Whether the client's bandwidth limit holds: a QuilletServer and a headless client on 127.0.0.1,
# one file of random bytes (100 MiB) uploaded in one --once run under MaxUploadKiBps (1024), then
# downloaded by a second client under MaxDownloadKiBps. Two rates each: the whole run's (login,
# scan, packing and unpacking included) and the transfer's, from the bytes that the receiving side
# holds, sampled five times a second, between 10 % and 90 % of the file; each against the limit.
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
# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"
require_programs bench/bandwidth
bench_work_folder quillet-bandwidthbench

with_limit() {  # base element
    sed -i "s|  </General>|    <$2>$KIBPS</$2>\n  </General>|" "$1/Config/QuilletClient.xml"
}
# Lines "ms bytes": the bytes of every file under the folders, five times a second, until killed.
sample_bytes() {  # out folder...
    local out="$1"
    shift
    while :; do
        printf '%s %s\n' "$(now_ms)" "$(find "$@" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')" >>"$out"
        sleep 0.2
    done
}
# One --once run while the receiving side's folders are sampled; prints its rates against the limit.
timed_run() {  # label base receiving-folder...
    local label="$1" base="$2" start elapsed sampler
    shift 2
    : >"$base.samples"
    sample_bytes "$base.samples" "$@" &
    sampler=$!
    start=$(now_ms)
    "$BIN/QuilletClient" --once --base "$base" >"$base.log" 2>&1 || { echo "bench/bandwidth: $label failed:" >&2; cat "$base.log" >&2; exit 1; }
    elapsed=$(( $(now_ms) - start ))
    kill "$sampler" 2>/dev/null || true
    wait "$sampler" 2>/dev/null || true
    awk -v label="$label" -v mib="$MIB" -v ms="$elapsed" -v limit="$KIBPS" '
        { if (!t10 && $2 >= total * 0.1) { t10 = $1; b10 = $2 } if (!t90 && $2 >= total * 0.9) { t90 = $1; b90 = $2 } }
        BEGIN { total = mib * 1048576 }
        END {
            rate = mib * 1024 / (ms / 1000)
            printf "%-20s %4d MiB in %6.1f s: run %7.1f KiB/s (%+5.1f %%)", label, mib, ms / 1000, rate, (rate - limit) * 100 / limit
            if (t90 > t10) {
                steady = (b90 - b10) / 1024 / ((t90 - t10) / 1000)
                printf ", transfer %7.1f KiB/s (%+5.1f %%)", steady, (steady - limit) * 100 / limit
            }
            printf "   against %d KiB/s\n", limit }' "$base.samples"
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
    timed_run "upload, $1 path" "$q/a" "$q/server"
    timed_run "download, $1 path" "$q/b" "$q/b" "$q/b-root"
    cmp -s "$q/a-root/big.bin" "$q/b-root/big.bin" || { echo "bench/bandwidth: the downloaded file differs" >&2; exit 1; }
}

for path in $PATHS; do run_path "$path"; done
