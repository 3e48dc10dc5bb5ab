#!/usr/bin/env bash
# Installs the Debian packages the program, its build and its tests need (Debian 12, as root).
set -euo pipefail

packages=(
    cmake g++ make ccache pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
    libqt6serialport6-dev libgl-dev libxcb1-dev
    libcurl4-openssl-dev libarchive-dev libgmime-3.0-dev python3 openssl unixodbc-dev tdsodbc libsqlite3-dev libpq-dev libbenchmark-dev
    postgresql
    fonts-liberation fonts-liberation2 fonts-lohit-beng-bengali poppler-utils xvfb xauth xdotool x11-utils x11-apps openbox
    metacity xfwm4 dbus-daemon
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
