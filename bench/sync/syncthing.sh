# shellcheck shell=bash
# Syncthing in the sync bench: two instances on this machine, A holding the tree and B receiving
# it, each with a private home folder under the bench's work folder, knowing each other by device
# ID and address and nothing else (no discovery, relays, NAT traversal, announcements, usage or
# crash reports, upgrades). A scan is triggered on A through the REST API; the time runs until B
# has A's whole index and needs nothing more. Sourced by bench/sync/run.sh after
# bench/sync/competitors.sh; uses WORK, PIDS, RESULTS, SERVER_HOST, LINK, ON_CLIENT, ON_SERVER,
# free_port and now_ms.

ST_API_KEY="quillet-bench-syncthing-key"
ST_FOLDER="bench"

# Generates the keys and a configuration of one instance; prints its device ID.
st_generate() {  # home
    mkdir -p "$1"
    syncthing generate --home "$1" --no-default-folder --skip-port-probing >"$1.generate.log" 2>&1
    syncthing serve --home "$1" --device-id
}

# The whole configuration is written before the first start, so that no default (discovery,
# relays, usage reporting) is ever in force for a moment.
st_write_config() {  # home folder-path own-id own-listen own-gui peer-id peer-address folder-type
    local version
    version=$(sed -n 's/.*<configuration version="\([0-9]*\)".*/\1/p' "$1/config.xml")
    cat >"$1/config.xml" <<XML
<configuration version="$version">
    <folder id="$ST_FOLDER" label="$ST_FOLDER" path="$2" type="$8" rescanIntervalS="86400" fsWatcherEnabled="false" ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="$3" introducedBy=""></device>
        <device id="$6" introducedBy=""></device>
        <minDiskFree unit="%">0</minDiskFree>
        <markerName>.stfolder</markerName>
    </folder>
    <device id="$3" name="self" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>dynamic</address>
        <paused>false</paused>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <device id="$6" name="peer" compression="metadata" introducer="false" skipIntroductionRemovals="false" introducedBy="">
        <address>$7</address>
        <paused>false</paused>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>
    <gui enabled="true" tls="false" debugging="false">
        <address>$5</address>
        <apikey>$ST_API_KEY</apikey>
        <theme>default</theme>
    </gui>
    <options>
        <listenAddress>$4</listenAddress>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <announceLANAddresses>false</announceLANAddresses>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <crashReportingEnabled>false</crashReportingEnabled>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <startBrowser>false</startBrowser>
        <restartOnWakeup>false</restartOnWakeup>
        <setLowPriority>false</setLowPriority>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
XML
}

# st_api SIDE METHOD PATH: one REST call to instance a or b, bounded by ST_CALL_LIMIT seconds.
ST_CALL_LIMIT=10
st_api() {
    local prefix=("${ON_CLIENT[@]}") port="$ST_A_GUI"
    if [ "$1" = b ]; then prefix=("${ON_SERVER[@]}"); port="$ST_B_GUI"; fi
    "${prefix[@]}" curl -s -f --max-time "$ST_CALL_LIMIT" -X "$2" -H "X-API-Key: $ST_API_KEY" "http://127.0.0.1:$port$3"
}
# st_field NAME: a number or word of the flat JSON object on standard input.
st_field() { tr -d ' \n' | grep -o "\"$1\":[^,}]*" | head -n 1 | cut -d: -f2 | tr -d '"'; }

st_cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
st_peak_kb() { awk '/VmHWM/ { print $2 }' "/proc/$1/status"; }

