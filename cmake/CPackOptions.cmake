# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE).

if(CPACK_GENERATOR STREQUAL "DEB")
    # The plain installation at its prefix (/usr), with the system's catalog
    # at its absolute place in /etc, staged under DESTDIR.
    set(CPACK_SET_DESTDIR ON)
    set(CPACK_INSTALL_PREFIX "${CPACK_TRADELOOM_INSTALL_PREFIX}")
    set(CPACK_PACKAGING_INSTALL_PREFIX "${CPACK_TRADELOOM_INSTALL_PREFIX}")
elseif(CPACK_GENERATOR STREQUAL "TGZ")
    # The portable folder: the executable and items.ini, nothing else.
    # One archive with a top folder named after it; of the project's install
    # rules only those of the "portable" component are run.
    set(CPACK_SET_DESTDIR OFF)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
    set(CPACK_PACKAGING_INSTALL_PREFIX "")
    string(REPLACE ";ALL;" ";portable;" CPACK_INSTALL_CMAKE_PROJECTS "${CPACK_INSTALL_CMAKE_PROJECTS}")
endif()
