# CPack: `cpack -G DEB` makes the Debian package, `cpack -G TGZ` a tarball of
# the installed tree (games/vysadek runs where it is unpacked). Both hold the
# install of cmake/Install.cmake, stripped; the package takes the "debian"
# component in place of the font copies and the licence texts (see
# cmake/PackageGenerator.cmake).

set(CPACK_PACKAGE_NAME vysadek)
set(CPACK_PACKAGE_VENDOR "The Výsadek developers")
set(CPACK_PACKAGE_CONTACT "${VYSADEK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paratrooper action game in six missions")
set(CPACK_PACKAGE_DESCRIPTION
"A soldier walks, jumps and shoots his way through six missions: jungle
flip screens, an alien settlement, caves, a stretch of hairy biters, a lift
ride up a shaft of fire-throwing devils and a snowfield, to a rescue by
helicopter.

It plays with the mouse and keyboard or with a game pad, full screen or in
a window, and keeps the highest mission reached.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR TGZ)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "${CMAKE_BINARY_DIR}/")

# Debian: the games section and layout (binary in /usr/games, data in
# /usr/share/games/vysadek); the libraries dpkg-shlibdeps finds the program
# linked with, and the font packages the links in data/fonts/ point into.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VYSADEK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-roboto-unhinted")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageGenerator.cmake)

include(CPack)
