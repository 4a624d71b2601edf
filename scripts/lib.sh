# Shared by the scripts of this folder: moves to the project's root, and offers `need` and `build`.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# need PACKAGE[:ARCHITECTURE]...: installs those of the Debian packages that are missing. A package of another
# architecture, such as wine32:i386, first has its architecture added to those that dpkg takes.
need() {
    local package architecture missing=() sudo=()
    if ! command -v dpkg-query >/dev/null; then
        echo "Not a Debian system: see that the equivalents of these are installed: $*" >&2
        return
    fi
    for package in "$@"; do
        [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] || missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || sudo=(sudo)
    for package in "${missing[@]}"; do
        [[ $package == *:* ]] || continue
        architecture=${package##*:}
        [[ $architecture == "$(dpkg --print-architecture)" ]] ||
            dpkg --print-foreign-architectures | grep -qx "$architecture" ||
            "${sudo[@]}" dpkg --add-architecture "$architecture"
    done
    echo "Installing ${missing[*]}"
    "${sudo[@]}" apt-get -qq update
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -qq install --no-install-recommends "${missing[@]}" >/dev/null
}

# build PRESET [TARGET]: configures and builds it, and leaves its folder in $dir. $strict makes warnings errors.
build() {
    dir=build/$1
    [[ $1 != release ]] || dir=build
    cmake --preset "$1" ${strict:+-DCMAKE_COMPILE_WARNING_AS_ERROR=ON} >/dev/null
    cmake --build "$dir" --target "${2:-all}"
}

need g++ cmake ninja-build libgtest-dev libcli11-dev libstb-dev libpng-dev libjpeg62-turbo-dev zlib1g-dev \
    libosmesa6-dev libglu1-mesa-dev libfreetype-dev fonts-dejavu-core
