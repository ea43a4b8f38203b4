# `cmake --install`: the program, the game data (data/ and levely/), the
# desktop file, the icon in the hicolor theme (48 px PNG and scalable SVG),
# the AppStream metainfo, the manual page and the licence texts. Expects
# VYSADEK_GAME_DIR, VYSADEK_APP_ID, VYSADEK_INSTALL_BINDIR and
# VYSADEK_INSTALL_DATADIR to be set.
#
# Components: "game" is everything of ours; "fonts" the copies of the fonts
# and their licence texts, "licences" the licences as plain texts (both in a
# plain install and the tarball); "debian" (only when asked for, by the
# Debian package) links to the fonts of Debian's font packages, which the
# package depends on, instead of copies, and the package's changelog.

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

find_program(VYSADEK_GZIP gzip)
set(VYSADEK_RELEASE_DATE 2026-12-15)  # of the version in project()
set(VYSADEK_MAINTAINER "The Výsadek developers <maintainers@users.noreply.c-seed-967e82d3.example>" CACHE STRING
    "Who answers for the packages (the Debian package's Maintainer and changelog)")

# The release date as seconds since 1970 (help2man's SOURCE_DATE_EPOCH, so
# the manual page is the same whenever it is built) and as the changelog's
# RFC 2822 date, weekday included.
string(REGEX MATCH "^([0-9]+)-0?([0-9]+)-0?([0-9]+)$" _ ${VYSADEK_RELEASE_DATE})
set(_year ${CMAKE_MATCH_1})
set(_y ${CMAKE_MATCH_1})
set(_m ${CMAKE_MATCH_2})
set(_d ${CMAKE_MATCH_3})
if(_m LESS_EQUAL 2)
  math(EXPR _y "${_y} - 1")
  math(EXPR _mp "${_m} + 9")
else()
  math(EXPR _mp "${_m} - 3")
endif()
math(EXPR _era "${_y} / 400")
math(EXPR _yoe "${_y} - ${_era} * 400")
math(EXPR _doy "(153 * ${_mp} + 2) / 5 + ${_d} - 1")
math(EXPR _days "${_era} * 146097 + ${_yoe} * 365 + ${_yoe} / 4 - ${_yoe} / 100 + ${_doy} - 719468")
math(EXPR VYSADEK_RELEASE_EPOCH "${_days} * 86400")
math(EXPR _weekday "(${_days} + 4) % 7")  # 1 January 1970 was a Thursday
set(_vysadek_weekdays Sun Mon Tue Wed Thu Fri Sat)
set(_vysadek_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _vysadek_weekdays ${_weekday} _wd)
math(EXPR _mi "${_m} - 1")
list(GET _vysadek_months ${_mi} _mn)
math(EXPR _dd "${_d}")
set(VYSADEK_RELEASE_RFC2822 "${_wd}, ${_dd} ${_mn} ${_year} 00:00:00 +0000")

configure_file(${CMAKE_SOURCE_DIR}/dist/vysadek.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/dist/vysadek.desktop.in
               ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.desktop @ONLY)

# ---- the manual page, vysadek(6): help2man reads the built program's --help
# and --version, so the page says what the program says; dist/vysadek.h2m.in
# adds the name, the description and the files.
if(UNIX AND NOT APPLE)
  set(_vysadek_man_default ON)
else()
  set(_vysadek_man_default OFF)
endif()
option(VYSADEK_MAN_PAGE "Make the manual page vysadek(6) from --help (needs help2man)"
       ${_vysadek_man_default})
