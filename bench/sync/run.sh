#!/usr/bin/env bash
# Quillet against rsync on the same generated trees, both over a socket on 127.0.0.1: a
# QuilletServer with `QuilletClient --once` processes, and an rsync daemon with its own
# rsyncd.conf on a free port. Prints one table; the work folder (about 8 GB at full size, and
# about 5 GB more for Unison's and Syncthing's copies: every tree stays until the end) is removed
# at the end unless KEEP=1.
#
#   BUILD=build-bench bench/sync/run.sh
#   QUILLET_SYNC_BENCH_SCALE=0.1   a tenth of the files and bytes (default 1: 5 000 files and
#                                  500 MB mixed, 100 000 files for the no-change cycle)
#   QUILLET_SYNC_BENCH_MIXED_SCALE, QUILLET_SYNC_BENCH_MANY_SCALE   the same for one tree only
#                                  (the real client drains 2 s after every file, so a full-size
#                                  mixed tree takes hours with real timing)
#   QUILLET_SYNC_BENCH_TIMING=short|real|both   the client's waits (default both)
#   QUILLET_SYNC_BENCH_PATHS="fast plain"   the client with its fast path (batched transfers,
#                                  when the server answers them) and with it switched off
#                                  (General/PeerFeatures false: the plain protocol); default both
#   QUILLET_SYNC_BENCH_LINK=delayed   clients and servers in two network namespaces joined by a
#                                  link with QUILLET_SYNC_BENCH_DELAY_MS each way (default 10,
#                                  so 20 ms RTT; bench/sync/delayed_link.sh, needs root and vde2)
#   QUILLET_SYNC_BENCH_WRAP="perf record -g -o /tmp/{}.perf --"   runs every QuilletClient under
#                                  a profiler; {} becomes the tool and scenario
#   QUILLET_SYNC_BENCH_SETS="mixed real many cycles"   which trees run (default all):
#                                  mixed: the generated mixed tree up and down; real: a tree copied
#                                  from this machine's /usr/share/doc, /usr/include and
#                                  /usr/share/icons, up and down; many: the 100 000 small files up
#                                  and down; cycles: no-change and one-change cycles of them
#   QUILLET_SYNC_BENCH_REAL_FILES=30000   the most files the real tree takes (regular, non-empty,
#                                  names without a leading dot or characters Windows refuses, so
#                                  that the plain path carries them too)
# Unison (a socket server on the server's side) and Syncthing (two instances, A sending, B
# receiving) run beside rsync on the same trees and scenarios when they are installed; each is
# switched off by QUILLET_SYNC_BENCH_UNISON=0 or QUILLET_SYNC_BENCH_SYNCTHING=0. A scenario of
# theirs that has not completed within QUILLET_SYNC_BENCH_COMPETITOR_LIMIT seconds (default 600)
# is reported as "did not complete" and the bench goes on.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${BUILD:-$ROOT/build-bench}"
BIN="$BUILD/bin"
MAKE_TREE="$BUILD/bench/sync_make_tree"
SCALE="${QUILLET_SYNC_BENCH_SCALE:-1}"
TIMINGS="${QUILLET_SYNC_BENCH_TIMING:-both}"
[ "$TIMINGS" = both ] && TIMINGS="short real"
PATHS="${QUILLET_SYNC_BENCH_PATHS:-fast plain}"
SETS=" ${QUILLET_SYNC_BENCH_SETS:-mixed real many cycles} "
REAL_FILES="${QUILLET_SYNC_BENCH_REAL_FILES:-30000}"
has_set() { [[ "$SETS" == *" $1 "* ]]; }

for program in "$BIN/QuilletServer" "$BIN/QuilletClient" "$BIN/Hashwright" "$MAKE_TREE"; do
    [ -x "$program" ] || { echo "bench/sync: $program is missing; build with -DQUILLET_BENCH=ON" >&2; exit 1; }
done
for tool in rsync /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "bench/sync: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

