#!/bin/sh
# SPDX-License-Identifier: MIT
# The Wine prefix that the Windows tests share, and one server for the run.
#   prefixo_wine.sh prepara WINE   makes the prefix in $WINEPREFIX whole, then
#                                  starts its server and the session's services
#   prefixo_wine.sh encerra WINE   stops that server and all it runs
# Wine makes a prefix on its first run, and a new server boots a session;
# both start processes that outlive the program that started them and keep
# its limits. Done here, before the first test, none of that work runs while
# a test does, nor under a test's file size limit.
set -eu
acao=$1 wine=$2
servidor=$(dirname "$wine")/wineserver64
[ -x "$servidor" ] || servidor=$(dirname "$wine")/wineserver
export WINEDEBUG=-all

# The server gone, and every process of the prefix with it.
para() {
  [ -d "$WINEPREFIX" ] || return 0
  "$servidor" -k 2>/dev/null || true
  "$servidor" -w
}

case $acao in
prepara)
  # One left by a run that was stopped before its end.
  para
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  # Whatever the making of the prefix started has ended, its registry saved.
  "$servidor" -w
  # Kept for the whole run: each test's program then only connects to it.
  "$servidor" -p </dev/null >/dev/null 2>&1
  "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1
  ;;
encerra)
  para
  ;;
*)
  echo "usage: prefixo_wine.sh prepara|encerra WINE" >&2
  exit 2
  ;;
esac
