# The Windows program: a window program (no console of its own), with the
# game's icon, its version and a manifest in its resources; the SDL DLLs
# beside it in the game folder; and `cmake --install` laying out the folder
# that goes into the zip (the program, the DLLs, data/, levely/, the
# licences and a read-me). Expects VYSADEK_GAME_DIR to be set.

set(_vysadek_win ${CMAKE_BINARY_DIR}/windows)

# The icon is drawn from the SVG by the native data tool, at the sizes the
# Explorer and the task bar ask for.
if(NOT VYSADEK_NATIVE_DATA_TOOL AND VYSADEK_DATA_FROM)
  get_filename_component(_vysadek_native_build "${VYSADEK_DATA_FROM}" DIRECTORY)
  set(VYSADEK_NATIVE_DATA_TOOL "${_vysadek_native_build}/tools/vysadek-data")
endif()
set(VYSADEK_NATIVE_DATA_TOOL "${VYSADEK_NATIVE_DATA_TOOL}" CACHE FILEPATH
    "The native build's data tool, to draw the program's icon")
if(TARGET vysadek-data)
  set(_vysadek_icon_tool vysadek-data)
elseif(EXISTS "${VYSADEK_NATIVE_DATA_TOOL}")
  set(_vysadek_icon_tool "${VYSADEK_NATIVE_DATA_TOOL}")
else()
  message(FATAL_ERROR "The icon needs the native data tool: set -DVYSADEK_NATIVE_DATA_TOOL=/path/to/vysadek-data")
endif()
add_custom_command(OUTPUT ${_vysadek_win}/vysadek.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_vysadek_win}
  COMMAND ${_vysadek_icon_tool} icon --svg ${CMAKE_SOURCE_DIR}/assets/icon/vysadek.svg
          --ico ${_vysadek_win}/vysadek.ico --sizes 16,20,24,32,40,48,64,256
  DEPENDS ${CMAKE_SOURCE_DIR}/assets/icon/vysadek.svg
  COMMENT "Drawing the program's icon"
  VERBATIM)
add_custom_target(game_icon_windows DEPENDS ${_vysadek_win}/vysadek.ico)
add_dependencies(vysadek game_icon_windows)

# Version numbers for VERSIONINFO: four numbers, separated by commas.
set(VYSADEK_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(VYSADEK_VERSION_DOTS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vysadek.manifest.in ${_vysadek_win}/vysadek.manifest @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/README.txt.in ${_vysadek_win}/README.txt @ONLY
               NEWLINE_STYLE CRLF)
set(VYSADEK_ICO ${_vysadek_win}/vysadek.ico)
set(VYSADEK_MANIFEST ${_vysadek_win}/vysadek.manifest)
set_source_files_properties(${_vysadek_win}/vysadek.rc PROPERTIES
  OBJECT_DEPENDS "${VYSADEK_ICO};${VYSADEK_MANIFEST}")
configure_file(${CMAKE_SOURCE_DIR}/dist/windows/vysadek.rc.in ${_vysadek_win}/vysadek.rc @ONLY)
target_sources(vysadek PRIVATE ${_vysadek_win}/vysadek.rc)

# A window program (the runtimes are linked in statically, see the top
# CMakeLists.txt).
target_link_options(vysadek PRIVATE -mwindows)
set_target_properties(vysadek PROPERTIES OUTPUT_NAME vysadek SUFFIX .exe)

# SDL's DLLs beside the program, so the game folder runs as it is.
add_custom_target(game_dlls ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:vysadek> $<TARGET_FILE_DIR:vysadek>
  COMMAND_EXPAND_LISTS
  COMMENT "Copying SDL's DLLs into the game directory")
add_dependencies(game_dlls vysadek)

# ---- the folder of the zip: cmake --install build-windows --prefix DIR
install(TARGETS vysadek RUNTIME DESTINATION .)
install(FILES $<TARGET_RUNTIME_DLLS:vysadek> DESTINATION .)
install(DIRECTORY ${VYSADEK_GAME_DIR}/data ${VYSADEK_GAME_DIR}/levely DESTINATION .
        PATTERN "*.tmp" EXCLUDE
        PATTERN ".vysadek-write-test" EXCLUDE)
install(FILES ${_vysadek_win}/README.txt DESTINATION .)
# The licence texts with Windows line ends, named so that a double click
# opens them: the game's own and those of the libraries in the DLLs.
set(_vysadek_licences ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/COPYING)
if(VYSADEK_WINDOWS_DEPS)
  file(GLOB _vysadek_dep_licences "${VYSADEK_WINDOWS_DEPS}/licences/*.txt")
  list(APPEND _vysadek_licences ${_vysadek_dep_licences})
endif()
foreach(f IN LISTS _vysadek_licences)
  get_filename_component(_vysadek_name "${f}" NAME_WE)
  file(READ "${f}" _vysadek_text)
  string(REPLACE "\r\n" "\n" _vysadek_text "${_vysadek_text}")
  string(REPLACE "\n" "\r\n" _vysadek_text "${_vysadek_text}")
  file(WRITE ${_vysadek_win}/licences/${_vysadek_name}.txt.new "${_vysadek_text}")
  file(COPY_FILE ${_vysadek_win}/licences/${_vysadek_name}.txt.new ${_vysadek_win}/licences/${_vysadek_name}.txt
       ONLY_IF_DIFFERENT)
  file(REMOVE ${_vysadek_win}/licences/${_vysadek_name}.txt.new)
  install(FILES ${_vysadek_win}/licences/${_vysadek_name}.txt DESTINATION licences)
endforeach()
