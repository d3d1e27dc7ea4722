#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Safe to run twice:
# only missing packages are installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libprotobuf-dev protobuf-compiler
  libevent-dev
  libspdlog-dev libfmt-dev
  nlohmann-json3-dev
  libtinyxml2-dev
  zlib1g-dev libminizip-dev
  qt6-base-dev
  libcli11-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  openssl
  python3 python3-protobuf python3-jsonschema
  clang libclang-rt-14-dev
  edid-decode
  tshark
  iproute2 procps
  unzip zip libxml2-utils jq curl
  locales diffutils
  chromium chromium-driver python3-selenium
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
