# The web edition: the game as a page, built by Emscripten. The folder
# ${CMAKE_BINARY_DIR}/web is served as it is: the page (index.html, page.js,
# page.css), the program (vysadek.js and vysadek.wasm) and the game data
# packed into vysadek.data, which the page loads before the game starts. Expects VYSADEK_GAME_DIR to
# be set (the data copied there from a native build, see DataFrom.cmake).

set(VYSADEK_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set_target_properties(vysadek PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VYSADEK_WEB_DIR} SUFFIX .js)

# The data goes in at the root of the browser's file system, as a game folder
# beside the program (SDL names "/" the program's folder there). The page
# keeps the progress in the browser's own storage (--progress), so the
# packed progress file is never written.
add_dependencies(vysadek game_data)

# The fonts go in cut down to the letters a page can draw (Latin with every
# Czech letter, Greek and Cyrillic for key names, dashes, quotes, arrows),
# with their hinting and layout tables, so each letter is drawn as from the
# whole font: 1 MB less to download. fonttools' pyftsubset does it
# (Debian: fonttools). Both licences allow it; they go along.
find_program(VYSADEK_PYFTSUBSET pyftsubset REQUIRED)
set(VYSADEK_WEB_FONTS ${CMAKE_BINARY_DIR}/web-fonts)
set(_vysadek_web_fonts)
foreach(font DejaVuSans Roboto-Black)
  set(out ${VYSADEK_WEB_FONTS}/${font}.ttf)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_FONTS}
    COMMAND ${VYSADEK_PYFTSUBSET} ${VYSADEK_DATA_FROM}/data/fonts/${font}.ttf
            --output-file=${out} --layout-features=* --glyph-names --notdef-outline
            --name-IDs=* --name-languages=* --hinting --drop-tables+=FFTM
            --unicodes=U+0020-007E,U+00A0-017F,U+0370-03FF,U+0400-04FF,U+2010-2027,U+2030-203A,U+20AC,U+2190-2195,U+2212
    DEPENDS ${VYSADEK_DATA_FROM}/data/fonts/${font}.ttf
    COMMENT "The web edition's font ${font}, cut down"
    VERBATIM)
  list(APPEND _vysadek_web_fonts ${out})
endforeach()
foreach(licence LICENSE-DejaVu.txt LICENSE-Roboto.txt)
  add_custom_command(OUTPUT ${VYSADEK_WEB_FONTS}/${licence}
    COMMAND ${CMAKE_COMMAND} -E copy ${VYSADEK_DATA_FROM}/data/fonts/${licence} ${VYSADEK_WEB_FONTS}/${licence}
    DEPENDS ${VYSADEK_DATA_FROM}/data/fonts/${licence}
    VERBATIM)
  list(APPEND _vysadek_web_fonts ${VYSADEK_WEB_FONTS}/${licence})
endforeach()
add_custom_target(web_fonts DEPENDS ${_vysadek_web_fonts})
add_dependencies(vysadek web_fonts)
# The packed data is made when the program is linked: a new font links anew.
set_property(TARGET vysadek APPEND PROPERTY LINK_DEPENDS ${_vysadek_web_fonts})

# The licences go with the page, in licences/: the game's, the fonts' (also
# packed beside them) and those of the libraries linked into it (their
# folder holds them, see scripts/deps/build-libraries.sh).
file(GLOB _vysadek_web_licences ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/COPYING
     "${VYSADEK_DATA_FROM}/data/fonts/LICENSE-*.txt")
foreach(_vysadek_prefix IN LISTS CMAKE_PREFIX_PATH)
  file(GLOB _vysadek_found "${_vysadek_prefix}/licences/*.txt")
  list(APPEND _vysadek_web_licences ${_vysadek_found})
endforeach()
foreach(f IN LISTS _vysadek_web_licences)
  get_filename_component(_vysadek_name "${f}" NAME_WE)
  configure_file(${f} ${VYSADEK_WEB_DIR}/licences/${_vysadek_name}.txt COPYONLY)
endforeach()

