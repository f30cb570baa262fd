#!/usr/bin/env bash
# Stages the Windows program with exactly what it loads, then makes the installer and the
# portable zip from that folder. Called by scripts/windows --package.
#   paquet.sh BUILD_DIR VERSION [OUT_DIR]
# Writes OUT_DIR (default BUILD_DIR)/kelvor-VERSION-setup.exe and kelvor-VERSION-windows.zip.
# The build has put every DLL and plugin the programs load beside them in BUILD_DIR/bin;
# the program takes only what its import tables name from there.
set -euo pipefail
build=$1; version=$2; sortie=${3:-$1}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
dossier=$sortie/paquet/kelvor-$version

rm -rf "$sortie/paquet" && mkdir -p "$dossier"
cp "$bin/kelvor.exe" "$dossier/"
# Plugins Qt loads at run time: the window system, the native style.
mkdir -p "$dossier/platforms" "$dossier/styles"
cp "$bin/platforms/qwindows.dll" "$dossier/platforms/"
cp "$bin/styles/qwindowsvistastyle.dll" "$dossier/styles/"

# The DLLs named in the import tables, followed transitively; system DLLs are not in bin.
a_voir=("$dossier/kelvor.exe" "$dossier/platforms/qwindows.dll" "$dossier/styles/qwindowsvistastyle.dll")
while [ ${#a_voir[@]} -gt 0 ]; do
  fichier=${a_voir[0]}; a_voir=("${a_voir[@]:1}")
  while read -r nom; do
    [ -f "$dossier/$nom" ] || [ ! -f "$bin/$nom" ] && continue
    cp "$bin/$nom" "$dossier/"
    a_voir+=("$dossier/$nom")
  done < <(x86_64-w64-mingw32-objdump -p "$fichier" | sed -n 's/^\s*DLL Name: //p')
done

# Debug information stays in the build tree: Qt's DLLs are twice the size with it.
find "$dossier" -name '*.dll' -o -name '*.exe' | xargs x86_64-w64-mingw32-strip --strip-unneeded

# The French guide, opened by F1 beside the program.
cp -r "$build/guide" "$dossier/guide"
cp "$here/licence.txt" "$dossier/licence.txt"

# File and Delete lines for the installer, from the staged folder.
fichiers=$sortie/paquet/fichiers.nsh
suppressions=$sortie/paquet/suppressions.nsh
: > "$fichiers"; : > "$suppressions"
( cd "$dossier"
  find . -type d | sort | while read -r d; do
    rel=${d#./}; [ "$d" = . ] && rel=
    win=${rel//\//\\}
    echo "SetOutPath \"\$INSTDIR${win:+\\$win}\"" >> "$fichiers"
    find "$d" -maxdepth 1 -type f | sort | while read -r f; do
      echo "File \"$dossier/${f#./}\"" >> "$fichiers"
      g=${f#./}; echo "Delete \"\$INSTDIR\\${g//\//\\}\"" >> "$suppressions"
    done
  done
  find . -mindepth 1 -type d | sort -r | while read -r d; do
    g=${d#./}; echo "RMDir \"\$INSTDIR\\${g//\//\\}\"" >> "$suppressions"
  done )
echo 'SetOutPath "$INSTDIR"' >> "$fichiers"

taille_ko=$(du -sk "$dossier" | cut -f1)
IFS=. read -r majeur mineur _ <<< "$version.0.0"
makensis -V2 -INPUTCHARSET UTF8 \
  -DVERSION="$version" -DVERSION_QUATRE="$majeur.${mineur:-0}.0.0" \
  -DSORTIE="$sortie/kelvor-$version-setup.exe" -DICONE="$here/kelvor.ico" \
  -DLICENCE="$here/licence.txt" -DFICHIERS="$fichiers" -DSUPPRESSIONS="$suppressions" \
  -DTAILLE_KO="$taille_ko" "$here/kelvor.nsi"
( cd "$sortie/paquet" && rm -f "../kelvor-$version-windows.zip" && zip -qr9 "../kelvor-$version-windows.zip" "kelvor-$version" )
ls -l "$sortie/kelvor-$version-setup.exe" "$sortie/kelvor-$version-windows.zip"
