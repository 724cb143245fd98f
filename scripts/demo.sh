#!/usr/bin/env bash
# make demo: a QuilletServer on 127.0.0.1 and two headless clients keeping one project in step,
# all under demo/ (git-ignored). Ctrl-C stops everything, and so does SIGINT or SIGTERM sent to
# make alone: the demo ends once the process that started it (DEMO_PARENT, which make sets, else
# the parent) has gone.
set -euo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BIN="${BUILD:-$ROOT/build}/bin"
DEMO="${DEMO_DIR:-$ROOT/demo}"
PARENT="${DEMO_PARENT:-$PPID}"
PORT="${DEMO_PORT:-50321}"
GLOBAL_KEY="demo-global-key"
PASSWORD="demo-password"

for program in QuilletServer QuilletClient Hashwright; do
    [ -x "$BIN/$program" ] || { echo "demo: $BIN/$program is missing; run 'make all' first" >&2; exit 1; }
done

# The stored encrypted form of a text, as client configuration files hold it.
stored_form() { printf '%s\n' "$1" | "$BIN/Hashwright" --stdin | sed -n 2p; }

rm -rf "$DEMO"
mkdir -p "$DEMO/folder-a" "$DEMO/folder-b"
printf '%s\n%s\n%s\n' "$GLOBAL_KEY" "$PASSWORD" "demo-remote-password" |
    "$BIN/QuilletServer" init --data "$DEMO/server" --project Demo --user demo --listen 127.0.0.1 --port "$PORT" >/dev/null

write_client_config() {  # name base root
    mkdir -p "$2/Config"
    cat >"$2/Config/QuilletClient.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<QuilletClient_Config>
  <General>
    <ClientName>$1</ClientName>
    <GlobalKey>$(stored_form "$GLOBAL_KEY")</GlobalKey>
    <LogLevel>Info</LogLevel>
    <ScanIntervallProjects>1</ScanIntervallProjects>
    <ServerAddress>127.0.0.1</ServerAddress>
    <ServerListenPort>$PORT</ServerListenPort>
  </General>
  <Project1>
    <Projectname>Demo</Projectname>
    <Rootpath>$3</Rootpath>
    <Username>demo</Username>
    <Userpassword>$(stored_form "$PASSWORD")</Userpassword>
  </Project1>
</QuilletClient_Config>
XML
}
write_client_config "Demo-A" "$DEMO/client-a" "$DEMO/folder-a"
write_client_config "Demo-B" "$DEMO/client-b" "$DEMO/folder-b"

PIDS=()
WATCH=""
stop_all() {
    trap - INT TERM EXIT
    echo
    echo "demo: stopping the clients and the server ..."
    [ -n "$WATCH" ] && kill -TERM "$WATCH" 2>/dev/null || true
    for pid in "${PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    echo "demo: stopped. Logs and folders stay in $DEMO"
    exit 0
}
trap stop_all INT TERM EXIT

# A SIGINT sent to make alone reaches nobody else, and make then waits for the demo for ever; a
# SIGTERM it passes on only to the shell of its recipe. So a watch ends the demo once make is gone
# or, started by make, once make's own handling of a signal has begun (a handler of its, seen in
# /proc, falls back to the default).
caught_signals() { sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null || true; }
(
    handlers=""
    [ -n "${DEMO_PARENT:-}" ] && handlers="$(caught_signals "$PARENT")"
    while kill -0 "$PARENT" 2>/dev/null; do
        [ -n "$handlers" ] && [ "$(caught_signals "$PARENT")" != "$handlers" ] && break
        sleep 1
    done
    kill -TERM $$ 2>/dev/null
) &
WATCH=$!

"$BIN/QuilletServer" --config "$DEMO/server/QuilletServer.xml" >"$DEMO/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 50); do
    (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null && break
    sleep 0.1
done

"$BIN/QuilletClient" --headless --base "$DEMO/client-a" > >(sed -u 's/^/[client A] /') 2>&1 &
PIDS+=($!)
CLIENT_A=$!
"$BIN/QuilletClient" --headless --base "$DEMO/client-b" > >(sed -u 's/^/[client B] /') 2>&1 &
PIDS+=($!)
CLIENT_B=$!
sleep 3

echo "demo: copying a sample tree into $DEMO/folder-a"
mkdir -p "$DEMO/folder-a/letters" "$DEMO/folder-a/pictures/2024"
echo "Welcome to Quillet." >"$DEMO/folder-a/README.txt"
printf 'Dear reader,\nthis letter travelled through the server.\n' >"$DEMO/folder-a/letters/letter.txt"
head -c 100000 /dev/urandom >"$DEMO/folder-a/pictures/2024/photo.bin"
kill -USR1 "$CLIENT_A"   # sync now, instead of waiting for the one-minute interval

for _ in $(seq 120); do
    [ -f "$DEMO/folder-b/pictures/2024/photo.bin" ] && break
    sleep 1
    # Client B looks again every few seconds until the tree has arrived.
    if (( SECONDS % 5 == 0 )); then kill -USR1 "$CLIENT_B" 2>/dev/null || true; fi
done
if cmp -s "$DEMO/folder-a/pictures/2024/photo.bin" "$DEMO/folder-b/pictures/2024/photo.bin"; then
    echo "demo: the sample tree has arrived in $DEMO/folder-b:"
    (cd "$DEMO/folder-b" && find . -type f | sort | sed 's/^/    /')
else
    echo "demo: the sample tree has not arrived yet; see the lines above"
fi
echo
echo "demo: running. Drop files into $DEMO/folder-a or $DEMO/folder-b; they reach the other folder"
echo "      within the one-minute scan interval (kill -USR1 a client to sync at once). Ctrl-C stops."
wait
