# Installation and packaging.
#
# The program folder holds the executable and the sample "items.ini" side by
# side, since the program reads "items.ini" from its own folder:
#   component "program": <prefix>/tradeloom-maker, <prefix>/items.ini
# The desktop integration goes where the menus look for it:
#   component "desktop": <desktop prefix>/bin/tradeloom-maker (a symbolic link
#   to the program), the menu entry, the icons in the hicolor theme and the
#   AppStream metainfo.
#
# By default the prefix is /opt/tradeloom-maker and the desktop prefix /usr, as
# in the Debian package. CPack builds that package (DEB) and a portable archive
# of the program folder alone (TGZ); cmake/CPackOptions.cmake tells the two
# apart.

set(TRADELOOM_PROGRAM_DIR "/opt/tradeloom-maker" CACHE PATH
    "The program folder of an installation: the executable and items.ini")
set(TRADELOOM_DESKTOP_PREFIX "/usr" CACHE PATH
    "Where the launcher (bin/), menu entry, icons and metainfo (share/) go")
option(TRADELOOM_REQUIRE_ICON_PNGS
    "Fail the configuration when the PNG icons cannot be rendered (rsvg-convert missing)" OFF)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "${TRADELOOM_PROGRAM_DIR}" CACHE PATH "Install path prefix" FORCE)
endif()

set(_tradeloom_app_id "org.example.tradeloom.maker")
set(_tradeloom_desktop_dir "${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop")
set(_tradeloom_icon_svg "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/tradeloom.svg")
set(_tradeloom_share "${TRADELOOM_DESKTOP_PREFIX}/share")

# --- The program folder ------------------------------------------------------

install(TARGETS tradeloom-maker RUNTIME DESTINATION . COMPONENT program)
install(FILES resources/items.ini DESTINATION . COMPONENT program)

# --- Desktop integration -----------------------------------------------------

# The launcher on the PATH: a symbolic link to the executable in the program
# folder. The program still finds items.ini there, as Qt takes its folder from
# the resolved executable (/proc/self/exe), not from the link.
install(CODE "
    set(_link \"\$ENV{DESTDIR}${TRADELOOM_DESKTOP_PREFIX}/bin/tradeloom-maker\")
    get_filename_component(_dir \"\${_link}\" DIRECTORY)
    file(MAKE_DIRECTORY \"\${_dir}\")
    message(STATUS \"Installing: \${_link} -> \${CMAKE_INSTALL_PREFIX}/tradeloom-maker\")
    file(CREATE_LINK \"\${CMAKE_INSTALL_PREFIX}/tradeloom-maker\" \"\${_link}\" SYMBOLIC)
" COMPONENT desktop)

install(FILES "${_tradeloom_desktop_dir}/${_tradeloom_app_id}.desktop"
        DESTINATION "${_tradeloom_share}/applications" COMPONENT desktop)
install(FILES "${_tradeloom_desktop_dir}/${_tradeloom_app_id}.metainfo.xml"
        DESTINATION "${_tradeloom_share}/metainfo" COMPONENT desktop)
install(FILES "${_tradeloom_icon_svg}"
        DESTINATION "${_tradeloom_share}/icons/hicolor/scalable/apps"
        RENAME tradeloom-maker.svg COMPONENT desktop)

# The PNG sizes of the icon, rendered from the SVG at build time.
set(TRADELOOM_ICON_SIZES 16 22 24 32 48 64 128 256)
find_program(TRADELOOM_RSVG_CONVERT rsvg-convert)
if(TRADELOOM_RSVG_CONVERT)
    set(_tradeloom_pngs)
    foreach(_size IN LISTS TRADELOOM_ICON_SIZES)
        set(_png "${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}x${_size}/tradeloom-maker.png")
        add_custom_command(OUTPUT "${_png}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/icons/${_size}x${_size}"
            COMMAND "${TRADELOOM_RSVG_CONVERT}" --width ${_size} --height ${_size}
                    --keep-aspect-ratio --format png --output "${_png}" "${_tradeloom_icon_svg}"
            DEPENDS "${_tradeloom_icon_svg}"
            COMMENT "Rendering the ${_size}x${_size} icon"
            VERBATIM)
        list(APPEND _tradeloom_pngs "${_png}")
        install(FILES "${_png}"
                DESTINATION "${_tradeloom_share}/icons/hicolor/${_size}x${_size}/apps"
                COMPONENT desktop)
    endforeach()
    add_custom_target(tradeloom-icons ALL DEPENDS ${_tradeloom_pngs})
elseif(TRADELOOM_REQUIRE_ICON_PNGS)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) is needed to render the PNG icons")
else()
    message(STATUS "rsvg-convert not found: only the scalable icon will be installed")
endif()

# --- CPack: the Debian package and the portable archive ----------------------

set(CPACK_PACKAGE_NAME "tradeloom-maker")
set(CPACK_PACKAGE_VENDOR "Tradeloom")
set(CPACK_PACKAGE_CONTACT "Tradeloom <tradeloom@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://tradeloom.example.org/")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multisell list editor for online game servers")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop tool for the administrators of an online role-playing game's server. "
    "It composes a multisell list, the exchange table of an in-game shop, from item "
    "IDs typed or picked from an item catalog, and saves it as the XML file the game "
    "server loads.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(_tradeloom_arch "x86_64")
else()
    set(_tradeloom_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_PACKAGE_FILE_NAME "tradeloom-maker-${PROJECT_VERSION}-linux-${_tradeloom_arch}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Read by cpack for each generator: the package gets both components, the
# archive only the program folder.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake")
set(CPACK_TRADELOOM_PROGRAM_DIR "${TRADELOOM_PROGRAM_DIR}")

set(CPACK_DEBIAN_PACKAGE_NAME "tradeloom-maker")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the executable links to are computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What it loads at run time that dpkg-shlibdeps cannot see: the faces of its
# layout (Liberation Sans, DejaVu Sans Mono). On Debian 12 Qt's plugins that it
# needs come with packages dpkg-shlibdeps already lists: the X11 platform
# plugin with libqt6gui6, the SVG icon engine and image format plugins with
# libqt6svg6 (the program links libQt6Svg itself); qt6-qpa-plugins only holds
# the VNC platform plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")

# items.ini is the administrator's to replace: as a conffile, an upgrade keeps
# an edited one (dpkg asks) and "apt-get remove" leaves it; "purge" deletes it.
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles"
     CONTENT "${TRADELOOM_PROGRAM_DIR}/items.ini\n" @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
