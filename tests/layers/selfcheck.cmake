cmake_minimum_required(VERSION 3.25)
# cmake -DWORK_DIR=<folder> -P selfcheck.cmake
# The layer checker on made-up trees: three libraries base < core < gui (gui may use Qt6::Widgets, core is a
# core library), and in each case one more include in core/c.cpp or one more link of core. The checker must
# pass the allowed ones and report the upward ones.
include(${CMAKE_CURRENT_LIST_DIR}/layercheck.cmake)

# name | the include line added to core/c.cpp | the link added to core | the expected report (empty: none)
set(cases
    "downward include|#include \"base/b.h\"||"
    "own header beside the file|#include \"c.h\"||"
    "header of the same library from src|#include \"core/c.h\"||"
    "generated header, in no folder of src|#include \"core/version.h\"||"
    "system-like header not in src|#include \"sqlite3.h\"||"
    "upward include|#include \"gui/g.h\"||core includes \"gui/g.h\" of gui"
    "upward include of a header no target lists|#include \"gui/unlisted.h\"||core includes \"gui/unlisted.h\" of gui"
    "upward include beside the file, of another library|#include \"w.h\"||core includes \"w.h\" of corewidgets"
    "downward link|| base|"
    "upward link|| gui|core: links gui"
    "Widgets linked by a core library|| Qt6::Widgets|core: links Qt6::Widgets"
    "library of no row|| extra|core: links extra"
)

function(run_case name include link expected)
    set(root "${WORK_DIR}/${name}/src")
    file(REMOVE_RECURSE "${WORK_DIR}/${name}")
    file(WRITE "${root}/base/b.h" "#pragma once\n")
    file(WRITE "${root}/core/c.h" "#pragma once\n#include \"base/b.h\"\n")
    file(WRITE "${root}/core/c.cpp" "#include \"c.h\"\n\n${include}\n")
    file(WRITE "${root}/core/w.h" "#pragma once\n")
    file(WRITE "${root}/gui/g.h" "#pragma once\n#include \"core/c.h\"\n")
    file(WRITE "${root}/gui/unlisted.h" "#pragma once\n")
    set(LAYER_base_SOURCES "${root}/base/b.h")
    set(LAYER_base_LINKS "")
    set(LAYER_core_SOURCES "${root}/core/c.h;${root}/core/c.cpp")
    string(STRIP "${link}" link)
    set(LAYER_core_LINKS base ${link})
    set(LAYER_corewidgets_SOURCES "${root}/core/w.h")
    set(LAYER_corewidgets_LINKS core Qt6::Widgets)
    set(LAYER_gui_SOURCES "${root}/gui/g.h")
    set(LAYER_gui_LINKS core Qt6::Widgets)
    kuramasu_check_layers(errors ROOT "${root}" TARGETS base core corewidgets gui
        TABLE "base : Qt6::Core" "core : base" "corewidgets : core Qt6::Widgets" "gui : corewidgets"
        CORE base core WIDGETS Qt6::Widgets)
    list(JOIN errors "\n" text)
    if(expected STREQUAL "")
        if(errors)
            message(SEND_ERROR "${name}: expected no report, got:\n${text}")
        endif()
    else()
        string(FIND "${text}" "${expected}" found)
        list(LENGTH errors count)
        if(found EQUAL -1 OR NOT count EQUAL 1)
            message(SEND_ERROR "${name}: expected one report with \"${expected}\", got:\n${text}")
        endif()
    endif()
endfunction()

foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 include)
    list(GET fields 2 link)
    list(GET fields 3 expected)
    run_case("${name}" "${include}" "${link}" "${expected}")
endforeach()

# A table that lets a core library reach the widgets fails by itself, before any file is read; so does a
# library of the build without a row.
file(REMOVE_RECURSE "${WORK_DIR}/table")
file(MAKE_DIRECTORY "${WORK_DIR}/table")
set(LAYER_a_SOURCES "")
set(LAYER_a_LINKS "")
set(LAYER_stray_SOURCES "")
set(LAYER_stray_LINKS "")
kuramasu_check_layers(errors ROOT "${WORK_DIR}/table" TARGETS a stray TABLE "a : b" "b : Qt6::Widgets"
    CORE a WIDGETS Qt6::Widgets)
list(JOIN errors "\n" text)
if(NOT errors STREQUAL "layers.cmake: the core library a may use Qt6::Widgets;stray: no row in layers.cmake")
    message(SEND_ERROR "the table and its rows: got\n${text}")
endif()
