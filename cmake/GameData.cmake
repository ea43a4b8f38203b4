# The game directory's data: everything under data/ and levely/ is built by
# the data tool from assets/; the fonts and their licence texts are copied in.
# Expects VYSADEK_GAME_DIR and VYSADEK_REVIEW_DIR to be set.

option(VYSADEK_STRICT_DATA "Fail the data build on a missing source instead of using placeholders" ON)

# ---- fonts: the heavy sans (titles, HUD) and the plain sans (text)
file(TO_CMAKE_PATH "$ENV{SystemRoot}/Fonts" _vysadek_windows_fonts)
find_file(VYSADEK_FONT_HEAVY Roboto-Black.ttf
  HINTS /usr/share/fonts/truetype/roboto/unhinted/RobotoTTF
        /usr/share/fonts/truetype/roboto/unhinted
        /usr/share/fonts/truetype/roboto/hinted
        /usr/share/fonts/truetype/roboto
        /usr/share/fonts/roboto
        /usr/share/fonts/TTF
        /usr/local/share/fonts
        /mingw64/share/fonts/TTF /ucrt64/share/fonts/TTF /clang64/share/fonts/TTF
        ${_vysadek_windows_fonts}
  DOC "Roboto-Black.ttf (the game's heavy sans)")
find_file(VYSADEK_FONT_PLAIN DejaVuSans.ttf
  HINTS /usr/share/fonts/truetype/dejavu
        /usr/share/fonts/dejavu
        /usr/share/fonts/TTF
        /usr/local/share/fonts
        /mingw64/share/fonts/TTF /ucrt64/share/fonts/TTF /clang64/share/fonts/TTF
        ${_vysadek_windows_fonts}
  DOC "DejaVuSans.ttf (the game's plain sans)")
foreach(font VYSADEK_FONT_HEAVY VYSADEK_FONT_PLAIN)
  if(NOT ${font})
    message(FATAL_ERROR "${font}: font file not found; install it (Debian/Ubuntu: "
            "fonts-roboto-unhinted, fonts-dejavu-core; MSYS2: mingw-w64-ucrt-x86_64-ttf-dejavu "
            "and Roboto from fonts.google.com) or set -D${font}=/path/to/the.ttf")
  endif()
endforeach()

# Licence texts: the distribution's copyright files when present, otherwise a
# short note naming the licence.
find_file(VYSADEK_FONT_HEAVY_LICENSE copyright
  HINTS /usr/share/doc/fonts-roboto-unhinted /usr/share/doc/fonts-roboto
  NO_DEFAULT_PATH DOC "Licence text of the heavy sans")
find_file(VYSADEK_FONT_PLAIN_LICENSE copyright
  HINTS /usr/share/doc/fonts-dejavu-core /usr/share/doc/fonts-dejavu
  NO_DEFAULT_PATH DOC "Licence text of the plain sans")
set(_vysadek_licence_dir ${CMAKE_CURRENT_BINARY_DIR}/font-licences)
if(NOT VYSADEK_FONT_HEAVY_LICENSE)
  file(WRITE ${_vysadek_licence_dir}/LICENSE-Roboto.txt
"Roboto (Roboto-Black.ttf), designed by Christian Robertson, Copyright 2011 Google Inc.
Licensed under the Apache License, Version 2.0:
https://www.apache.org/licenses/LICENSE-2.0
")
  set(_vysadek_heavy_licence ${_vysadek_licence_dir}/LICENSE-Roboto.txt)
else()
  set(_vysadek_heavy_licence ${VYSADEK_FONT_HEAVY_LICENSE})
endif()
if(NOT VYSADEK_FONT_PLAIN_LICENSE)
  file(WRITE ${_vysadek_licence_dir}/LICENSE-DejaVu.txt
"DejaVu Sans (DejaVuSans.ttf). Fonts are (c) Bitstream (see below). DejaVu
changes are in public domain. Glyphs imported from Arev fonts are (c) Tavmjong
Bah. Distributed under the Bitstream Vera Fonts licence (with the Arev Fonts
licence for the Arev glyphs): https://dejavu-fonts.github.io/License.html
")
  set(_vysadek_plain_licence ${_vysadek_licence_dir}/LICENSE-DejaVu.txt)
else()
  set(_vysadek_plain_licence ${VYSADEK_FONT_PLAIN_LICENSE})
endif()

set(_vysadek_fonts_dir ${VYSADEK_GAME_DIR}/data/fonts)
set(_vysadek_font_outputs)
foreach(pair "${VYSADEK_FONT_HEAVY}|Roboto-Black.ttf"
             "${VYSADEK_FONT_PLAIN}|DejaVuSans.ttf"
             "${_vysadek_heavy_licence}|LICENSE-Roboto.txt"
             "${_vysadek_plain_licence}|LICENSE-DejaVu.txt")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 _src)
  list(GET pair 1 _name)
  add_custom_command(OUTPUT ${_vysadek_fonts_dir}/${_name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_vysadek_fonts_dir}
    COMMAND ${CMAKE_COMMAND} -E copy ${_src} ${_vysadek_fonts_dir}/${_name}
    DEPENDS ${_src}
    COMMENT "Copying ${_name} into the game directory"
    VERBATIM)
  list(APPEND _vysadek_font_outputs ${_vysadek_fonts_dir}/${_name})
endforeach()
add_custom_target(game_fonts ALL DEPENDS ${_vysadek_font_outputs})

# ---- pictures, terrain maps, progress file, texts, sounds, music, review pictures.
# Runs on every build; the data tool itself skips what is up to date.
set(_vysadek_data_flags)
if(VYSADEK_STRICT_DATA)
  set(_vysadek_data_flags --strict)
endif()
set(_vysadek_data_tool vysadek-data)
if(VYSADEK_SANITIZER_ENV)
  # A sanitized data tool runs with the sanitizers' settings of the tests.
  set(_vysadek_data_tool ${CMAKE_COMMAND} -E env ${VYSADEK_SANITIZER_ENV} $<TARGET_FILE:vysadek-data>)
endif()
add_custom_target(game_data ALL
  COMMAND ${_vysadek_data_tool} build --assets ${CMAKE_SOURCE_DIR}/assets
          --out ${VYSADEK_GAME_DIR} --review ${VYSADEK_REVIEW_DIR}
          --po ${CMAKE_SOURCE_DIR}/po ${_vysadek_data_flags}
  COMMENT "Building the game data"
  VERBATIM)
add_dependencies(game_data vysadek-data game_fonts)
