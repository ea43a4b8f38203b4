# Builds the game data into the game directory on every build; the data tool
# itself skips what is up to date.
add_custom_target(game_data ALL
  COMMAND vysadek-data build --assets ${CMAKE_SOURCE_DIR}/assets
          --out ${VYSADEK_GAME_DIR} --review ${VYSADEK_REVIEW_DIR}
  COMMENT "Building the game data"
  VERBATIM)
add_dependencies(game_data vysadek-data)
