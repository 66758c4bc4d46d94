#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# usage: scripts/install-deps.sh [--test]
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libgl1-mesa-dev
          libsqlite3-dev libpq-dev libbenchmark-dev libquazip1-qt6-dev libxlsxwriter-dev qt6-charts-dev fonts-wqy-microhei xdg-utils)
if [[ "${1:-}" == "--test" ]]; then
    packages+=(python3 python3-xlrd python3-docx python3-openpyxl sqlite3 xvfb xauth postgresql locales)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
as_root=()
if [[ $(id -u) -ne 0 ]] && command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    as_root=(sudo)
fi
can_install() { [[ $(id -u) -eq 0 || ${#as_root[@]} -gt 0 ]]; }

if [[ ${#missing[@]} -gt 0 ]]; then
    echo "Installing missing packages: ${missing[*]}"
    if can_install; then
        "${as_root[@]}" apt-get update -qq
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
    else
        echo "Cannot install packages without root. Run:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
fi

# The server tests run once more with the server's messages in German; the
# locale is made when it can be (without it that run is skipped).
if [[ "${1:-}" == "--test" ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$' && can_install; then
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null \
        || echo 'de_DE.UTF-8 UTF-8' | "${as_root[@]}" tee -a /etc/locale.gen >/dev/null
    "${as_root[@]}" locale-gen >/dev/null || echo "Could not make the locale de_DE.UTF-8; its test run is skipped." >&2
fi
exit 0
