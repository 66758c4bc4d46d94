#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tellmont from its program directory.
# "./run.sh pactoria [book.tqx | NAME]" starts the contract plug-in's host instead
# (NAME: a book of the list, a server book too).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [[ "${1:-}" == "pactoria" ]]; then
    book=()
    if [[ -f "${2:-}" ]]; then
        book=("$(realpath "$2")")
    elif [[ -n "${2:-}" ]]; then
        book=("$2")
    fi
    cd build/bin
    exec ./pactoria-host "${book[@]}"
fi
cd build/bin
exec ./tellmont "$@"
