# Configuring on a machine without a library the build needs stops with the Debian package to
# install. Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P MissingLibrary.cmake
file(REMOVE_RECURSE ${WORK_DIR})
foreach(case "spdlog;libspdlog-dev" "PNG;libpng-dev")
    list(GET case 0 package)
    list(GET case 1 debian)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${package} -DNUMERGE_TESTS=OFF
                -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX REPLACE "[ \n]+" " " text "${out}${err}")
    if(status EQUAL 0)
        message(FATAL_ERROR "configuring without ${package} succeeded")
    endif()
    if(NOT text MATCHES "install the Debian package ${debian}")
        message(FATAL_ERROR "configuring without ${package} did not name ${debian}:\n${text}")
    endif()
endforeach()
file(REMOVE_RECURSE ${WORK_DIR})
