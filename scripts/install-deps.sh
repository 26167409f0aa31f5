#!/usr/bin/env bash
# Installs what building and testing Umbuchar needs, and nothing when it is all there.
# Debian and Ubuntu use apt, macOS uses Homebrew. Extra package names may be passed as arguments
# (the sanitizer and fuzzing builds ask for clang this way). `--bench` adds what `make bench`
# needs: Google Benchmark, and on Debian Python 3 for the yardstick (macOS brings its own).
set -euo pipefail

# SQLite's C library: Debian's headers come with libsqlite3-dev, macOS has it as a system library.
debian_packages=(cmake ninja-build g++ make qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
    libsqlite3-dev)
# Homebrew's qt installs every Qt module; Umbuchar needs qtbase and, for Qt's German texts,
# qttranslations.
mac_packages=(qtbase qttranslations cmake ninja)

for argument in "$@"; do
    if [ "$argument" = --bench ]; then
        debian_packages+=(libbenchmark-dev python3)
        mac_packages+=(google-benchmark)
    else
        debian_packages+=("$argument")
    fi
done

install_debian() {
    local missing=()
    for package in "${debian_packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installiere fehlende Pakete: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_mac() {
    if ! command -v brew >/dev/null; then
        echo "Homebrew fehlt: bitte zuerst von https://brew.sh installieren." >&2
        exit 1
    fi
    local missing=()
    for package in "${mac_packages[@]}"; do
        brew list --versions "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] || brew install "${missing[@]}"
}

case "$(uname -s)" in
Darwin) install_mac ;;
Linux)
    if command -v apt-get >/dev/null; then
        install_debian
    else
        echo "Nur Debian/Ubuntu (apt) und macOS (Homebrew) werden automatisch eingerichtet." >&2
        echo "Bitte CMake, Ninja, einen C++20-Compiler und Qt 6 (Core, Widgets, Test) selbst installieren." >&2
        exit 1
    fi
    ;;
*)
    echo "Unbekanntes System $(uname -s)." >&2
    exit 1
    ;;
esac
