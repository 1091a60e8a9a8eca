# Cross-compiling the game for the web with the system's emscripten (Debian: package emscripten):
#   cmake -S . -B build/web-game -DCMAKE_TOOLCHAIN_FILE=cmake/WebToolchain.cmake -DNUMERGE_WEB_PREFIX=DIR
# where DIR holds the libraries built for WebAssembly (scripts/web-libs.sh makes it). The game's
# own settings for the web are in cmake/Web.cmake, which the top CMakeLists.txt includes.
if(DEFINED ENV{EMSCRIPTEN_ROOT})
    set(NUMERGE_EMSCRIPTEN_ROOT $ENV{EMSCRIPTEN_ROOT})
else()
    set(NUMERGE_EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${NUMERGE_EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)
# Programs built for the web run under node for the tests; node 20 needs its own fetch turned off
# for this emscripten's loader.
find_program(NUMERGE_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NUMERGE_NODE};--no-experimental-fetch)
# The libraries built for the web are found there, and only there.
if(NUMERGE_WEB_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${NUMERGE_WEB_PREFIX})
    list(APPEND CMAKE_PREFIX_PATH ${NUMERGE_WEB_PREFIX})
endif()
