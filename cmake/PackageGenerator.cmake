# Read by cpack for each generator. The Debian package is made of the
# "game" component and the "debian" one (links into Debian's font packages,
# the changelog), as one package; every other generator takes the plain
# install, with copies of the fonts and the licence texts. The package's
# prefix is /usr (the font links count on it); the tarball holds the tree
# below the prefix, games/vysadek at its top.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL game debian)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
