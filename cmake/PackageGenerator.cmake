# Read by cpack for each generator. The Debian package is made of the
# "game" component and the "debian" one (links into Debian's font packages,
# the changelog), as one package; every other generator takes the plain
# install, with copies of the fonts and the licence texts.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL game debian)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
