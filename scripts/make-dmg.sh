#!/usr/bin/env bash
# Packs a built Umbuchar.app into a disk image for Macs without Qt: a copy of the bundle gets
# the Qt frameworks (macdeployqt) and Qt's German texts, must load nothing from outside macOS
# and itself and need no newer macOS than it names, is signed ad hoc as a whole, and goes into
# the image beside a link to /Applications.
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

# The paths in the bundle's files say what they are in the bundle (Contents/...).
inside() {
    printf '%s' "${1#"$app"/}"
}

# `path` with "." and ".." taken out, as dyld takes them (no links followed). Written for the
# bash 3.2 of macOS as well, which calls an empty array unbound: hence ${a[@]+"${a[@]}"}.
normalised() {
    local part
    local -a parts=() result=()
    IFS=/ read -ra parts <<<"$1"
    for part in ${parts[@]+"${parts[@]}"}; do
        case "$part" in
        '' | .) ;;
        ..) if [ ${#result[@]} -gt 0 ]; then unset 'result[${#result[@]}-1]'; fi ;;
        *) result+=("$part") ;;
        esac
    done
    local IFS=/
    printf '/%s' "${result[*]+"${result[*]}"}"
}

# Where a path that starts with @executable_path or @loader_path leads from the Mach-O file
# `file`; any other path as it is.
resolved() {
    local path=$1 file=$2
    case "$path" in
    @executable_path/*) normalised "$main/..${path#@executable_path}" ;;
    @loader_path/*) normalised "$(dirname "$file")${path#@loader_path}" ;;
    *) printf '%s' "$path" ;;
    esac
}

is_in_bundle() {
    case "$1" in "$app" | "$app"/*) return 0 ;; *) return 1 ;; esac
}

# Every library a Mach-O file loads, its own name first when it is a library: otool -L names
# one a line after a tab, followed by its versions in brackets.
libraries_of() {
    otool -L "$1" | sed -n 's/^[[:space:]]\{1,\}\(.*\) (compatibility version .*$/\1/p'
}

# The search paths for @rpath (LC_RPATH) of a Mach-O file, one a line.
rpaths_of() {
    otool -l "$1" | awk '
        $1 == "cmd" { cmd = $2 }
        cmd == "LC_RPATH" && $1 == "path" {
            sub(/^[[:space:]]*path /, ""); sub(/ \(offset [0-9]+\)$/, ""); print
        }'
}

# The oldest macOS a Mach-O file runs on, for each architecture it has: LC_BUILD_VERSION's
# minos, or the version of the older LC_VERSION_MIN_MACOSX.
minimums_of() {
    otool -l "$1" | awk '
        $1 == "cmd" { cmd = $2 }
        cmd == "LC_BUILD_VERSION" && $1 == "minos" { print $2 }
        cmd == "LC_VERSION_MIN_MACOSX" && $1 == "version" { print $2 }'
}

# Whether version $1 is later than version $2 (major.minor.patch, missing parts 0).
later_than() {
    local i
    local -a first=() second=()
    IFS=. read -ra first <<<"$1"
    IFS=. read -ra second <<<"$2"
    for i in 0 1 2; do
        if ((10#${first[i]:-0} > 10#${second[i]:-0})); then return 0; fi
        if ((10#${first[i]:-0} < 10#${second[i]:-0})); then return 1; fi
    done
    return 1
}

# A Mac without Homebrew or the developer tools has only what macOS brings (/System, /usr/lib)
# and what the bundle itself holds: every other library is missing there, and the app would
# not start, or it would load another program's copy of a library on a Mac that has one. The
# same holds for a search path for @rpath outside the bundle. And a file built for a newer macOS
# than the bundle names (LSMinimumSystemVersion) would keep the app from starting on the older
# one: Homebrew builds its libraries, which macdeployqt copies beside Qt, for the macOS of the
# Mac that built them.
check_bundle() {
    local stated file library rpath target minimum searched
    local -a found=() rpaths=() newer=()
    stated=$(plutil -extract LSMinimumSystemVersion raw -o - "$app/Contents/Info.plist")
    if [ -z "$stated" ]; then
        echo "Das Paket nennt keine älteste macOS-Version (LSMinimumSystemVersion)." >&2
        exit 1
    fi
    local -a main_rpaths=()
    while IFS= read -r rpath; do main_rpaths+=("$(resolved "$rpath" "$main")"); done \
        < <(rpaths_of "$main")
    while IFS= read -r file; do
        local -a own_rpaths=()
        while IFS= read -r rpath; do
            target=$(resolved "$rpath" "$file")
            if is_in_bundle "$target"; then
                own_rpaths+=("$target")
            else
                rpaths+=("$(inside "$file"): $rpath")
            fi
        done < <(rpaths_of "$file")
        while IFS= read -r library; do
            case "$library" in
            /System/* | /usr/lib/*) continue ;;
            @rpath/*)
                for searched in ${own_rpaths[@]+"${own_rpaths[@]}"} \
                    ${main_rpaths[@]+"${main_rpaths[@]}"}; do
                    if is_in_bundle "$searched" && [ -e "$searched/${library#@rpath/}" ]; then
                        continue 2
                    fi
                done
                ;;
            *)
                target=$(resolved "$library" "$file")
                if is_in_bundle "$target" && [ -e "$target" ]; then continue; fi
                ;;
            esac
            found+=("$(inside "$file"): $library")
        done < <(libraries_of "$file")
        while IFS= read -r minimum; do
            if later_than "$minimum" "$stated"; then
                newer+=("$(inside "$file"): macOS $minimum")
            fi
        done < <(minimums_of "$file")
    done < <(mach_o_files "$app")

    local refused=false
    if [ ${#found[@]} -ne 0 ]; then
        echo "Umbuchar lädt Bibliotheken, die nicht im Paket liegen und einem anderen Mac fehlen" \
            "können (erlaubt sind nur /System, /usr/lib und das Paket selbst):" >&2
        printf '  %s\n' "${found[@]}" >&2
        refused=true
    fi
    if [ ${#rpaths[@]} -ne 0 ]; then
        echo "Umbuchar sucht Bibliotheken auch außerhalb des Pakets (LC_RPATH) und lüde auf einem" \
            "anderen Mac dort Fremdes:" >&2
        printf '  %s\n' "${rpaths[@]}" >&2
        refused=true
    fi
    if [ ${#newer[@]} -ne 0 ]; then
        echo "Diese Dateien brauchen ein neueres macOS als $stated, die älteste Version, die das" \
            "Paket nennt (LSMinimumSystemVersion); mit MACOSX_DEPLOYMENT_TARGET=<Version> make dmg" \
            "nennt es die wahre:" >&2
        printf '  %s\n' "${newer[@]}" >&2
        refused=true
    fi
    if $refused; then
        echo "Das Disk-Image wird nicht gebaut." >&2
        exit 1
    fi
}

# macdeployqt reports a library it could not copy or rewrite with a line that begins with
# "ERROR:", and still ends with 0.
deploy_qt() {
    local log
    log=$(mktemp)
    "$macdeployqt" "$app" 2>&1 | tee "$log"
    if grep -q '^ERROR:' "$log"; then
        echo "macdeployqt meldete Fehler; das Disk-Image wird nicht gebaut:" >&2
        grep '^ERROR:' "$log" | sed 's/^/  /' >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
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
main="$app/Contents/MacOS/Umbuchar"

ditto "$bundle" "$app"
deploy_qt
mkdir -p "$app/Contents/Resources/translations"
cp "$german" "$app/Contents/Resources/translations/"
check_bundle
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
