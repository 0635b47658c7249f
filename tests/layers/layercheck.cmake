# The checker of the layer order (see layers.cmake), used by checklayers.cmake on the real build and by
# selfcheck.cmake on made-up trees.
#
# kuramasu_check_layers(<errors-var> ROOT <src folder> TARGETS <names...> TABLE <rows...>
#                       CORE <libraries...> WIDGETS <libraries...>)
# For each target name N the caller sets LAYER_<N>_SOURCES (absolute paths) and LAYER_<N>_LINKS (what it
# links directly). Sets <errors-var> to one line per fault; empty when the order holds.

# The first path of an include line: #include "dir/file.h" gives dir/file.h.
function(_layer_includes file out)
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    set(paths)
    foreach(line IN LISTS lines)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" path "${line}")
        list(APPEND paths "${path}")
    endforeach()
    set(${out} "${paths}" PARENT_SCOPE)
endfunction()

function(kuramasu_check_layers out)
    cmake_parse_arguments(C "" "ROOT" "TARGETS;TABLE;CORE;WIDGETS" ${ARGN})
    set(errors)

    # The table: LAYER_ALLOWS_<name> holds the direct uses of each row.
    set(rows)
    foreach(row IN LISTS C_TABLE)
        if(NOT row MATCHES "^[ \t]*([^ \t:]+)[ \t]*:(.*)$")
            list(APPEND errors "layers.cmake: the row \"${row}\" is not \"library : uses...\"")
            continue()
        endif()
        set(name "${CMAKE_MATCH_1}")
        string(STRIP "${CMAKE_MATCH_2}" uses)
        separate_arguments(uses UNIX_COMMAND "${uses}")
        list(APPEND rows "${name}")
        set(LAYER_ALLOWS_${name} "${uses}")
    endforeach()

    # What each row may use, directly or through the rows below it.
    foreach(name IN LISTS rows)
        set(reach)
        set(pending ${LAYER_ALLOWS_${name}})
        while(pending)
            list(POP_FRONT pending next)
            if(next IN_LIST reach OR next STREQUAL name)
                continue()
            endif()
            list(APPEND reach "${next}")
            list(APPEND pending ${LAYER_ALLOWS_${next}})
        endwhile()
        set(LAYER_REACH_${name} "${reach}")
    endforeach()

    foreach(core IN LISTS C_CORE)
        foreach(widgets IN LISTS C_WIDGETS)
            if(widgets IN_LIST LAYER_REACH_${core})
                list(APPEND errors "layers.cmake: the core library ${core} may use ${widgets}")
            endif()
        endforeach()
    endforeach()

    # Who owns each file: the target that lists it.
    foreach(target IN LISTS C_TARGETS)
        if(NOT target IN_LIST rows)
            list(APPEND errors "${target}: no row in layers.cmake")
        endif()
        foreach(source IN LISTS LAYER_${target}_SOURCES)
            set(LAYER_OWNER_${source} "${target}")
        endforeach()
    endforeach()

    # A file of src/ that no target lists (a header only included, say) belongs to the library named after
    # its folder; its includes are checked all the same.
    foreach(target IN LISTS C_TARGETS)
        set(LAYER_FILES_${target} ${LAYER_${target}_SOURCES})
    endforeach()
    file(GLOB_RECURSE all_files "${C_ROOT}/*.h" "${C_ROOT}/*.hpp" "${C_ROOT}/*.c" "${C_ROOT}/*.cpp")
    foreach(file IN LISTS all_files)
        if(NOT DEFINED LAYER_OWNER_${file})
            file(RELATIVE_PATH relative "${C_ROOT}" "${file}")
            string(REGEX REPLACE "/.*$" "" folder_library "${relative}")
            if(folder_library IN_LIST C_TARGETS)
                list(APPEND LAYER_FILES_${folder_library} "${file}")
            else()
                list(APPEND errors "${relative}: in no library")
            endif()
        endif()
    endforeach()

    foreach(target IN LISTS C_TARGETS)
        # (b) Links: each one must be allowed.
        foreach(link IN LISTS LAYER_${target}_LINKS)
            if(NOT link IN_LIST LAYER_REACH_${target})
                list(APPEND errors "${target}: links ${link}, which layers.cmake does not let it use")
            endif()
        endforeach()
        # (a) Includes: the header's library must be the target itself or allowed.
        foreach(source IN LISTS LAYER_FILES_${target})
            if(NOT source MATCHES "\\.(h|hpp|c|cpp)$" OR NOT EXISTS "${source}")
                continue()
            endif()
            get_filename_component(folder "${source}" DIRECTORY)
            _layer_includes("${source}" includes)
            foreach(include IN LISTS includes)
                # As the compiler looks: beside the file first, then from src/. Headers found in neither
                # (generated ones) belong to the build, not to a layer.
                if(EXISTS "${folder}/${include}")
                    get_filename_component(header "${folder}/${include}" ABSOLUTE)
                elseif(EXISTS "${C_ROOT}/${include}")
                    get_filename_component(header "${C_ROOT}/${include}" ABSOLUTE)
                else()
                    continue()
                endif()
                set(owner "${LAYER_OWNER_${header}}")
                if(owner STREQUAL "")
                    # A header no target lists belongs to the library named after its folder.
                    file(RELATIVE_PATH relative "${C_ROOT}" "${header}")
                    string(REGEX REPLACE "/.*$" "" owner "${relative}")
                    if(NOT owner IN_LIST C_TARGETS)
                        file(RELATIVE_PATH shown "${C_ROOT}" "${source}")
                        list(APPEND errors "${shown}: includes \"${include}\", which no library owns")
                        continue()
                    endif()
                endif()
                if(NOT owner STREQUAL target AND NOT owner IN_LIST LAYER_REACH_${target})
                    file(RELATIVE_PATH shown "${C_ROOT}" "${source}")
                    list(APPEND errors
                        "${shown}: ${target} includes \"${include}\" of ${owner}, which layers.cmake does not let it use")
                endif()
            endforeach()
        endforeach()
    endforeach()
    set(${out} "${errors}" PARENT_SCOPE)
endfunction()
