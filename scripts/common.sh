# Shared by scripts/run and scripts/test: package installation and the CMake build.
# Sourced, not run.

MVX_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

mvx_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages in "$@" that are not installed yet; does nothing (and touches no
# network) when all are there.
mvx_install_packages() {
  local missing=()
  local pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  if [ "${#missing[@]}" -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    mvx_sudo apt-get update -qq
    mvx_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

# qt6-translations-l10n gives Qt's own texts (dialog buttons, the key editor's prompt) in Portuguese;
# without it they stay English. libqt6svg6 holds the plugins that draw the themes' SVG marks and arrows
# at the screen's density; without it they are not drawn at all.
MVX_BUILD_PACKAGES=(build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev libgl-dev
  qt6-qpa-plugins libqt6network6 libqt6websockets6 libqt6svg6 fonts-dejavu-core
  qt6-translations-l10n)
# tzdata: the time-zone tests run under named zones (America/Sao_Paulo, Asia/Tokyo ...).
# xvfb, openbox and x11-utils (xprop): the focus, stacking and click tests run once more on a display of
# their own with a window manager (tests/support/on_display.sh); libqt6gui6 holds Qt's xcb platform
# they run on. libxcb1-dev and libxcb-xtest0-dev: those tests read the X server's stacking and click
# through it.
MVX_TEST_PACKAGES=(qt6-httpserver-dev libbenchmark-dev tzdata
  xvfb openbox x11-utils libqt6gui6 libxcb1-dev libxcb-xtest0-dev)
MVX_FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# Paths under the checkout count relative to it, so a fresh clone on the same machine hits the cache
# that an earlier build filled.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$MVX_ROOT}"

mvx_jobs() {
  nproc 2>/dev/null || echo 2
}

# mvx_build <build dir> <cmake args...>
mvx_build() {
  local dir="$1"; shift
  cmake -S "$MVX_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(mvx_jobs)"
}
