# The game is built as one static library per layer folder of src/. A layer sees the headers of its
# own folder and of the layers it links, and nothing else: each library publishes an include folder
# in the build tree that holds a single link, <layer> -> src/<layer>. An #include of a layer above
# (or beside) therefore fails with "No such file or directory" instead of building by habit.
#
#   numerge_layer(NAME [FOLDER dir-below-src] [BELOW layer...] [EXCLUDE subfolder...])
#
# FOLDER defaults to NAME; BELOW names the layers it is built on; EXCLUDE keeps subfolders out of the
# library and out of its published headers (platform/sdl is a layer of its own).
function(numerge_layer name)
    cmake_parse_arguments(L "" "FOLDER" "BELOW;EXCLUDE" ${ARGN})
    if(NOT L_FOLDER)
        set(L_FOLDER ${name})
    endif()
    set(src ${CMAKE_SOURCE_DIR}/src/${L_FOLDER})
    set(root ${CMAKE_BINARY_DIR}/layers/${name})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${src}/*.cpp)
    foreach(sub ${L_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${src}/${sub}/")
    endforeach()

    # The published folder: root/<FOLDER> links to src/<FOLDER>, or, when subfolders are kept out,
    # is a real folder of links to every other entry.
    get_filename_component(parent ${root}/${L_FOLDER} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(L_EXCLUDE)
        file(MAKE_DIRECTORY ${root}/${L_FOLDER})
        file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
        foreach(entry ${entries})
            if(NOT entry IN_LIST L_EXCLUDE AND NOT EXISTS ${root}/${L_FOLDER}/${entry})
                file(CREATE_LINK ${src}/${entry} ${root}/${L_FOLDER}/${entry} SYMBOLIC)
            endif()
        endforeach()
    elseif(NOT EXISTS ${root}/${L_FOLDER})
        file(CREATE_LINK ${src} ${root}/${L_FOLDER} SYMBOLIC)
    endif()

    add_library(numerge_${name} STATIC ${sources})
    target_include_directories(numerge_${name} PUBLIC ${root})
    target_compile_options(numerge_${name} PRIVATE ${NUMERGE_WARNINGS})
    foreach(below ${L_BELOW})
        target_link_libraries(numerge_${name} PUBLIC numerge_${below})
    endforeach()
endfunction()
