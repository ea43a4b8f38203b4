# The web edition: the game as a page, built by Emscripten. The folder
# ${CMAKE_BINARY_DIR}/web is served as it is: index.html, the program
# (vysadek.js and vysadek.wasm) and the game data packed into vysadek.data,
# which the page loads before the game starts. Expects VYSADEK_GAME_DIR to
# be set (the data copied there from a native build, see DataFrom.cmake).

set(VYSADEK_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set_target_properties(vysadek PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYSADEK_WEB_DIR} SUFFIX .js)

# The data goes in at the root of the browser's file system, as a game folder
# beside the program (SDL names "/" the program's folder there). The page
# keeps the progress in the browser's own storage (--progress), so the
# packed progress file is never written.
add_dependencies(vysadek game_data)
target_link_options(vysadek PRIVATE
  "SHELL:--preload-file ${VYSADEK_GAME_DIR}/data@/data"
  "SHELL:--preload-file ${VYSADEK_GAME_DIR}/levely@/levely"
  "SHELL:--exclude-file *.tmp"
  # The levels' pictures and sounds, unpacked, need more than the first
  # 16 MB.
  -sALLOW_MEMORY_GROWTH=1
  # The page reads what a run wrote (traces, screenshots) and keeps the
  # progress in IndexedDB.
  -sFORCE_FILESYSTEM=1 -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency']"
  # main() returning, or the end of the loop, ends the program: the page
  # hears of it (Module.onExit).
  -sEXIT_RUNTIME=1
  # SDL's audio calls Emscripten's JavaScript functions that are linked in
  # only when named (Emscripten's own SDL port would name them); the names
  # begin with $, which a build tool's command line would mangle.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/dist/web/library-functions.txt"
  # The page checks for WebAssembly and WebGL itself and says what is missing.
  -sMIN_WEBGL_VERSION=1)

add_custom_command(OUTPUT ${VYSADEK_WEB_DIR}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/web/index.html ${VYSADEK_WEB_DIR}/index.html
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/web/index.html
  COMMENT "The page"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS ${VYSADEK_WEB_DIR}/index.html)