target_link_options(vysadek PRIVATE
  "SHELL:--preload-file ${VYSADEK_GAME_DIR}/data@/data"
  "SHELL:--preload-file ${VYSADEK_GAME_DIR}/levely@/levely"
  "SHELL:--preload-file ${VYSADEK_WEB_FONTS}@/data/fonts"
  "SHELL:--exclude-file *.tmp"
  "SHELL:--exclude-file ${VYSADEK_GAME_DIR}/data/fonts/*"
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
  -sMIN_WEBGL_VERSION=1
  # SDL's renderer draws one texture and needs no WebGL extension; enabling
  # every one the browser has took some 50 ms before the first frame.
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0)

# The page players get (in ${VYSADEK_WEB_DIR}, hosted as it is) and the test
# page (in ${VYSADEK_WEB_TEST_DIR}, never hosted): the same page, whose script
# has in the test page's copy its part for the tests added (the runner's
# options and the replays' input scripts from the address,
# dist/web/test-page.js). The test page's folder takes the program and the
# data from the hosted one (links). Both take the page's words in every
# language (page-texts.js, which the data tool writes from po/*.po beside
# the game data).
set(VYSADEK_WEB_TEST_DIR ${CMAKE_BINARY_DIR}/web-test)
set(_vysadek_page ${CMAKE_SOURCE_DIR}/dist/web)
set(_vysadek_compose ${CMAKE_SOURCE_DIR}/cmake/WebPage.cmake)
add_custom_command(
  OUTPUT ${VYSADEK_WEB_DIR}/index.html ${VYSADEK_WEB_DIR}/page.css ${VYSADEK_WEB_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${_vysadek_page}/index.html ${_vysadek_page}/page.css
          ${VYSADEK_DATA_FROM}/page-texts.js ${VYSADEK_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -DIN=${_vysadek_page}/page.js -DOUT=${VYSADEK_WEB_DIR}/page.js -P ${_vysadek_compose}
  DEPENDS ${_vysadek_page}/index.html ${_vysadek_page}/page.css ${_vysadek_page}/page.js ${_vysadek_compose}
          ${VYSADEK_DATA_FROM}/page-texts.js
  COMMENT "The page"
  VERBATIM)
add_custom_command(
  OUTPUT ${VYSADEK_WEB_TEST_DIR}/index.html ${VYSADEK_WEB_TEST_DIR}/page.css ${VYSADEK_WEB_TEST_DIR}/page.js
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_TEST_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${_vysadek_page}/index.html ${_vysadek_page}/page.css
          ${VYSADEK_DATA_FROM}/page-texts.js ${VYSADEK_WEB_TEST_DIR}
  COMMAND ${CMAKE_COMMAND} -DIN=${_vysadek_page}/page.js -DPART=${_vysadek_page}/test-page.js
          -DOUT=${VYSADEK_WEB_TEST_DIR}/page.js -P ${_vysadek_compose}
  COMMAND ${CMAKE_COMMAND} -E create_symlink ../web/vysadek.js ${VYSADEK_WEB_TEST_DIR}/vysadek.js
  COMMAND ${CMAKE_COMMAND} -E create_symlink ../web/vysadek.wasm ${VYSADEK_WEB_TEST_DIR}/vysadek.wasm
  COMMAND ${CMAKE_COMMAND} -E create_symlink ../web/vysadek.data ${VYSADEK_WEB_TEST_DIR}/vysadek.data
  DEPENDS ${_vysadek_page}/index.html ${_vysadek_page}/page.css ${_vysadek_page}/page.js
          ${_vysadek_page}/test-page.js ${_vysadek_compose} ${VYSADEK_DATA_FROM}/page-texts.js
  COMMENT "The test page"
  VERBATIM)
add_custom_target(web_page ALL DEPENDS
  ${VYSADEK_WEB_DIR}/index.html ${VYSADEK_WEB_DIR}/page.css ${VYSADEK_WEB_DIR}/page.js
  ${VYSADEK_WEB_TEST_DIR}/index.html ${VYSADEK_WEB_TEST_DIR}/page.css ${VYSADEK_WEB_TEST_DIR}/page.js)

include(${CMAKE_CURRENT_LIST_DIR}/WebApp.cmake)
