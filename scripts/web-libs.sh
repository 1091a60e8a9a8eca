#!/usr/bin/env bash
# Builds the libraries the web game links (zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf) for
# WebAssembly from Debian's source packages, each with its own build system, once: the result is
# kept in a cache folder named after the emscripten and package versions, and a second run finds
# it there. Prints the install prefix (the folder holding include/ and lib/) on its last line.
# Usage: scripts/web-libs.sh      (NUMERGE_WEB_CACHE: the cache folder, default ~/.cache/numerge/web)
set -euo pipefail
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emscripten's JavaScript tools find acorn there
jobs=${NUMERGE_JOBS:-$(nproc)}
cache=${NUMERGE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/numerge/web}
packages=(zlib libpng1.6 freetype harfbuzz libsdl2 libsdl2-ttf)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt-get source needs the archive's source lists: made from the binary ones when none is set up.
enable_sources() {
    if apt-get source --print-uris zlib >/dev/null 2>&1; then return; fi
    local list=/etc/apt/sources.list.d/numerge-deb-src.sources made=0
    local tmp
    tmp=$(mktemp)
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        sed -n 's/^Types:.*\bdeb\b.*$/Types: deb-src/;p' "$f" >>"$tmp" && echo >>"$tmp" && made=1
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        grep -E '^deb ' "$f" | sed 's/^deb /deb-src /' >"$tmp.list" || true
        if [ -s "$tmp.list" ]; then
            $SUDO cp "$tmp.list" /etc/apt/sources.list.d/numerge-deb-src.list
            made=1
        fi
    done
    [ "$made" = 1 ] && [ -s "$tmp" ] && $SUDO cp "$tmp" "$list"
    rm -f "$tmp" "$tmp.list"
    $SUDO apt-get update -qq
}

version_of() {  # the source version apt would fetch
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

enable_sources
emver=$(emcc --version | awk 'NR==1 {print $NF}')
[ "$emver" = "()" ] && emver=$(emcc -dumpversion)
key="em-$emver"
for p in "${packages[@]}"; do key="$key-$p-$(version_of "$p")"; done
hash=$(printf '%s' "$key" | sha256sum | cut -c1-16)
prefix="$cache/$hash"
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

work="$cache/work-$hash"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
echo "$key" >"$prefix/versions.txt"
cd "$work"
for p in "${packages[@]}"; do
    apt-get source -qq --download-only "$p" >/dev/null
done
for dsc in *.dsc; do
    dpkg-source -x --no-check "$dsc" >/dev/null
done
src() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
cflags="-Oz"
log="$work/build.log"
# One library with CMake: NAME PACKAGE [cmake options...]. Its output goes to the log, shown
# when a step fails.
cmake_lib() {
    local name=$1 package=$2
    shift 2
    echo "web-libs: $name" >&2
    if ! { emcmake cmake -S "$(src "$package")" -B "$work/b-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
               -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
               -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" "$@" &&
           cmake --build "$work/b-$name" -j "$jobs" && cmake --install "$work/b-$name"; } >>"$log" 2>&1; then
        tail -40 "$log" >&2
        echo "web-libs: $name did not build (log: $log)" >&2
        exit 1
    fi
}

echo "web-libs: zlib" >&2
if ! (cd "$(src zlib)" && CFLAGS="$cflags" emconfigure ./configure --static --prefix="$prefix" &&
      emmake make -j"$jobs" libz.a && emmake make install) >>"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "web-libs: zlib did not build (log: $log)" >&2
    exit 1
fi
zlib=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")
cmake_lib png libpng1.6 -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_BUILD_ZLIB=OFF "${zlib[@]}"
cmake_lib freetype freetype -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON \
    -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON "${zlib[@]}"
cmake_lib harfbuzz harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF
cmake_lib sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
cmake_lib sdl2_ttf libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON \
    -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype" \
    -Dharfbuzz_DIR="$prefix/lib/cmake/harfbuzz"

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