# st_pair_start DIR: both instances with empty folders, started and connected, their first scans
# done: what is measured after this is the synchronisation alone. False when they did not get
# there within two minutes.
st_pair_start() {
    local dir="$1" a_host=127.0.0.1
    # Over the delayed link A is on the client's side of it (bench/sync/delayed_link.sh).
    [ "$LINK" = delayed ] && a_host=198.18.0.1
    ST_A_ROOT="$dir/a"
    ST_B_ROOT="$dir/b"
    mkdir -p "$ST_A_ROOT/.stfolder" "$ST_B_ROOT/.stfolder"
    ST_A_ID=$(st_generate "$dir/a-home")
    ST_B_ID=$(st_generate "$dir/b-home")
    local ports=() port
    while [ "${#ports[@]}" -lt 4 ]; do
        port=$(free_port)
        [[ " ${ports[*]} " == *" $port "* ]] || ports+=("$port")
    done
    ST_A_GUI=${ports[0]}
    ST_B_GUI=${ports[1]}
    st_write_config "$dir/a-home" "$ST_A_ROOT" "$ST_A_ID" "tcp://$a_host:${ports[2]}" "127.0.0.1:$ST_A_GUI" \
        "$ST_B_ID" "tcp://$SERVER_HOST:${ports[3]}" sendreceive
    st_write_config "$dir/b-home" "$ST_B_ROOT" "$ST_B_ID" "tcp://$SERVER_HOST:${ports[3]}" "127.0.0.1:$ST_B_GUI" \
        "$ST_A_ID" "tcp://$a_host:${ports[2]}" sendreceive
    # B first, A once B answers: A's first dial then finds B listening, while B's own first dial
    # has already failed and is not repeated for a minute. Two dials crossing each other leave
    # both connections waiting for their greetings for 20 s each (seen with 1.19).
    STNOUPGRADE=1 "${ON_SERVER[@]}" syncthing serve --home "$dir/b-home" --no-browser --no-restart --logflags=3 \
        >"$dir/b.log" 2>&1 &
    ST_B_PID=$!
    PIDS+=("$ST_B_PID")
    local deadline=$(($(now_ms) + 60000))
    until st_api b GET /rest/system/ping >/dev/null 2>&1; do
        [ "$(now_ms)" -lt "$deadline" ] || break
        sleep 0.1
    done
    STNOUPGRADE=1 "${ON_CLIENT[@]}" syncthing serve --home "$dir/a-home" --no-browser --no-restart --logflags=3 \
        >"$dir/a.log" 2>&1 &
    ST_A_PID=$!
    PIDS+=("$ST_A_PID")
    deadline=$(($(now_ms) + 120000))
    ST_A_WORKER=""
    ST_B_WORKER=""
    while [ "$(now_ms)" -lt "$deadline" ]; do
        # Each instance is a monitor process that runs the one doing the work as its child.
        [ -n "$ST_A_WORKER" ] || ST_A_WORKER=$(pgrep -P "$ST_A_PID" | head -n 1) || true
        [ -n "$ST_B_WORKER" ] || ST_B_WORKER=$(pgrep -P "$ST_B_PID" | head -n 1) || true
        if [ -n "$ST_A_WORKER" ] && [ -n "$ST_B_WORKER" ] && st_api a GET /rest/system/connections 2>/dev/null | tr -d ' \n' | grep -q '"connected":true' &&
            [ "$(st_api a GET "/rest/db/status?folder=$ST_FOLDER" 2>/dev/null | st_field state)" = idle ] &&
            [ "$(st_api b GET "/rest/db/status?folder=$ST_FOLDER" 2>/dev/null | st_field state)" = idle ]; then
            echo "  (Syncthing connected; each instance's monitor process, $(($(st_peak_kb "$ST_A_PID") / 1024)) MB, is not counted)"
            return 0
        fi
        sleep 0.2
    done
    echo "bench/sync: the two Syncthing instances did not connect within two minutes; the end of their logs:" >&2
    tail -n 5 "$dir/a.log" "$dir/b.log" >&2
    return 1
}
st_pair_stop() {
    local pid
    for pid in "$ST_A_PID" "$ST_B_PID"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "$ST_A_PID" "$ST_B_PID"; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    # Their ids may be taken by other processes later: the clean-up at the end leaves them alone.
    local kept=()
    for pid in "${PIDS[@]}"; do [ "$pid" = "$ST_A_PID" ] || [ "$pid" = "$ST_B_PID" ] || kept+=("$pid"); done
    PIDS=("${kept[@]}")
}

