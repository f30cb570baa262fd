#!/usr/bin/env bash
# Installs the Windows installer silently in a new Wine prefix, runs the installed program,
# uninstalls it silently, and checks that exactly the staged files came and went, that the
# Start-menu entry and the uninstall entry followed, and that the user's Documents\Kurvalis
# folder stayed. Each step says how long it took.
#   verifie-installeur.sh SETUP.exe STAGED_FOLDER VERSION
set -euo pipefail
setup=$(realpath "$1"); dossier=$(realpath "$2"); version=$3
export WINEPREFIX=$(mktemp -d /tmp/kelvor-installeur.XXXXXX)
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'WINEPREFIX=$WINEPREFIX wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX"' EXIT

# One virtual display and one wineserver for every step: an uninstaller left without its
# wineserver waits forever.
xvfb-run -a bash -s "$setup" "$dossier" "$version" <<'ETAPES'
set -eu
setup=$1; dossier=$2; version=$3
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
sortie=$(timeout 60 wine "C:\\Program Files\\Kelvor\\kelvor.exe" --version | tr -d '\r')
[ "$sortie" = "kelvor $version" ] || echec "kelvor.exe --version a répondu « $sortie »"
echo "kelvor.exe --version : $sortie"

t=$(chrono sh -c 'timeout 300 wine "C:\\Program Files\\Kelvor\\desinstaller.exe" /S && wineserver -w') || echec "désinstallation"
echo "désinstallation silencieuse : $t s"
[ ! -e "$programme" ] || { find "$programme" >&2; echec "des fichiers restent"; }
[ ! -e "$menu/Kelvor.lnk" ] || echec "l'entrée du menu Démarrer reste"
! wine reg query "$cle" > /dev/null 2>&1 || echec "l'entrée de désinstallation reste"
[ "$(cat "$documents/Kurvalis/Kealvor5100.ini")" = "$(printf 'garde\r\n')" ] || echec "Documents\\Kurvalis touché"
wineserver -k 2> /dev/null || true
echo "installeur vérifié"
ETAPES
