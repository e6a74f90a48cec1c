#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# As root it installs what is missing; otherwise it prints the one line to run.
# Packages given as arguments are wanted too (make test-fuzz adds clang's).
set -euo pipefail
# pkgconf finds libxlsxwriter, whose link line asks for zlib; CPack's .deb generator runs file.
packages=(
  cmake ninja-build g++ make iproute2 procps
  qt6-base-dev libqt6sql6-ibase qt6-translations-l10n
  firebird3.0-server-core firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
  libxlsxwriter-dev pkgconf zlib1g-dev
  poppler-utils unzip xvfb xauth fonts-dejavu-core fonts-liberation2
  dpkg-dev file desktop-file-utils man-db
  "$@"
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "Faltam pacotes. Execute como root:"
  echo "  apt-get update && apt-get install -y ${missing[*]}"
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}"