# st_sync: A scans (the trigger), then the time runs until B holds A's whole index — the sequence
# of A's that B has is A's own after the scan — and needs no item and no deletion more, which B
# reports only once each file is in place. Sets ST_SECONDS (or ST_FAILURE), ST_KB (the peak memory
# of both instances during it, added) and ST_CPU (both instances' CPU seconds, added).
st_sync() {
    ST_FAILURE=""
    sync
    local hz a0 b0 start deadline a_sequence b_sequence completion
    hz=$(getconf CLK_TCK)
    a0=$(st_cpu_ticks "$ST_A_WORKER")
    b0=$(st_cpu_ticks "$ST_B_WORKER")
    echo 5 >"/proc/$ST_A_WORKER/clear_refs"   # the peak memory counts from here
    echo 5 >"/proc/$ST_B_WORKER/clear_refs"
    start=$(now_ms)
    deadline=$((start + COMPETITOR_LIMIT * 1000))
    # The scan call returns when the scan is done.
    if ! ST_CALL_LIMIT=$COMPETITOR_LIMIT st_api a POST "/rest/db/scan?folder=$ST_FOLDER" >/dev/null; then
        ST_FAILURE="failed"
        [ "$(now_ms)" -ge "$deadline" ] && ST_FAILURE="did not complete"
        return 1
    fi
    a_sequence=$(st_api a GET "/rest/db/status?folder=$ST_FOLDER" | st_field sequence) || true
    [ -n "$a_sequence" ] || { ST_FAILURE="failed"; return 1; }
    while :; do
        b_sequence=$(st_api b GET "/rest/db/completion?folder=$ST_FOLDER&device=$ST_A_ID" 2>/dev/null | st_field sequence)
        [ -n "$b_sequence" ] && [ "$b_sequence" -ge "$a_sequence" ] && break
        [ "$(now_ms)" -ge "$deadline" ] && { ST_FAILURE="did not complete"; return 1; }
        sleep 0.02
    done
    while :; do
        completion=$(st_api b GET "/rest/db/completion?folder=$ST_FOLDER" 2>/dev/null | tr -d ' \n') || true
        [ "$(st_field completion <<<"$completion")" = 100 ] && [ "$(st_field needItems <<<"$completion")" = 0 ] &&
            [ "$(st_field needDeletes <<<"$completion")" = 0 ] && break
        [ "$(now_ms)" -ge "$deadline" ] && { ST_FAILURE="did not complete"; return 1; }
        sleep 0.02
    done
    local end
    end=$(now_ms)
    ST_SECONDS=$(awk -v ms=$((end - start)) 'BEGIN { printf "%.2f", ms / 1000 }')
    ST_A_KB=$(st_peak_kb "$ST_A_WORKER")
    ST_B_KB=$(st_peak_kb "$ST_B_WORKER")
    ST_KB=$((ST_A_KB + ST_B_KB))
    ST_A_CPU=$(awk -v t="$(st_cpu_ticks "$ST_A_WORKER")" -v t0="$a0" -v hz="$hz" 'BEGIN { printf "%.2f", (t - t0) / hz }')
    ST_B_CPU=$(awk -v t="$(st_cpu_ticks "$ST_B_WORKER")" -v t0="$b0" -v hz="$hz" 'BEGIN { printf "%.2f", (t - t0) / hz }')
    ST_CPU=$(awk -v a="$ST_A_CPU" -v b="$ST_B_CPU" 'BEGIN { printf "%.2f", a + b }')
}
# st_measure NAME: st_sync, recorded and printed; false when it did not complete.
st_measure() {
    if ! st_sync; then
        record "$1" syncthing "$ST_FAILURE"
        local limit=""
        [ "$ST_FAILURE" = "did not complete" ] && limit=" within $COMPETITOR_LIMIT s"
        printf '  %-34s %-16s %s%s\n' "$1" syncthing "$ST_FAILURE" "$limit"
        return 1
    fi
    record "$1" syncthing "$ST_SECONDS" "$ST_KB" "$ST_CPU"
    printf '  %-34s %-16s %8s s %8s MB   (sender %s MB, cpu %s s; receiver %s MB, cpu %s s)\n' "$1" syncthing \
        "$ST_SECONDS" "$((ST_KB / 1024))" "$((ST_A_KB / 1024))" "$ST_A_CPU" "$((ST_B_KB / 1024))" "$ST_B_CPU"
}

