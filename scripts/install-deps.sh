#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: it asks apt only for what is
# missing, and runs `apt-get update` only when something is. With --fuzz it also installs what the
# libFuzzer build of `make fuzz` needs (clang and its runtime libraries); `make test` never does.
set -euo pipefail

with_fuzz=0
for arg in "$@"; do
    case "$arg" in
        --fuzz) with_fuzz=1 ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

packages=(
    build-essential cmake ninja-build ccache lld pkg-config tzdata
    libsqlite3-dev nlohmann-json3-dev libexpected-dev libboost-dev libspdlog-dev libfmt-dev
    libre2-dev libvalijson-dev libicu-dev libhowardhinnant-date-dev libcurl4-openssl-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libsecret-1-dev gnome-keyring dbus dbus-daemon
    libbrotli-dev libsimdjson-dev zlib1g-dev
    chromium
)
if [ "$with_fuzz" -eq 1 ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

# The web interface is built with Node.js and npm; any install that provides the two commands
# serves (Debian's packages when neither is there).
for tool in node npm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        case "$tool" in
            node) missing+=(nodejs) ;;
            npm) missing+=(npm) ;;
        esac
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
