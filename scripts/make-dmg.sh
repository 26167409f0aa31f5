#!/usr/bin/env bash
# Packs a built Umbuchar.app into a disk image for Macs without Qt: a copy of the bundle gets
# the Qt frameworks (macdeployqt) and Qt's German texts, must no longer load anything from
# Homebrew, is signed ad hoc as a whole, and goes into the image beside a link to /Applications.
# The built bundle itself stays as it was.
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
require "$german" "Qts deutsche Texte kommen mit Homebrews qttranslations (brew install qttranslations)."

# Every Mach-O file of the bundle, each on a line of its own.
mach_o_files() {
    local file
    find "$1" -type f | while IFS= read -r file; do
        case "$(file -b "$file")" in
        Mach-O*) printf '%s\n' "$file" ;;
        esac
    done
}

# A library still loaded from Homebrew's prefix is missing on a Mac without Homebrew, and the
# app would not start there. otool -L names every library a Mach-O file loads, one a line after
# a tab.
check_no_homebrew_links() {
    local bundle=$1 prefix file links library found=()
    prefix=$(brew --prefix)
    while IFS= read -r file; do
        links=$(otool -L "$file")
        while IFS=$' \t' read -r library _; do
            found+=("${file#"$bundle"/}: $library")
        done < <(grep -F $'\t'"$prefix/" <<<"$links")
    done < <(mach_o_files "$bundle")
    if [ ${#found[@]} -ne 0 ]; then
        echo "Umbuchar lädt noch Bibliotheken aus Homebrew ($prefix) und startet so auf keinem" \
            "Mac ohne Homebrew; das Disk-Image wird nicht gebaut:" >&2
        printf '  %s\n' "${found[@]}" >&2
        exit 1
    fi
}

# hdiutil fails now and then with "Resource busy" while something else still holds the disk
# images system; a later attempt goes through.
create_image() {
    local attempt
    for attempt in 1 2 3 4 5; do
        rm -f "$image"
        hdiutil create -volname Umbuchar -srcfolder "$staging" -format UDZO "$image" && return 0
        echo "hdiutil create scheiterte (Versuch $attempt von 5)." >&2
        if [ "$attempt" -lt 5 ]; then sleep 5; fi
    done
    echo "Das Disk-Image ließ sich auch nach 5 Versuchen nicht anlegen." >&2
    exit 1
}

staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
app="$staging/Umbuchar.app"

ditto "$bundle" "$app"
"$macdeployqt" "$app"
mkdir -p "$app/Contents/Resources/translations"
cp "$german" "$app/Contents/Resources/translations/"
check_no_homebrew_links "$app"
# codesign refuses a bundle whose files carry a resource fork or Finder information, as a
# user's booking script may; ditto and cp keep extended attributes.
xattr -cr "$app"
# Signed last, so the signature covers the frameworks and the texts; ad hoc, since the app has
# no developer certificate. Replacing the booking script later needs the same call again.
codesign --force --deep --sign - "$app"
codesign --verify --deep --strict "$app"
ln -s /Applications "$staging/Applications"

create_image
echo "Disk-Image: $image"
