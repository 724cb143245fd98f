# shellcheck shell=bash
# The other sync tools of the sync bench besides rsync: the bounded runner and records they share,
# and Unison (a socket server on the server's side, the client on the client's side) on the same
# trees and scenarios as rsync. Sourced by bench/sync/run.sh; uses WORK, PIDS, RESULTS, SETS,
# SERVER_HOST, ON_CLIENT, ON_SERVER, CHANGED, delete_some, move_folders, free_port and
# wait_listening from there.

# A scenario that has not completed after this many seconds is reported as "did not complete".
COMPETITOR_LIMIT="${QUILLET_SYNC_BENCH_COMPETITOR_LIMIT:-600}"

# record NAME TOOL SECONDS KB CPU: one row of the table. SECONDS may be a word ("did not
# complete", "failed", "trees differ"); then the other two stay empty.
record() {
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" "${5:-}" >>"$RESULTS"
}
# verdict NAME TOOL WORD: replaces a measured row's time by WORD (the run ended, but wrongly).
verdict() {
    awk -F'\t' -v OFS='\t' -v n="$1" -v t="$2" -v w="$3" '$1 == n && $2 == t { $3 = w; $4 = ""; $5 = "" } { print }' \
        "$RESULTS" >"$RESULTS.new"
    mv "$RESULTS.new" "$RESULTS"
}
# same_tree_or_verdict EXPECTED ACTUAL NAME TOOL: false (with the difference shown) when they differ.
same_tree_or_verdict() {
    local differences
    differences=$(diff -r -q -x .stfolder "$1" "$2" 2>&1 | head -n 5) || true
    [ -z "$differences" ] && return 0
    echo "bench/sync: $4, $3: the trees differ:" >&2
    echo "$differences" >&2
    verdict "$3" "$4" "trees differ"
    return 1
}

# bounded_measure NAME TOOL COMMAND...: as measure in run.sh (wall seconds, peak memory and CPU of
# the command on the client's side, the disc flushed first), but a run that fails or outlasts
# COMPETITOR_LIMIT is recorded as such and the bench goes on; false then. --foreground keeps the
# command in the terminal's process group, so that Ctrl-C reaches it.
bounded_measure() {
    local name="$1" tool="$2"
    shift 2
    local tag="$tool-${name// /_}"
    local log="$WORK/log-$tag.txt"
    sync
    local status=0
    "${ON_CLIENT[@]}" /usr/bin/time -f "%e %M %U %S" -o "$WORK/time.txt" \
        timeout --foreground -k 10 "$COMPETITOR_LIMIT" "$@" >"$log" 2>&1 || status=$?
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
        record "$name" "$tool" "did not complete"
        printf '  %-34s %-16s did not complete within %s s\n' "$name" "$tool" "$COMPETITOR_LIMIT"
        return 1
    fi
    if [ "$status" != 0 ]; then
        record "$name" "$tool" "failed"
        printf '  %-34s %-16s failed (exit status %s); the end of its output:\n' "$name" "$tool" "$status"
        tail -n 10 "$log" | sed 's/^/    /'
        return 1
    fi
    local seconds kb user system
    read -r seconds kb user system < <(tail -n 1 "$WORK/time.txt")
    record "$name" "$tool" "$seconds" "$kb" "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')"
    printf '  %-34s %-16s %8s s %8s MB   (cpu %s s user, %s s system)\n' "$name" "$tool" "$seconds" "$((kb / 1024))" "$user" "$system"
}

# ---- Unison ------------------------------------------------------------------------------------
# Its state for the table: measured, "not installed" or "off".
UNISON_STATE="not installed"
unison_bench() {
    if [ "${QUILLET_SYNC_BENCH_UNISON:-1}" = 0 ]; then UNISON_STATE="off"; return 0; fi
    command -v unison >/dev/null || return 0
    # shellcheck disable=SC2034  # read by the table in run.sh
    UNISON_STATE="measured"
    local port remote u="$WORK/unison"
    port=$(free_port)
    export UNISON="$WORK/unison-home"   # its archives, shared by the client and the server here
    mkdir -p "$UNISON" "$u"
    "${ON_SERVER[@]}" unison -socket "$port" >"$u/server.log" 2>&1 &
    PIDS+=($!)
    wait_listening "$port"
    remote="socket://$SERVER_HOST:$port/"
    local options=(-batch -auto -times -silent -ui text -confirmbigdel=false)
    echo "bench/sync: Unison, its socket server on port $port"

    local tree
    for tree in mixed real many; do
        has_set "$tree" || continue
        mkdir -p "$u/up-$tree" "$u/down-$tree"
        bounded_measure "initial upload ($tree)" unison unison "$WORK/$tree" "$remote$u/up-$tree" "${options[@]}" || continue
        same_tree_or_verdict "$WORK/$tree" "$u/up-$tree" "initial upload ($tree)" unison || continue
        # A second PC with an empty folder: the server's copy is the second root, as above.
        if bounded_measure "download to empty ($tree)" unison unison "$u/down-$tree" "$remote$u/up-$tree" "${options[@]}"; then
            same_tree_or_verdict "$WORK/$tree" "$u/down-$tree" "download to empty ($tree)" unison || true
        fi
    done

    has_set cycles || return 0
    # Both sides start with the same tree and no archive: the first run compares the two copies
    # whole, the ones after it work from the archives as a user's daily runs do.
    cp -a "$WORK/many" "$u/many-local"
    cp -a "$WORK/many" "$u/many"
    local roots=("$u/many-local" "$remote$u/many")
    bounded_measure "first no-change cycle (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    bounded_measure "no change (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    echo "changed by the benchmark" >>"$u/many-local/$CHANGED"
    bounded_measure "one changed file (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    cmp -s "$u/many-local/$CHANGED" "$u/many/$CHANGED" || { verdict "one changed file (many)" unison "missed it"; return 0; }
    echo "changed again by the benchmark" >>"$u/many-local/$CHANGED"
    bounded_measure "the next changed file (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    cmp -s "$u/many-local/$CHANGED" "$u/many/$CHANGED" || { verdict "the next changed file (many)" unison "missed it"; return 0; }
    delete_some "$u/many-local"
    bounded_measure "delete 100 files (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    same_tree_or_verdict "$u/many-local" "$u/many" "delete 100 files (many)" unison || return 0
    move_folders "$u/many-local"
    bounded_measure "move 10 folders (many)" unison unison "${roots[@]}" "${options[@]}" || return 0
    same_tree_or_verdict "$u/many-local" "$u/many" "move 10 folders (many)" unison || true
}