st_cycles() {
    st_measure "no change (many)" || return 0
    echo "changed by the benchmark" >>"$ST_A_ROOT/$CHANGED"
    st_measure "one changed file (many)" || return 0
    cmp -s "$ST_A_ROOT/$CHANGED" "$ST_B_ROOT/$CHANGED" || { verdict "one changed file (many)" syncthing "missed it"; return 0; }
    echo "changed again by the benchmark" >>"$ST_A_ROOT/$CHANGED"
    st_measure "the next changed file (many)" || return 0
    cmp -s "$ST_A_ROOT/$CHANGED" "$ST_B_ROOT/$CHANGED" || { verdict "the next changed file (many)" syncthing "missed it"; return 0; }
    delete_some "$ST_A_ROOT"
    st_measure "delete 100 files (many)" || return 0
    same_tree_or_verdict "$ST_A_ROOT" "$ST_B_ROOT" "delete 100 files (many)" syncthing || return 0
    move_folders "$ST_A_ROOT"
    st_measure "move 10 folders (many)" || return 0
    same_tree_or_verdict "$ST_A_ROOT" "$ST_B_ROOT" "move 10 folders (many)" syncthing || true
}

# Its state for the table: measured, "not installed" or "off".
SYNCTHING_STATE="not installed"
syncthing_bench() {
    if [ "${QUILLET_SYNC_BENCH_SYNCTHING:-1}" = 0 ]; then SYNCTHING_STATE="off"; return 0; fi
    command -v syncthing >/dev/null || return 0
    command -v curl >/dev/null || { SYNCTHING_STATE="not measured (curl is missing)"; return 0; }
    # shellcheck disable=SC2034  # read by the table in run.sh
    SYNCTHING_STATE="measured"
    echo "bench/sync: Syncthing, two instances (A sends, B receives)"
    local tree
    for tree in mixed real many; do
        has_set "$tree" || continue
        if ! st_pair_start "$WORK/syncthing/$tree"; then
            record "initial upload ($tree)" syncthing "did not connect"
            st_pair_stop
            continue
        fi
        # Copied in while both run: neither looks at its folder until the trigger.
        cp -a "$WORK/$tree/." "$ST_A_ROOT/"
        local synced=0
        if st_measure "initial upload ($tree)"; then
            same_tree_or_verdict "$WORK/$tree" "$ST_B_ROOT" "initial upload ($tree)" syncthing && synced=1
        fi
        # B is the empty PC that receives: a download to empty is this same run.
        record "download to empty ($tree)" syncthing "= upload"
        # The cycles go on with this pair, which is now as after a finished first sync.
        [ "$tree" = many ] && [ "$synced" = 1 ] && has_set cycles && st_cycles
        st_pair_stop
    done
    if has_set cycles && ! has_set many; then
        st_pair_start "$WORK/syncthing/cycles" || { record "no change (many)" syncthing "did not connect"; st_pair_stop; return 0; }
        cp -a "$WORK/many/." "$ST_A_ROOT/"
        if st_sync && same_tree_or_verdict "$WORK/many" "$ST_B_ROOT" "first sync (many)" syncthing; then
            st_cycles
        else
            record "no change (many)" syncthing "${ST_FAILURE:-trees differ}"
        fi
        st_pair_stop
    fi
}
