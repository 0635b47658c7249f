# Fails when a source file under SRC holds a function-static value (one that is not const) that
# platform/processwide.h does not list: whatever outlives a call belongs to an object that is passed
# along, or it is process-wide and says why in that one list.
# Run: cmake -DSRC=<src folder> -P processwide_check.cmake
file(READ "${SRC}/platform/processwide.h" listed)
file(GLOB_RECURSE sources RELATIVE "${SRC}" "${SRC}/*.cpp")
set(unlisted "")
foreach(source IN LISTS sources)
    file(READ "${SRC}/${source}" text)
    # One list entry per line; the semicolons of the code must not split lines.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(function "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[A-Za-z]" AND NOT line MATCHES "^(namespace|using|return|class|struct|enum|template|#)"
           AND line MATCHES "([A-Za-z_][A-Za-z0-9_]*)\\(")
            set(function "${CMAKE_MATCH_1}")
        endif()
        if(line MATCHES "^[ \t]+static [^()]*(<semicolon>|=|{)" AND NOT line MATCHES "static (const|constexpr|_assert)")
            string(FIND "${listed}" "\"${source}\", \"${function}\"" at)
            if(at EQUAL -1)
                list(APPEND unlisted "${source}: ${function}")
            endif()
        endif()
    endforeach()
endforeach()
if(unlisted)
    list(JOIN unlisted "\n  " report)
    message(FATAL_ERROR "function-static values not listed in platform/processwide.h:\n  ${report}")
endif()
