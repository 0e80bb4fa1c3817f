# Local servers for scripts/run: start a program, read the address it prints on its first line,
# stop it (and every other one started here) when the calling script ends.
#
#   source scripts/lib/servers.sh
#   if server_start url backend build/bin/studio_backend --data "$dir"; then ...; fi
#
# server_start VAR NAME PROGRAM [ARGS...] runs PROGRAM in the background, puts its first line of
# output in VAR and returns 0; when the program ends before it prints one (or prints none within
# 10 s) it returns 1, and what it wrote to stderr has already gone to the caller's stderr.
# Servers get SIGTERM when the calling script exits, and are waited for.

servers_pids=()
servers_tmp=()

servers_stop() {
  local pid
  for pid in "${servers_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${servers_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  servers_pids=()
  [ ${#servers_tmp[@]} -eq 0 ] || rm -f "${servers_tmp[@]}"
  servers_tmp=()
}
trap servers_stop EXIT

# A temporary file removed with the servers.
servers_tempfile() {
  local f
  f=$(mktemp "${TMPDIR:-/tmp}/varnhold.XXXXXX")
  servers_tmp+=("$f")
  echo "$f"
}

server_start() {
  local var=$1 name=$2 out pid tries line
  shift 2
  out=$(mktemp "${TMPDIR:-/tmp}/varnhold-$name.XXXXXX")
  "$@" >"$out" &
  pid=$!
  for ((tries = 0; tries < 100; tries++)); do
    if [ -n "$(head -c1 "$out")" ] && [ "$(wc -l <"$out")" -ge 1 ]; then
      IFS= read -r line <"$out"
      rm -f "$out"
      servers_pids+=("$pid")
      printf -v "$var" '%s' "$line"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -TERM "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -f "$out"
  echo "scripts/run: $name did not start" >&2
  return 1
}