LINK="${QUILLET_SYNC_BENCH_LINK:-local}"
DELAY_MS="${QUILLET_SYNC_BENCH_DELAY_MS:-10}"
# Where servers listen and how a command runs on the client's or the server's side of the link.
SERVER_HOST=127.0.0.1
ON_CLIENT=()
ON_SERVER=()
case "$LINK" in
    local) ;;
    delayed)
        "$ROOT/bench/sync/delayed_link.sh" up "$DELAY_MS" >/dev/null
        SERVER_HOST=198.18.0.2
        ON_CLIENT=(ip netns exec qa)
        ON_SERVER=(ip netns exec qs)
        ;;
    *) echo "bench/sync: QUILLET_SYNC_BENCH_LINK is local or delayed" >&2; exit 2 ;;
esac

MIXED_SCALE="${QUILLET_SYNC_BENCH_MIXED_SCALE:-$SCALE}"
MANY_SCALE="${QUILLET_SYNC_BENCH_MANY_SCALE:-$SCALE}"
scaled() { awk -v n="$1" -v s="$2" 'BEGIN { v = int(n * s + 0.5); print (v < 1 ? 1 : v) }'; }
MIXED_FILES=$(scaled 5000 "$MIXED_SCALE")
MIXED_BYTES=$(scaled 524288000 "$MIXED_SCALE")
MANY_FILES=$(scaled 100000 "$MANY_SCALE")

WORK="$(mktemp -d "${TMPDIR:-/tmp}/quillet-syncbench.XXXXXX")"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ "${KEEP:-0}" = 1 ]; then echo "bench/sync: work folder kept in $WORK"; else rm -rf "$WORK"; fi
    if [ "$LINK" = delayed ]; then "$ROOT/bench/sync/delayed_link.sh" down >/dev/null || true; fi
}
trap cleanup EXIT
# Ctrl-C ends the bench even when the program it reaches first exits normally (a curl whose peer
# went away, say), and the clean-up above runs.
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck source=bench/lib/quillet_processes.sh
. "$ROOT/bench/lib/quillet_processes.sh"

RESULTS="$WORK/results"
: >"$RESULTS"
# measure NAME TOOL COMMAND...: wall seconds, peak resident memory (kB) and CPU seconds (user and
# system) of the command on the client's side and the children it waited for (GNU time reads
# them from wait4).
measure() {
    local name="$1" tool="$2"
    shift 2
    local tag="$tool-${name// /_}"
    local log="$WORK/log-$tag.txt"
    local arguments=()
    for a in "$@"; do arguments+=("${a//\{\}/$tag}"); done
    set -- "${arguments[@]}"
    # Every run starts with the disc flushed: the server makes what it stores durable, and its
    # flush would otherwise also write out the trees the benchmark has just copied.
    sync
    if ! "${ON_CLIENT[@]}" /usr/bin/time -f "%e %M %U %S" -o "$WORK/time.txt" "$@" >"$log" 2>&1 && [ "${MAY_FAIL:-0}" != 1 ]; then
        echo "bench/sync: '$name' with $tool failed; its output:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    local seconds kb user system
    read -r seconds kb user system < <(tail -n 1 "$WORK/time.txt")  # after "exited with …" when it failed
    printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$tool" "$seconds" "$kb" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" >>"$RESULTS"
    printf '  %-34s %-16s %8s s %8s MB   (cpu %s s user, %s s system)\n' "$name" "$tool" "$seconds" "$((kb / 1024))" "$user" "$system"
}
same_tree_quiet() { diff -r -q "$1" "$2" >/dev/null; }
same_tree() {  # expected actual name
    diff -r -q "$1" "$2" >/dev/null || { echo "bench/sync: $3: the trees differ" >&2; diff -r -q "$1" "$2" | head >&2; exit 1; }
}

