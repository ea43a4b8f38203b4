# The game data taken from a native build's game folder (VYSADEK_DATA_FROM)
# instead of being built: the data is the same on every system, and a cross
# build could not run its own data tool. data/ and levely/ are copied whole,
# except what a run of the game leaves there (the write test, temporary
# files). Expects VYSADEK_GAME_DIR to be set.

if(NOT VYSADEK_DATA_FROM)
  message(FATAL_ERROR "Without the data tool (VYSADEK_DATA_TOOL=OFF) the data comes from a native "
          "build: set -DVYSADEK_DATA_FROM=/path/to/native/build/game")
endif()
get_filename_component(VYSADEK_DATA_FROM "${VYSADEK_DATA_FROM}" ABSOLUTE)
foreach(sub data levely)
  if(NOT IS_DIRECTORY "${VYSADEK_DATA_FROM}/${sub}")
    message(FATAL_ERROR "${VYSADEK_DATA_FROM}/${sub} is missing: build the native game data first "
            "(cmake --build build --target game_data)")
  endif()
endforeach()

# The progress file as delivered, named by the catalogue.
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/catalogue.txt _vysadek_progress REGEX "^progress ")
if(NOT _vysadek_progress MATCHES "^progress ([^ ]+) ([0-9]+)$")
  message(FATAL_ERROR "assets/catalogue.txt names no progress file")
endif()
add_custom_target(game_data ALL
  COMMAND ${CMAKE_COMMAND} -DFROM=${VYSADEK_DATA_FROM} -DTO=${VYSADEK_GAME_DIR}
          -DPROGRESS_FILE=${CMAKE_MATCH_1} -DPROGRESS_VALUE=${CMAKE_MATCH_2}
          -P ${CMAKE_CURRENT_LIST_DIR}/CopyData.cmake
  COMMENT "Copying the game data from ${VYSADEK_DATA_FROM}"
  VERBATIM)
