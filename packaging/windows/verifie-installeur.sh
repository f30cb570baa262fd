#!/usr/bin/env bash
# Installs the Windows installer silently in a new Wine prefix, runs the installed program,
# uninstalls it silently, and checks that exactly the staged files came and went, that the
# Start-menu entry and the uninstall entry followed, and that the user's Documents\Kurvalis
# folder stayed. Given the Linux simulator, the installed program is also started on it
# through Wine's COM1 and must connect when Enter is pressed in its window. Each step
# says how long it took.
#   verifie-installeur.sh SETUP.exe STAGED_FOLDER VERSION [KELVOR_SIM]
set -euo pipefail
setup=$(realpath "$1"); dossier=$(realpath "$2"); version=$3; sim=${4:-}
export WINEPREFIX=$(mktemp -d /tmp/kelvor-installeur.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# One virtual display and one wineserver for every step: an uninstaller left without its
# wineserver waits forever.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -s "$setup" "$dossier" "$version" "$sim" <<'ETAPES'
set -eu
setup=$1; dossier=$2; version=$3; sim=$4
echec() { echo "ÉCHEC : $*" >&2; wineserver -k 2> /dev/null; exit 1; }
chrono() { local debut=$(date +%s.%N); "$@"; awk -v d="$debut" -v f="$(date +%s.%N)" 'BEGIN { printf "%.1f", f - d }'; }
wineboot -i > /dev/null 2>&1; wineserver -w
racine=$WINEPREFIX/drive_c
programme="$racine/Program Files/Kelvor"
menu="$racine/ProgramData/Microsoft/Windows/Start Menu/Programs"
cle='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvor'
documents=$(ls -d "$racine"/users/*/Documents | head -1)
mkdir -p "$documents/Kurvalis" && printf 'garde\r\n' > "$documents/Kurvalis/Kealvor5100.ini"

t=$(chrono sh -c 'timeout 300 wine "$0" /S && wineserver -w' "$setup") || echec "installation"
echo "installation silencieuse : $t s"
attendus=$( (cd "$dossier" && find . -type f; echo ./desinstaller.exe) | sort)
installes=$( (cd "$programme" && find . -type f) | sort)
[ "$attendus" = "$installes" ] || { diff <(echo "$attendus") <(echo "$installes") >&2; echec "fichiers installés"; }
[ -f "$menu/Kelvor.lnk" ] || echec "entrée du menu Démarrer"
wine reg query "$cle" /v DisplayVersion | grep -q "$version" || echec "entrée de désinstallation"
wine reg query 'HKLM\Software\Classes\Kelvor.Experience\shell\open\command' /ve | grep -q 'kelvor.exe" "%1"' \
  || echec "les fichiers .kelvor ne s'ouvrent pas avec le programme"
sortie=$(timeout 60 wine "C:\\Program Files\\Kelvor\\kelvor.exe" --version | tr -d '\r')
[ "$sortie" = "kelvor $version" ] || echec "kelvor.exe --version a répondu « $sortie »"
echo "kelvor.exe --version : $sortie"

if [ -n "$sim" ]; then
  # The simulator on a pseudo-terminal that Wine reads as COM1 (at the wineserver's start).
  instrument=$(mktemp -d)
  mkfifo "$instrument/commandes"
  "$sim" --pace fast --scenario demo < "$instrument/commandes" > "$instrument/sortie" 2>&1 &
  exec 3> "$instrument/commandes"
  for _ in $(seq 100); do grep -q 'simule sur' "$instrument/sortie" && break; sleep 0.1; done
  pty=$(sed -n 's/.* simule sur \(.*\)$/\1/p' "$instrument/sortie")
  [ -n "$pty" ] || echec "le simulateur n'a pas donné de périphérique"
  wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /t REG_SZ /d "$pty" /f > /dev/null
  wineserver -k 2> /dev/null || true; wineserver -w
  # The pseudo-terminal becomes the wineserver's terminal: its hang-up message goes nowhere.
  wineserver -p 2> /dev/null
  ( wine "C:\\Program Files\\Kelvor\\kelvor.exe" > /dev/null 2>&1 & )
  fenetre=
  for _ in $(seq 120); do
    fenetre=$(xdotool search --onlyvisible --name 'tracé de spectre' 2> /dev/null | head -1) && [ -n "$fenetre" ] && break
    sleep 0.5
  done
  [ -n "$fenetre" ] || echec "la fenêtre du programme installé ne s'ouvre pas"
  xdotool windowfocus --sync "$fenetre" 2> /dev/null || true
  sleep 1
  xdotool key Return
  connecte=
  for _ in $(seq 60); do
    echo log >&3
    sleep 0.5
    grep -q '^  CONNECT' "$instrument/sortie" && { connecte=1; break; }
  done
  [ -n "$connecte" ] || { cat "$instrument/sortie" >&2; echec "le programme installé ne se connecte pas sur COM1"; }
  echo "fenêtre du programme installé connectée au simulateur sur COM1"
  wineserver -k 2> /dev/null || true
  echo quit >&3
  exec 3>&-
  rm -rf "$instrument"
fi

t=$(chrono sh -c 'timeout 300 wine "C:\\Program Files\\Kelvor\\desinstaller.exe" /S && wineserver -w') || echec "désinstallation"
echo "désinstallation silencieuse : $t s"
[ ! -e "$programme" ] || { find "$programme" >&2; echec "des fichiers restent"; }
[ ! -e "$menu/Kelvor.lnk" ] || echec "l'entrée du menu Démarrer reste"
! wine reg query "$cle" > /dev/null 2>&1 || echec "l'entrée de désinstallation reste"
! wine reg query 'HKLM\Software\Classes\.kelvor' > /dev/null 2>&1 || echec "l'association des fichiers .kelvor reste"
[ "$(cat "$documents/Kurvalis/Kealvor5100.ini")" = "$(printf 'garde\r\n')" ] || echec "Documents\\Kurvalis touché"
wineserver -k 2> /dev/null || true
echo "installeur vérifié"
ETAPES
