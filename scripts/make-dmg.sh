#!/usr/bin/env bash
# Packs a built Umbuchar.app into a disk image for Macs without Qt: a copy of the bundle gets
# the Qt frameworks (macdeployqt) and Qt's German texts, is signed ad hoc as a whole, and goes
# into the image beside a link to /Applications. The built bundle itself stays as it was.
#   make-dmg.sh UMBUCHAR.APP MACDEPLOYQT QTBASE_DE.QM ZIEL.dmg
# `make dmg` calls it through the build (target dmg), which knows where Qt lies.
set -euo pipefail

if [ "$(uname -s)" != Darwin ]; then
    echo "Ein Disk-Image für macOS lässt sich nur auf macOS bauen." >&2
    exit 1
fi
if [ $# -ne 4 ]; then
    echo "Aufruf: $0 UMBUCHAR.APP MACDEPLOYQT QTBASE_DE.QM ZIEL.dmg" >&2
    exit 2
fi
bundle=$1 macdeployqt=$2 german=$3 image=$4

require() {
    if [ ! -e "$1" ]; then
        echo "Für das Disk-Image fehlt $1. $2" >&2
        exit 1
    fi
}
require "$bundle/Contents/Info.plist" "Das Programmpaket ist nicht gebaut."
require "$macdeployqt" "macdeployqt gehört zu Qt."
require "$german" "Qts deutsche Texte kommen mit Homebrews Qt (brew install qt)."

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
app="$staging/Umbuchar.app"

ditto "$bundle" "$app"
"$macdeployqt" "$app"
mkdir -p "$app/Contents/Resources/translations"
cp "$german" "$app/Contents/Resources/translations/"
# Signed last, so the signature covers the frameworks and the texts; ad hoc, since the app has
# no developer certificate. Replacing the booking script later needs the same call again.
codesign --force --deep --sign - "$app"
codesign --verify --deep --strict "$app"
ln -s /Applications "$staging/Applications"

rm -f "$image"
hdiutil create -volname Umbuchar -srcfolder "$staging" -format UDZO "$image"
echo "Disk-Image: $image"
