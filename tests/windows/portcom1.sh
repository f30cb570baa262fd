#!/usr/bin/env bash
# Runs the Windows serial port test against the Linux simulator: kelvor-sim on a
# pseudo-terminal, which Wine maps as COM1 (the registry value is read when the
# wineserver starts, hence the restart).
#   portcom1.sh KELVOR_SIM TEST_PROGRAM [gtest arguments]
set -euo pipefail
sim=$1
programme=$2
shift 2
dossier=$(mktemp -d)
pid=
fin() {
  [ -z "$pid" ] || kill "$pid" 2> /dev/null || true
  rm -rf "$dossier"
}
trap fin EXIT

mkfifo "$dossier/commandes"
"$sim" --pace fast --scenario manual < "$dossier/commandes" > "$dossier/sortie" 2>&1 &
pid=$!
# Held open: the simulator reads its control commands there until the end.
exec 3> "$dossier/commandes"
for _ in $(seq 100); do
  grep -q 'simule sur' "$dossier/sortie" && break
  sleep 0.1
done
pty=$(sed -n 's/.* simule sur \(.*\)$/\1/p' "$dossier/sortie")
[ -n "$pty" ] || { echo "kelvor-sim gave no device" >&2; cat "$dossier/sortie" >&2; exit 1; }
# The test pulls the cable by sending this command.
echo "cuton COUPE" >&3

wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f > /dev/null
wineserver -k 2> /dev/null || true
wineserver -w
# The wineserver takes the pseudo-terminal as its controlling terminal: when the test
# cuts the line it gets SIGHUP and prints its objects. Started here, it prints them to
# nowhere.
wineserver -p 2> /dev/null
status=0
KELVOR_COM1_SIMULE=1 wine "$programme" "$@" || status=$?
wineserver -k 2> /dev/null || true
exit $status
