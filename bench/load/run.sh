#!/usr/bin/env bash
# An office at once: many real QuilletClient processes, each standing for a PC of its own with
# its own source address (General/SourceAddress 127.0.0.x), against one QuilletServer with the
# settings that `init` writes, all on this machine. Reported, never asserted.
#
# 1. Burst: N PCs (QUILLET_LOAD_PCS, default "20 50") each with 200 new files of 100 KB (20 MB)
#    of its own start `--once` at the same moment. Reported: how many first cycles succeeded, the
#    refusals the clients logged, the time until every file is on the server (a failed PC runs
#    again as soon as its round has ended, up to 10 rounds), server peak memory and CPU.
# 2. Push: QUILLET_LOAD_RESIDENT (default 50) resident headless PCs watch the project; one saves a
#    file of 100 KB; the time until it is complete at all the others, QUILLET_LOAD_PUSH_RUNS times
#    (default 5): median, fastest, slowest, and the server's CPU and peak memory over those runs.
# 3. Fairness: QUILLET_LOAD_FAIR_PCS (default 20) PCs save one file of 10 KB each at the same
#    moment, alone and then while one PC uploads a file of QUILLET_LOAD_LARGE_MB (default 1000)
#    MB: the median and slowest time of their cycles, each way.
#
#   BUILD=build-bench bench/load/run.sh
#   QUILLET_LOAD_RUNS=3          burst runs per PC count (default 1), each on a fresh server
#   QUILLET_LOAD_SCENARIOS="burst push fair"   which parts to run (default all three)
#   QUILLET_LOAD_CLIENT_OPTIONS="--short-timing"   options for every client (default none)
#   QUILLET_LOAD_SERVER_SETTINGS="RescanLoginWaitMs=0"   server settings to set after init
#   QUILLET_LOAD_SERVER=/path/QuilletServer   another server program (an earlier build, say)
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build-bench}"
BIN="$BUILD/bin"
PC_COUNTS="${QUILLET_LOAD_PCS:-20 50}"
RUNS="${QUILLET_LOAD_RUNS:-1}"
RESIDENT="${QUILLET_LOAD_RESIDENT:-50}"
PUSH_RUNS="${QUILLET_LOAD_PUSH_RUNS:-5}"
SCENARIOS="${QUILLET_LOAD_SCENARIOS:-burst push fair}"
FAIR_PCS="${QUILLET_LOAD_FAIR_PCS:-20}"
LARGE_MB="${QUILLET_LOAD_LARGE_MB:-1000}"
read -r -a CLIENT_OPTIONS <<<"${QUILLET_LOAD_CLIENT_OPTIONS:-}"
read -r -a SERVER_SETTINGS <<<"${QUILLET_LOAD_SERVER_SETTINGS:-}"
FILES_PER_PC=200
FILE_BYTES=100000
MOST_ROUNDS=10
CYCLE_LIMIT_S=600  # a `--once` that has not ended by then is stopped and counts as failed
SERVER_HOST=127.0.0.1
ON_CLIENT=()
SERVER_PROGRAM="${QUILLET_LOAD_SERVER:-$BIN/QuilletServer}"
for program in "$SERVER_PROGRAM" "$BIN/QuilletClient" "$BIN/Hashwright"; do
    [ -x "$program" ] || { echo "bench/load: $program is missing" >&2; exit 1; }
done
command -v python3 >/dev/null || { echo "bench/load: python3 is missing" >&2; exit 1; }
# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillet-loadbench.XXXXXX")"
PIDS=()
stop_all() {
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    PIDS=()
}
cleanup() {
    stop_all
    [ "${KEEP:-0}" = 1 ] && { echo "bench/load: kept $WORK"; return; }
    rm -rf "$WORK"
}
trap cleanup EXIT

GLOBAL_KEY="bench-global-key"
PASSWORD="bench-password"
STORED_KEY=$(stored_form "$GLOBAL_KEY")
STORED_PASSWORD=$(stored_form "$PASSWORD")
now_ms() { date +%s%3N; }

# PC i (1-based) speaks from 127.0.0.(i+1): 127.0.0.1 stays the server's.
pc_address() { echo "127.0.0.$(($1 + 1))"; }