echo "bench/sync: generating the trees in $WORK"
MIXED_SUMMARY="not run"
REAL_SUMMARY="not run"
has_set mixed && MIXED_SUMMARY=$("$MAKE_TREE" mixed "$WORK/mixed" "$MIXED_FILES" "$MIXED_BYTES")
{ has_set many || has_set cycles; } && "$MAKE_TREE" many "$WORK/many" "$MANY_FILES" >/dev/null
if has_set real; then
    # Users' trees: many folders, small text files, headers, icons. Symbolic links, empty files and
    # names the plain protocol cannot carry are left out, so every tool gets the same files. (awk
    # reads to the end where head would stop early and break the pipe under pipefail.)
    mkdir -p "$WORK/real"
    find /usr/share/doc /usr/include /usr/share/icons -type f -size +0 -readable \
        -not -name '.*' -not -path '*/.*' 2>/dev/null | LC_ALL=C grep -v '[:*?"<>|\\]' | LC_ALL=C grep -v '[^ -~]' |
        LC_ALL=C sort | awk -v n="$REAL_FILES" 'NR <= n' | tar -cf - --no-recursion -T - 2>/dev/null | tar -xf - -C "$WORK/real"
    REAL_SUMMARY="$(find "$WORK/real" -type f | wc -l) files, $(du -sm "$WORK/real" | cut -f1) MB, $(find "$WORK/real" -type d | wc -l) folders"
fi
CHANGED="g0/f0/n0.txt"
# 100 files of g0 deleted; ten folders of 100 files (g0/f10 to g0/f19, 1 000 files at full size)
# moved into a new folder, as a user moves a folder of a thousand files.
delete_some() { find "$1/g0/f1" -type f | sort | head -n 100 | xargs rm -f; rmdir "$1/g0/f1" 2>/dev/null || true; }
move_folders() {
    mkdir -p "$1/moved"
    for n in 10 11 12 13 14 15 16 17 18 19; do [ -d "$1/g0/f$n" ] && mv "$1/g0/f$n" "$1/moved/"; done
    return 0
}

# ---- rsync -------------------------------------------------------------------------------------
RSYNC_PORT=$(free_port)
mkdir -p "$WORK/rsync/module"
cat >"$WORK/rsync/rsyncd.conf" <<CONF
pid file = $WORK/rsync/rsyncd.pid
log file = $WORK/rsync/rsyncd.log
use chroot = no
uid = $(id -u)
gid = $(id -g)
[bench]
    path = $WORK/rsync/module
    read only = false
CONF
"${ON_SERVER[@]}" rsync --daemon --no-detach --address="$SERVER_HOST" --port="$RSYNC_PORT" --config="$WORK/rsync/rsyncd.conf" &
PIDS+=($!)
wait_listening "$RSYNC_PORT"
URL="rsync://$SERVER_HOST:$RSYNC_PORT/bench"

echo "bench/sync: rsync daemon on port $RSYNC_PORT"
for tree in mixed real many; do
    has_set "$tree" || continue
    measure "initial upload ($tree)" rsync rsync -az "$WORK/$tree/" "$URL/up-$tree/"
    same_tree "$WORK/$tree" "$WORK/rsync/module/up-$tree" "rsync upload ($tree)"
    mkdir -p "$WORK/rsync/down-$tree"
    measure "download to empty ($tree)" rsync rsync -az "$URL/up-$tree/" "$WORK/rsync/down-$tree/"
    same_tree "$WORK/$tree" "$WORK/rsync/down-$tree" "rsync download ($tree)"
done

# ---- Unison and Syncthing (when installed): bench/sync/competitors.sh, bench/sync/syncthing.sh ---
# shellcheck source=bench/sync/competitors.sh
. "$ROOT/bench/sync/competitors.sh"
# shellcheck source=bench/sync/syncthing.sh
. "$ROOT/bench/sync/syncthing.sh"
unison_bench
syncthing_bench

