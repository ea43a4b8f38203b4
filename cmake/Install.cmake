# The desktop files and `cmake --install`: the program to bin/, the game data
# to share/vysadek/ (data/ and levely/), the .desktop file, the icon in the
# hicolor theme (48 px PNG and scalable SVG), the AppStream metainfo and the
# licence texts. Expects VYSADEK_GAME_DIR to be set.

set(VYSADEK_APP_ID cz.vysadek.Vysadek)
set(VYSADEK_ICON_SVG ${CMAKE_SOURCE_DIR}/assets/icon/vysadek.svg)

# The 48 px icon, drawn from the SVG at build time. The game directory keeps
# a copy for the window's icon.
set(_vysadek_icon_png ${VYSADEK_GAME_DIR}/data/vysadek.png)
add_custom_command(OUTPUT ${_vysadek_icon_png}
  COMMAND vysadek-data icon --svg ${VYSADEK_ICON_SVG} --png ${_vysadek_icon_png} --size 48
  DEPENDS vysadek-data ${VYSADEK_ICON_SVG}
  COMMENT "Drawing the 48 px icon"
  VERBATIM)
add_custom_target(game_icon ALL DEPENDS ${_vysadek_icon_png})
add_dependencies(game_data game_icon)  # ./play builds game_data: the window gets its icon

set(VYSADEK_RELEASE_DATE 2026-12-15)  # of the version in project()
configure_file(${CMAKE_SOURCE_DIR}/dist/vysadek.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/vysadek.desktop.in
               ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.desktop @ONLY)

install(TARGETS vysadek RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${VYSADEK_GAME_DIR}/data ${VYSADEK_GAME_DIR}/levely
        DESTINATION ${CMAKE_INSTALL_DATADIR}/vysadek
        PATTERN "*.tmp" EXCLUDE
        PATTERN ".vysadek-write-test" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_vysadek_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${VYSADEK_APP_ID}.png)
install(FILES ${VYSADEK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VYSADEK_APP_ID}.svg)
install(FILES ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/COPYING ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
