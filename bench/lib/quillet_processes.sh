# Shell helpers of the benches that run Quillet's processes on this machine: free ports, the wait
# for a listening server, the stored form of a secret and a client configuration. Sourced; the
# caller sets SERVER_HOST, BIN and ON_CLIENT (a command prefix, possibly empty), and STORED_KEY and
# STORED_PASSWORD before it writes a configuration.

# A port that nothing answers on (the kernel's ephemeral range stays clear of 20000-29999).
free_port() {
    local port
    for _ in $(seq 200); do
        port=$((20000 + RANDOM % 10000))
        "${ON_CLIENT[@]}" bash -c "exec 3<>/dev/tcp/$SERVER_HOST/$port" 2>/dev/null || { echo "$port"; return; }
    done
    echo "bench: no free port found" >&2
    exit 1
}
wait_listening() {
    for _ in $(seq 100); do
        "${ON_CLIENT[@]}" bash -c "exec 3<>/dev/tcp/$SERVER_HOST/$1" 2>/dev/null && return
        sleep 0.1
    done
    echo "bench: nothing listens on port $1" >&2
    exit 1
}

stored_form() { printf '%s\n' "$1" | "$BIN/Hashwright" --stdin | sed -n 2p; }

write_client_config() {  # base root port name [peer-features]
    mkdir -p "$1/Config" "$2"
    cat >"$1/Config/QuilletClient.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<QuilletClient_Config>
  <General>
    <ClientName>$4</ClientName>
    <GlobalKey>$STORED_KEY</GlobalKey>
    <LogLevel>Info</LogLevel>
    <ScanIntervallProjects>60</ScanIntervallProjects>
    <ServerAddress>$SERVER_HOST</ServerAddress>
    <ServerListenPort>$3</ServerListenPort>
    <PeerFeatures>${5:-true}</PeerFeatures>
  </General>
  <Project1>
    <Projectname>Bench</Projectname>
    <Rootpath>$2</Rootpath>
    <Username>bench</Username>
    <Userpassword>$STORED_PASSWORD</Userpassword>
  </Project1>
</QuilletClient_Config>
XML
}

# Checks that the programs a bench runs are built; name is the bench's, for the message.
require_programs() {  # name
    for program in "$BIN/QuilletServer" "$BIN/QuilletClient" "$BIN/Hashwright"; do
        [ -x "$program" ] || { echo "$1: $program is missing" >&2; exit 1; }
    done
}

# A work folder in $TMPDIR (WORK), removed at the end with every process in PIDS stopped first;
# and the stored forms of the bench's global key and password (STORED_KEY, STORED_PASSWORD).
bench_work_folder() {  # prefix
    WORK="$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")"
    PIDS=()
    trap 'for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
          for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
          rm -rf "$WORK"' EXIT
    GLOBAL_KEY="bench-global-key"
    PASSWORD="bench-password"
    STORED_KEY=$(stored_form "$GLOBAL_KEY")
    STORED_PASSWORD=$(stored_form "$PASSWORD")
}

now_ms() { date +%s%3N; }