write_pc_config() {  # base root port index
    mkdir -p "$1/Config" "$2"
    cat >"$1/Config/QuilletClient.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<QuilletClient_Config>
  <General>
    <ClientName>PC-$4</ClientName>
    <ClientIdentifier>$(printf 'pc-%d' "$4" | sha256sum | cut -c1-64)</ClientIdentifier>
    <GlobalKey>$STORED_KEY</GlobalKey>
    <LogLevel>Info</LogLevel>
    <ScanIntervallProjects>60</ScanIntervallProjects>
    <ServerAddress>$SERVER_HOST</ServerAddress>
    <ServerListenPort>$3</ServerListenPort>
    <SourceAddress>$(pc_address "$4")</SourceAddress>
  </General>
  <Project1>
    <Projectname>Team</Projectname>
    <Rootpath>$2</Rootpath>
    <Username>bench</Username>
    <Userpassword>$STORED_PASSWORD</Userpassword>
  </Project1>
</QuilletClient_Config>
XML
}

SERVER=""
start_server() {  # folder port
    printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "bench-remote-password" |
        "$SERVER_PROGRAM" init --data "$1/server" --project Team --user bench --listen "$SERVER_HOST" --port "$2" >/dev/null
    mkdir -p "$1/server/projects/Team"
    local setting
    for setting in "${SERVER_SETTINGS[@]}"; do
        sed -i "s|<${setting%%=*}>[^<]*</${setting%%=*}>|<${setting%%=*}>${setting#*=}</${setting%%=*}>|" "$1/server/QuilletServer.xml"
    done
    "$SERVER_PROGRAM" --config "$1/server/QuilletServer.xml" >"$1/server.log" 2>&1 &
    SERVER=$!
    PIDS+=("$SERVER")
    wait_listening "$2"
}
server_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$SERVER/stat"; }
server_peak_mib() { awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$SERVER/status"; }
server_now_mib() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$SERVER/status"; }

# 200 files of random bytes in DIR/pc-I/ for each I of FIRST..LAST.
make_files() {  # root-prefix first last
    python3 - "$@" "$FILES_PER_PC" "$FILE_BYTES" <<'PY'
import os, sys
prefix, first, last, files, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
for i in range(first, last + 1):
    folder = os.path.join(f"{prefix}{i}", f"pc-{i}")
    os.makedirs(folder, exist_ok=True)
    for n in range(files):
        with open(os.path.join(folder, f"file-{n:03}.bin"), "wb") as f:
            f.write(os.urandom(size))
PY
}

# Starts `--once` for every PC of the list at the same moment: each waits on one pipe that is
# closed at once. Leaves the pids in ONCE_PIDS[index] and each end time in FOLDER/pcI-roundR.end.
declare -A ONCE_PIDS
start_round() {  # folder round indices...
    local q="$1" round="$2" gate="$1/gate-$2"
    shift 2
    mkfifo "$gate"
    for i in "$@"; do
        bash -c 'read -r _ <"$1"; end="$2"; shift 2; "$@"; rc=$?; date +%s%3N >"$end"; exit $rc' _ "$gate" \
            "$q/pc$i-round$round.end" timeout "$CYCLE_LIMIT_S" "$BIN/QuilletClient" --once "${CLIENT_OPTIONS[@]}" --base "$q/pc$i" \
            >"$q/pc$i-round$round.log" 2>&1 &
        ONCE_PIDS[$i]=$!
    done
    sleep 0.5  # every process is on its read
    ROUND_START=$(now_ms)
    : >"$gate"
}

burst() {  # pcs run
    local pcs="$1" run="$2" q="$WORK/burst-$1-$2" port
    mkdir -p "$q"
    port=$(free_port)
    start_server "$q" "$port"
    for i in $(seq "$pcs"); do write_pc_config "$q/pc$i" "$q/root$i" "$port" "$i"; done
    make_files "$q/root" 1 "$pcs"
    sleep 1
    local cpu_before first_ok=0 last_ms=0 round=1 pending start
    cpu_before=$(server_cpu)
    pending=$(seq "$pcs")
    # shellcheck disable=SC2086
    start_round "$q" 1 $pending
    start=$ROUND_START
    while [ -n "$pending" ] && [ "$round" -le "$MOST_ROUNDS" ]; do
        local failed=""
        for i in $pending; do
            if wait "${ONCE_PIDS[$i]}"; then
                local end
                end=$(cat "$q/pc$i-round$round.end")
                [ "$round" = 1 ] && first_ok=$((first_ok + 1))
                [ "$end" -gt "$last_ms" ] && last_ms=$end
            else
                failed="$failed $i"
            fi
        done
        pending="${failed# }"
        [ -z "$pending" ] && break
        round=$((round + 1))
        # shellcheck disable=SC2086
        [ "$round" -le "$MOST_ROUNDS" ] && start_round "$q" "$round" $pending
    done
    local stored refusals_clients refusals_rescan cpu
    stored=$(find "$q/server/projects/Team" -type f -size "${FILE_BYTES}c" -name 'file-*.bin' | wc -l)
    refusals_clients=$(cat "$q"/pc*-round*.log | grep -c "Login refused, no more clients" || true)
    refusals_rescan=$(cat "$q"/pc*-round*.log | grep -c "Login refused, parallel sync / scan active" || true)
    cpu=$(awk -v a="$(server_cpu)" -v b="$cpu_before" 'BEGIN { printf "%.2f", a - b }')
    if [ -n "$pending" ]; then
        printf '%3d PCs run %d: first cycles ok %2d/%d, NOT all on the server after %d rounds (%d of %d files)' \
            "$pcs" "$run" "$first_ok" "$pcs" "$MOST_ROUNDS" "$stored" $((pcs * FILES_PER_PC))
    else
        printf '%3d PCs run %d: first cycles ok %2d/%d, all %d files on the server after %5d ms (%d rounds; %d found there)' \
            "$pcs" "$run" "$first_ok" "$pcs" $((pcs * FILES_PER_PC)) $((last_ms - start)) "$round" "$stored"
    fi
    printf '; logins refused: %d no more clients, %d scan active; server CPU %s s, peak %s MiB\n' \
        "$refusals_clients" "$refusals_rescan" "$cpu" "$(server_peak_mib)"
    stop_all
    [ "${KEEP:-0}" = 1 ] || rm -rf "$q"
}

# Waits up to 60 s until every file of the list holds size bytes; prints the time in ms since start.
wait_all_complete() {  # size start-ms files...
    local size="$1" start="$2" deadline
    shift 2
    deadline=$(( $(now_ms) + 60000 ))
    local missing=("$@")
    while [ "$(now_ms)" -lt "$deadline" ]; do
        local still=()
        for f in "${missing[@]}"; do
            [ -f "$f" ] && [ "$(stat -c %s "$f")" = "$size" ] || still+=("$f")
        done
        missing=("${still[@]}")
        [ "${#missing[@]}" = 0 ] && { echo $(( $(now_ms) - start )); return; }
        sleep 0.02
    done
    echo "timeout(${#missing[@]} missing)"
}

push() {
    local pcs="$RESIDENT" q="$WORK/push" port times=()
    mkdir -p "$q"
    port=$(free_port)
    start_server "$q" "$port"
    for i in $(seq "$pcs"); do
        write_pc_config "$q/pc$i" "$q/root$i" "$port" "$i"
        "$BIN/QuilletClient" --headless "${CLIENT_OPTIONS[@]}" --base "$q/pc$i" >"$q/pc$i.log" 2>&1 &
        PIDS+=("$!")
    done
    for _ in $(seq 600); do
        [ "$(grep -c 'for changes' "$q/server.log" || true)" -ge "$pcs" ] && break
        sleep 0.1
    done
    local watching
    watching=$(grep -c 'for changes' "$q/server.log" || true)
    [ "$watching" -ge "$pcs" ] || echo "bench/load: only $watching of $pcs PCs watch"
    sleep 3  # the first cycles end
    if command -v ss >/dev/null; then
        echo "    the server's connections come from $(ss -Htn state established "( dport = :$port )" |
            awk '{ sub(/:[0-9]+$/, "", $3); print $3 }' | sort -u | wc -l) addresses"
    fi
    local cpu_before
    cpu_before=$(server_cpu)
    for r in $(seq "$PUSH_RUNS"); do
        local targets=() start
        for i in $(seq 2 "$pcs"); do targets+=("$q/root$i/saved-$r.bin"); done
        head -c "$FILE_BYTES" /dev/urandom >"$q/staging-$r"
        start=$(now_ms)
        mv "$q/staging-$r" "$q/root1/saved-$r.bin"
        times+=("$(wait_all_complete "$FILE_BYTES" "$start" "${targets[@]}")")
        sleep 3  # the cycles it set off end
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v n=$((pcs - 1)) '
        { t[NR] = $1 } END {
            m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "push: one of %d PCs saves a file; complete at all %d others: median %6.0f ms   fastest %6.0f ms   slowest %6.0f ms   (%d runs)\n", n + 1, n, m, t[1], t[NR], NR }'
    printf '    runs:'; printf ' %s' "${times[@]}"; printf ' ms\n'
    echo "    server CPU over the runs: $(awk -v a="$(server_cpu)" -v b="$cpu_before" 'BEGIN { printf "%.2f", a - b }') s, memory $(server_now_mib) MiB (peak $(server_peak_mib) MiB)"
    stop_all
    [ "${KEEP:-0}" = 1 ] || rm -rf "$q"
}