if has_set cycles; then
cp -a "$WORK/many" "$WORK/rsync/many-local"
cp -a "$WORK/many" "$WORK/rsync/module/many"
"${ON_CLIENT[@]}" rsync -an "$WORK/rsync/many-local/" "$URL/many/" >/dev/null   # warm-up
measure "no change (many)" rsync rsync -an "$WORK/rsync/many-local/" "$URL/many/"
echo "changed by the benchmark" >>"$WORK/rsync/many-local/$CHANGED"
measure "one changed file (many)" rsync rsync -az "$WORK/rsync/many-local/" "$URL/many/"
cmp -s "$WORK/rsync/many-local/$CHANGED" "$WORK/rsync/module/many/$CHANGED" || { echo "bench/sync: rsync missed the change" >&2; exit 1; }
echo "changed again by the benchmark" >>"$WORK/rsync/many-local/$CHANGED"
measure "the next changed file (many)" rsync rsync -az "$WORK/rsync/many-local/" "$URL/many/"
delete_some "$WORK/rsync/many-local"
measure "delete 100 files (many)" rsync rsync -az --delete "$WORK/rsync/many-local/" "$URL/many/"
same_tree "$WORK/rsync/many-local" "$WORK/rsync/module/many" "rsync deletions"
move_folders "$WORK/rsync/many-local"
measure "move 10 folders (many)" rsync rsync -az --delete "$WORK/rsync/many-local/" "$URL/many/"
same_tree "$WORK/rsync/many-local" "$WORK/rsync/module/many" "rsync moves"
fi
# Every tree stays until the end: ext4 passes over inodes freed within the last minute when it
# places a new file, so a run right after the removal of 200 000 files is slowed by the removal.

# ---- Quillet -----------------------------------------------------------------------------------
GLOBAL_KEY="bench-global-key"
PASSWORD="bench-password"
STORED_KEY=$(stored_form "$GLOBAL_KEY")
STORED_PASSWORD=$(stored_form "$PASSWORD")

SERVER_PID=""
start_server() {  # data-folder
    local port
    port=$(free_port)
    printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "bench-remote-password" |
        "$BIN/QuilletServer" init --data "$1" --project Bench --user bench --listen "$SERVER_HOST" --port "$port" >/dev/null
    mkdir -p "$1/projects/Bench"
    "${ON_SERVER[@]}" "$BIN/QuilletServer" --config "$1/QuilletServer.xml" >"$1.log" 2>&1 &
    SERVER_PID=$!
    PIDS+=("$SERVER_PID")
    wait_listening "$port"
    SERVER_PORT=$port
}
stop_server() {
    kill -TERM "$SERVER_PID" 2>/dev/null || true
    wait "$SERVER_PID" 2>/dev/null || true
}
server_peak() { awk '/VmHWM/ { print int($2 / 1024) }' "/proc/$SERVER_PID/status"; }
server_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$SERVER_PID/stat"; }

