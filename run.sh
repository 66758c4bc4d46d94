#!/usr/bin/env bash
# Installs what is missing, builds, and starts Tellmont from its program directory.
# "./run.sh pactoria [book.tqx]" starts the contract plug-in's host instead.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j2
if [[ "${1:-}" == "pactoria" ]]; then
    book=()
    [[ -n "${2:-}" ]] && book=("$(realpath "$2")")
    cd build/bin
    exec ./pactoria-host "${book[@]}"
fi
cd build/bin
exec ./tellmont "$@"
