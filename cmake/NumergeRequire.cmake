# numerge_require(<package> <debian-package> [find_package arguments...])
# Finds a library the build needs; when it is missing, configuring stops with the Debian package that
# provides it (scripts/deps.sh installs them all).
function(numerge_require package debian)
    find_package(${package} ${ARGN} QUIET)
    if(NOT ${package}_FOUND)
        message(FATAL_ERROR
            "${package} was not found: install the Debian package ${debian} "
            "(apt-get install ${debian}; scripts/deps.sh installs everything the build needs).")
    endif()
endfunction()

# numerge_require_module(<prefix> <pkg-config module> <debian-package>): the same for a library found
# through pkg-config, imported as PkgConfig::<prefix>.
function(numerge_require_module prefix module debian)
    find_package(PkgConfig QUIET)
    if(NOT PKG_CONFIG_FOUND)
        message(FATAL_ERROR "pkg-config was not found: install the Debian package pkg-config.")
    endif()
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
    if(NOT ${prefix}_FOUND)
        message(FATAL_ERROR
            "${module} was not found: install the Debian package ${debian} "
            "(apt-get install ${debian}; scripts/deps.sh installs everything the build needs).")
    endif()
endfunction()
