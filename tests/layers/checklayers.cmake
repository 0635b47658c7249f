cmake_minimum_required(VERSION 3.25)
# cmake -DTARGETS_FILE=<build>/tests/layers/targets.cmake -DSOURCE_ROOT=<source>/src -P checklayers.cmake
# Fails with one line per include or link of src/ that layers.cmake does not allow.
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/layercheck.cmake)
include(${TARGETS_FILE})

kuramasu_check_layers(errors ROOT "${SOURCE_ROOT}" TARGETS ${LAYER_TARGETS} TABLE ${KURAMASU_LAYERS}
    CORE ${KURAMASU_CORE_LIBRARIES} WIDGETS ${KURAMASU_WIDGET_LIBRARIES})
if(errors)
    list(LENGTH errors count)
    list(JOIN errors "\n" text)
    message(FATAL_ERROR "${count} uses against the layer order (tests/layers/layers.cmake):\n${text}")
endif()
list(LENGTH LAYER_TARGETS count)
message(STATUS "The layer order holds for the ${count} targets of src/.")