if(VYSADEK_MAN_PAGE)
  find_program(VYSADEK_HELP2MAN help2man)
  if(NOT VYSADEK_HELP2MAN OR NOT VYSADEK_GZIP)
    message(FATAL_ERROR "The manual page needs help2man and gzip (Debian/Ubuntu: help2man); "
            "or set -DVYSADEK_MAN_PAGE=OFF")
  endif()
  # The page names the data folder as the Debian package has it (prefix
  # /usr), and relative to the program, which holds for any prefix.
  set(VYSADEK_MAN_DATADIR /usr/${VYSADEK_INSTALL_DATADIR})
  file(RELATIVE_PATH VYSADEK_DATA_DIR_RELATIVE /usr/${VYSADEK_INSTALL_BINDIR} ${VYSADEK_MAN_DATADIR})
  configure_file(${CMAKE_SOURCE_DIR}/dist/vysadek.h2m.in ${CMAKE_BINARY_DIR}/dist/vysadek.h2m @ONLY)
  set(_vysadek_man ${CMAKE_BINARY_DIR}/dist/vysadek.6)
  add_custom_command(OUTPUT ${_vysadek_man}.gz
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${VYSADEK_RELEASE_EPOCH} ${VYSADEK_SANITIZER_ENV}
            ${VYSADEK_HELP2MAN} --section=6 --no-info
            --include=${CMAKE_BINARY_DIR}/dist/vysadek.h2m --output=${_vysadek_man} $<TARGET_FILE:vysadek>
    # Debian asks for the best compression, without a time stamp or name.
    COMMAND ${VYSADEK_GZIP} -9nf ${_vysadek_man}
    DEPENDS vysadek ${CMAKE_BINARY_DIR}/dist/vysadek.h2m
    COMMENT "Writing the manual page vysadek(6) from --help"
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${_vysadek_man}.gz)
  install(FILES ${_vysadek_man}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
endif()

# ---- what every install holds
install(TARGETS vysadek RUNTIME DESTINATION ${VYSADEK_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${VYSADEK_GAME_DIR}/data ${VYSADEK_GAME_DIR}/levely
        DESTINATION ${VYSADEK_INSTALL_DATADIR} COMPONENT game
        PATTERN "*.tmp" EXCLUDE
        PATTERN ".vysadek-write-test" EXCLUDE
        PATTERN "fonts" EXCLUDE)
install(FILES ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${_vysadek_icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME ${VYSADEK_APP_ID}.png COMPONENT game)
install(FILES ${VYSADEK_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VYSADEK_APP_ID}.svg COMPONENT game)
install(FILES ${CMAKE_BINARY_DIR}/dist/${VYSADEK_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
# The machine-readable copyright file (Debian's format) names every part's
# licence; README goes along.
install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT game)

# ---- a plain install and the tarball: copies of the fonts, the licences'
# texts (a Debian system has them in /usr/share/common-licenses and the font
# packages' folders)
install(DIRECTORY ${VYSADEK_GAME_DIR}/data/fonts DESTINATION ${VYSADEK_INSTALL_DATADIR}/data
        COMPONENT fonts)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/COPYING
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licences)

# ---- the Debian package: the fonts as links into fonts-roboto-unhinted and
# fonts-dejavu-core (relative, as Debian's policy asks of a link within /usr;
# the package's prefix is /usr), and the changelog Debian's tools read.
set(VYSADEK_DEB_FONT_HEAVY /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Black.ttf
    CACHE STRING "Roboto-Black.ttf of Debian's fonts-roboto-unhinted")
set(VYSADEK_DEB_FONT_PLAIN /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    CACHE STRING "DejaVuSans.ttf of Debian's fonts-dejavu-core")
set(_vysadek_deb_fonts /usr/${VYSADEK_INSTALL_DATADIR}/data/fonts)
file(RELATIVE_PATH _heavy ${_vysadek_deb_fonts} ${VYSADEK_DEB_FONT_HEAVY})
file(RELATIVE_PATH _plain ${_vysadek_deb_fonts} ${VYSADEK_DEB_FONT_PLAIN})
install(CODE "
  set(_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VYSADEK_INSTALL_DATADIR}/data/fonts\")
  message(STATUS \"Linking the fonts: \${_dir}\")
  file(MAKE_DIRECTORY \"\${_dir}\")
  file(CREATE_LINK \"${_heavy}\" \"\${_dir}/Roboto-Black.ttf\" SYMBOLIC)
  file(CREATE_LINK \"${_plain}\" \"\${_dir}/DejaVuSans.ttf\" SYMBOLIC)
  " COMPONENT debian EXCLUDE_FROM_ALL)
if(VYSADEK_GZIP)
  configure_file(${CMAKE_SOURCE_DIR}/dist/changelog.in ${CMAKE_BINARY_DIR}/dist/changelog @ONLY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/dist/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/dist/changelog ${CMAKE_BINARY_DIR}/dist/changelog.tmp
    COMMAND ${VYSADEK_GZIP} -9nf ${CMAKE_BINARY_DIR}/dist/changelog.tmp
    COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/dist/changelog.tmp.gz ${CMAKE_BINARY_DIR}/dist/changelog.gz
    DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog
    COMMENT "Packing the Debian changelog"
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/dist/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/dist/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
