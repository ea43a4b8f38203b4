# The web page as an app a phone or a desktop browser installs and starts
# without a connection (included by cmake/Web.cmake): the web app manifest
# (dist/web/manifest.webmanifest), its icons, drawn at build time from the
# game's own icon (assets/icon/vysadek.svg, the paratrooper's head from the
# soldier's picture) by the native data tool at 192 and 512 pixels, and the
# service worker (dist/web/sw.js), written last over the finished folder
# with every file's hash (cmake/WebOffline.cmake). The test page gets the
# manifest and the icons (links) but no service worker.

if(NOT VYSADEK_NATIVE_DATA_TOOL AND VYSADEK_DATA_FROM)
  get_filename_component(_vysadek_native_build "${VYSADEK_DATA_FROM}" DIRECTORY)
  set(VYSADEK_NATIVE_DATA_TOOL "${_vysadek_native_build}/tools/vysadek-data")
endif()
set(VYSADEK_NATIVE_DATA_TOOL "${VYSADEK_NATIVE_DATA_TOOL}" CACHE FILEPATH
    "The native build's data tool, to draw the icons")
if(TARGET vysadek-data)
  set(_vysadek_app_icon_tool vysadek-data)
elseif(EXISTS "${VYSADEK_NATIVE_DATA_TOOL}")
  set(_vysadek_app_icon_tool "${VYSADEK_NATIVE_DATA_TOOL}")
else()
  message(FATAL_ERROR "The page's icons need the native data tool: set -DVYSADEK_NATIVE_DATA_TOOL=/path/to/vysadek-data")
endif()

set(_vysadek_app_files)
foreach(size 192 512)
  set(out ${VYSADEK_WEB_DIR}/icon-${size}.png)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_DIR}
    COMMAND ${_vysadek_app_icon_tool} icon --svg ${CMAKE_SOURCE_DIR}/assets/icon/vysadek.svg
            --png ${out} --size ${size}
    DEPENDS ${CMAKE_SOURCE_DIR}/assets/icon/vysadek.svg
    COMMENT "Drawing the page's ${size} px icon"
    VERBATIM)
  list(APPEND _vysadek_app_files ${out})
endforeach()
add_custom_command(OUTPUT ${VYSADEK_WEB_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/dist/web/manifest.webmanifest ${VYSADEK_WEB_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/dist/web/manifest.webmanifest
  VERBATIM)
list(APPEND _vysadek_app_files ${VYSADEK_WEB_DIR}/manifest.webmanifest)

# The test page's links to them.
set(_vysadek_app_links)
foreach(name icon-192.png icon-512.png manifest.webmanifest)
  add_custom_command(OUTPUT ${VYSADEK_WEB_TEST_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VYSADEK_WEB_TEST_DIR}
    COMMAND ${CMAKE_COMMAND} -E create_symlink ../web/${name} ${VYSADEK_WEB_TEST_DIR}/${name}
    VERBATIM)
  list(APPEND _vysadek_app_links ${VYSADEK_WEB_TEST_DIR}/${name})
endforeach()

# The service worker, over the finished folder: after the program and the
# page, and again whenever either or the app's files change.
add_custom_command(OUTPUT ${VYSADEK_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DDIR=${VYSADEK_WEB_DIR} -DIN=${CMAKE_SOURCE_DIR}/dist/web/sw.js
          -P ${CMAKE_SOURCE_DIR}/cmake/WebOffline.cmake
  DEPENDS $<TARGET_FILE:vysadek> ${VYSADEK_WEB_DIR}/index.html ${VYSADEK_WEB_DIR}/page.js
          ${VYSADEK_WEB_DIR}/page.css ${VYSADEK_DATA_FROM}/page-texts.js ${_vysadek_app_files}
          ${CMAKE_SOURCE_DIR}/dist/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/WebOffline.cmake
  COMMENT "The page's service worker"
  VERBATIM)
add_custom_target(web_app ALL DEPENDS ${VYSADEK_WEB_DIR}/sw.js ${_vysadek_app_links})
add_dependencies(web_app vysadek web_page)