for timing in $TIMINGS; do
for path in $PATHS; do
    option=()
    [ "$timing" = short ] && option=(--short-timing)
    # shellcheck disable=SC2206
    wrap=(${QUILLET_SYNC_BENCH_WRAP:-})
    client=("${wrap[@]}" "$BIN/QuilletClient")
    features=true
    tool="quillet-$timing"
    if [ "$path" = plain ]; then features=false; tool="quillet-$timing-plain"; fi
    q="$WORK/$tool"
    echo "bench/sync: Quillet with $timing timing, $path path"

    for tree in mixed real many; do
        has_set "$tree" || continue
        start_server "$q/server-$tree"
        write_client_config "$q/a-$tree" "$q/a-$tree-root" "$SERVER_PORT" Bench-A "$features"
        write_client_config "$q/b-$tree" "$q/b-$tree-root" "$SERVER_PORT" Bench-B "$features"
        cp -a "$WORK/$tree/." "$q/a-$tree-root/"
        measure "initial upload ($tree)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/a-$tree"
        echo "  (server cpu after the upload $(server_cpu) s)"
        same_tree "$WORK/$tree" "$q/server-$tree/projects/Bench" "Quillet upload ($tree)"
        measure "download to empty ($tree)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/b-$tree"
        same_tree "$WORK/$tree" "$q/b-$tree-root" "Quillet download ($tree)"
        echo "  (server peak memory $(server_peak) MB, cpu $(server_cpu) s)"
        stop_server
    done
    has_set cycles || continue

    # The 100 000-file tree starts out the same on both sides, as after a finished first sync.
    start_server "$q/server-cycles"
    write_client_config "$q/c" "$q/c-root" "$SERVER_PORT" Bench-C "$features"
    cp -a "$WORK/many/." "$q/c-root/"
    cp -a "$WORK/many/." "$q/server-cycles/projects/Bench/"
    measure "first no-change cycle (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    measure "no change (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    grep -q "preparing server XML result file" "$WORK/log-$tool-no_change_(many).txt" &&
        echo "  (note: the no-change cycle fetched a server list; the total hashes differed)"
    sleep 1.1
    echo "changed by the benchmark" >>"$q/c-root/$CHANGED"
    measure "one changed file (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    cmp -s "$q/c-root/$CHANGED" "$q/server-cycles/projects/Bench/$CHANGED" || { echo "bench/sync: Quillet missed the change" >&2; exit 1; }
    # The client holds a server list now, as a resident client does from its second session on.
    # List times are whole seconds: a change within the second of the sync before it would carry
    # the same time as the version already sent.
    sleep 1.1
    echo "changed again by the benchmark" >>"$q/c-root/$CHANGED"
    measure "the next changed file (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    cmp -s "$q/c-root/$CHANGED" "$q/server-cycles/projects/Bench/$CHANGED" || { echo "bench/sync: Quillet missed the change" >&2; exit 1; }
    delete_some "$q/c-root"
    measure "delete 100 files (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    same_tree "$q/c-root" "$q/server-cycles/projects/Bench" "Quillet deletions"
    move_folders "$q/c-root"
    # A client whose deletion guard holds the old names ends its session with an error.
    MAY_FAIL=1 measure "move 10 folders (many)" "$tool" "${client[@]}" --once "${option[@]}" --base "$q/c"
    grep -q "would be deleted on the server" "$WORK/log-$tool-move_10_folders_(many).txt" &&
        echo "  (note: the deletion guard held the old names)"
    if same_tree_quiet "$q/c-root" "$q/server-cycles/projects/Bench"; then
        echo "  (the moved folders are on the server; trash files: $(find "$q/server-cycles/trash" -type f 2>/dev/null | wc -l))"
    else
        echo "  (note: the moved folders are not on the server as on the client: held, or sent later)"
    fi
    echo "  (server peak memory $(server_peak) MB, cpu $(server_cpu) s)"
    stop_server
done
done

# ---- table -------------------------------------------------------------------------------------
echo
link_text="127.0.0.1"
[ "$LINK" = delayed ] && link_text="a link of $DELAY_MS ms each way between two namespaces"
echo "bench/sync: mixed tree $MIXED_SUMMARY; real tree $REAL_SUMMARY; $MANY_FILES small files; over $link_text"
echo "Unison: $UNISON_STATE; Syncthing: $SYNCTHING_STATE"
echo "(s: wall seconds; MB: peak memory of the client; cpu: its user + system seconds;"
echo " quillet-T: the fast path, quillet-T-plain: the fast path off, at timing T;"
echo " syncthing: from the scan on the sender until the receiver has everything, MB and cpu of"
echo " both instances added; its download to empty is the upload's run, B being the empty PC)"
tools=(rsync unison syncthing)
for timing in $TIMINGS; do
    for path in $PATHS; do
        if [ "$path" = plain ]; then tools+=("quillet-$timing-plain"); else tools+=("quillet-$timing"); fi
    done
done
header="| scenario |"
rule="|---|"
for t in "${tools[@]}"; do header+=" $t s | MB | cpu |"; rule+="---:|---:|---:|"; done
echo "$header"
echo "$rule"
for name in "initial upload (mixed)" "download to empty (mixed)" "initial upload (real)" "download to empty (real)" \
            "initial upload (many)" "download to empty (many)" "first no-change cycle (many)" "no change (many)" "one changed file (many)" "the next changed file (many)" \
            "delete 100 files (many)" "move 10 folders (many)"; do
    row="| $name |"
    for t in "${tools[@]}"; do
        absent="–"
        [ "$t" = unison ] && [ "$UNISON_STATE" != measured ] && absent="$UNISON_STATE"
        [ "$t" = syncthing ] && [ "$SYNCTHING_STATE" != measured ] && absent="$SYNCTHING_STATE"
        row+=$(awk -F'\t' -v n="$name" -v t="$t" -v absent="$absent" '
            $1 == n && $2 == t { found = 1
                                 if ($3 ~ /^[0-9.]+$/) printf " %s | %d | %s |", $3, $4 / 1024, $5
                                 else printf " %s | – | – |", $3 }
            END { if (!found) printf " %s | – | – |", absent }' "$RESULTS")
    done
    echo "$row"
done
