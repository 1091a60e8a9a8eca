# The game for the web (a build with cmake/WebToolchain.cmake): the same sources and layers as the
# desktop's, the SDL backend on SDL2 built for WebAssembly, and the web backend (src/platform/web)
# that lets the browser run the main loop. scripts/web configures, builds and serves it.
#
# What differs from the desktop build, and why:
# - the libraries (zlib, libpng, FreeType, HarfBuzz, SDL2, SDL2_ttf) come from NUMERGE_WEB_PREFIX,
#   built from Debian's sources by scripts/web-libs.sh;
# - header-only libraries (JSON, log, fmt, Boost) are taken from the system's headers alone;
# - no threads (a page would need cross-origin isolation for them), no libcurl (the server-time
#   client answers "not received"), no test programs or benchmarks of the desktop;
# - C++ exceptions are caught (-fexceptions), as the game relies on them.
set(NUMERGE_WEB_PREFIX "" CACHE PATH "Folder of the libraries built for the web (include/, lib/)")
if(NOT NUMERGE_WEB_PREFIX OR NOT EXISTS ${NUMERGE_WEB_PREFIX}/lib/libSDL2.a)
    message(FATAL_ERROR "NUMERGE_WEB_PREFIX must name the libraries built for the web "
                        "(scripts/web-libs.sh builds them and prints the folder)")
endif()
set(NUMERGE_TESTS OFF CACHE BOOL "" FORCE)
set(NUMERGE_BENCH OFF CACHE BOOL "" FORCE)
set(NUMERGE_FUZZ OFF CACHE BOOL "" FORCE)
set(NUMERGE_SDL ON CACHE BOOL "" FORCE)
set(NUMERGE_WEB ON)

add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The system's header-only libraries, and nothing else of /usr/include (its C library is not the web's).
set(NUMERGE_WEB_HEADERS ${CMAKE_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${NUMERGE_WEB_HEADERS})
foreach(dir nlohmann spdlog fmt boost)
    if(NOT EXISTS /usr/include/${dir})
        message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/deps.sh")
    endif()
    if(NOT EXISTS ${NUMERGE_WEB_HEADERS}/${dir})
        file(CREATE_LINK /usr/include/${dir} ${NUMERGE_WEB_HEADERS}/${dir} SYMBOLIC)
    endif()
endforeach()
function(numerge_web_headers target)
    add_library(${target} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${target} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${NUMERGE_WEB_HEADERS}
                                               INTERFACE_INCLUDE_DIRECTORIES ${NUMERGE_WEB_HEADERS}
                                               INTERFACE_COMPILE_DEFINITIONS "${ARGN}")
endfunction()
numerge_web_headers(nlohmann_json::nlohmann_json)
numerge_web_headers(Boost::boost BOOST_ALL_NO_LIB)
numerge_web_headers(fmt::fmt-header-only FMT_HEADER_ONLY)
numerge_web_headers(spdlog::spdlog_header_only SPDLOG_FMT_EXTERNAL SPDLOG_NO_THREAD_ID)
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The libraries built for the web. Static SDL2_ttf names its target SDL2_ttf::SDL2_ttf-static.
find_package(SDL2 REQUIRED CONFIG PATHS ${NUMERGE_WEB_PREFIX} NO_DEFAULT_PATH)
find_package(SDL2_ttf REQUIRED CONFIG PATHS ${NUMERGE_WEB_PREFIX} NO_DEFAULT_PATH)
find_package(PNG REQUIRED)
if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
    set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED GLOBAL)
    set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
endif()