# The cycles of PCS-1 PCs with one small new file each, started at the same moment: their median
# and slowest time from the start to their end, in ms.
small_round() {  # folder round label first last
    local q="$1" round="$2" label="$3" times=()
    for i in $(seq "$4" "$5"); do head -c 10000 /dev/urandom >"$q/root$i/pc-$i-small-$round.bin"; done
    # shellcheck disable=SC2046
    start_round "$q" "$round" $(seq "$4" "$5")
    local failed=0
    for i in $(seq "$4" "$5"); do
        wait "${ONCE_PIDS[$i]}" || failed=$((failed + 1))
        times+=($(( $(cat "$q/pc$i-round$round.end") - ROUND_START )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk -v label="$label" -v failed="$failed" '
        { t[NR] = $1 } END {
            m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2
            printf "    %-44s median %6.0f ms   slowest %6.0f ms   (%d PCs, %d failed)\n", label, m, t[NR], NR, failed }'
}

# One PC uploads a large file; while its bytes flow, the others save one small file each.
fair() {
    local pcs="$FAIR_PCS" q="$WORK/fair" port large_mb="$LARGE_MB"
    mkdir -p "$q"
    port=$(free_port)
    start_server "$q" "$port"
    for i in $(seq "$pcs"); do write_pc_config "$q/pc$i" "$q/root$i" "$port" "$i"; done
    echo "fair: one PC uploads $large_mb MB while $((pcs - 1)) others each save a file of 10 KB"
    small_round "$q" 1 "small changes alone:" 2 "$pcs"
    python3 -c 'import os, sys
with open(sys.argv[1], "wb") as f:
    for _ in range(int(sys.argv[2])): f.write(os.urandom(1000000))' "$q/root1/large.bin" "$large_mb"
    local before large_start
    before=$(du -sm "$q/server" | cut -f1)
    large_start=$(now_ms)
    timeout "$CYCLE_LIMIT_S" "$BIN/QuilletClient" --once "${CLIENT_OPTIONS[@]}" --base "$q/pc1" >"$q/pc1-large.log" 2>&1 &
    local large=$!
    # The small changes start once the large one's bytes arrive (the client hashes the file first).
    for _ in $(seq 600); do
        [ $(( $(du -sm "$q/server" | cut -f1) - before )) -ge $((large_mb / 10)) ] && break
        sleep 0.05
    done
    small_round "$q" 2 "small changes beside the large upload:" 2 "$pcs"
    local rc=0
    wait "$large" || rc=$?
    echo "    the large upload's cycle: $(( $(now_ms) - large_start )) ms (exit $rc); server CPU $(server_cpu) s, peak $(server_peak_mib) MiB"
    stop_all
    [ "${KEEP:-0}" = 1 ] || rm -rf "$q"
}

for scenario in $SCENARIOS; do
    case "$scenario" in
        burst) for pcs in $PC_COUNTS; do for run in $(seq "$RUNS"); do burst "$pcs" "$run"; done; done ;;
        push) push ;;
        fair) fair ;;
        *) echo "bench/load: no scenario $scenario" >&2; exit 2 ;;
    esac
done
