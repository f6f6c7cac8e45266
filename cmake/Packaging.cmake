# Installation, laid out by Debian's rules (prefix /usr); debian/ makes the
# package of it (dpkg-buildpackage), scripts/package the portable archive.
#   bin/tradeloom-maker                     the program
#   share/tradeloom-maker/items.ini         the sample catalog (the program
#                                           finds it from its own folder)
#   share/applications, share/metainfo, share/icons/hicolor: the menu entry
#   share/mime/packages/tradeloom-maker.xml the MIME type of shop files
#   share/man/man1/tradeloom-maker.1        the manual page
# The administrator's /etc/tradeloom-maker/items.ini is theirs: nothing
# installs it.

option(TRADELOOM_REQUIRE_ICON_PNGS
    "Fail the configuration when the PNG icons cannot be rendered (rsvg-convert missing)" OFF)

set(_tradeloom_name "tradeloom-maker")
set(_tradeloom_desktop_dir "${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop")
set(_tradeloom_icon_svg "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/tradeloom.svg")
set(_tradeloom_share "${CMAKE_INSTALL_DATAROOTDIR}")

# The version's one home is project(VERSION); the package's changelog must
# name a Debian version of it (1.2.1-1, a rebuild's 1.2.1-1+b1, ...) in its
# latest entry.
include("${CMAKE_CURRENT_LIST_DIR}/DebianVersion.cmake")
set(_tradeloom_changelog "${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog")
if(EXISTS "${_tradeloom_changelog}")
    # A new entry (dch --bin-nmu, a new revision) is checked again.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_tradeloom_changelog}")
    file(STRINGS "${_tradeloom_changelog}" _tradeloom_first LIMIT_COUNT 1)
    string(REGEX MATCH "^${_tradeloom_name} \\(([^)]*)\\)" _ "${_tradeloom_first}")
    tradeloom_check_debian_version("${CMAKE_MATCH_1}" "${PROJECT_VERSION}")
endif()

# --- The program and its sample catalog ---------------------------------------------

install(TARGETS tradeloom-maker RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES resources/items.ini DESTINATION "${CMAKE_INSTALL_DATADIR}/${_tradeloom_name}")
install(FILES docs/tradeloom-maker.1 DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# --- Desktop integration ----------------------------------------------------------

install(FILES "${_tradeloom_desktop_dir}/${TRADELOOM_APP_ID}.desktop"
        DESTINATION "${_tradeloom_share}/applications")
install(FILES "${_tradeloom_desktop_dir}/tradeloom-maker.mime.xml"
        DESTINATION "${_tradeloom_share}/mime/packages" RENAME tradeloom-maker.xml)
# The release entry takes the project's version.
configure_file("${_tradeloom_desktop_dir}/${TRADELOOM_APP_ID}.metainfo.xml"
               "${CMAKE_CURRENT_BINARY_DIR}/${TRADELOOM_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${TRADELOOM_APP_ID}.metainfo.xml"
        DESTINATION "${_tradeloom_share}/metainfo")
install(FILES "${_tradeloom_icon_svg}"
        DESTINATION "${_tradeloom_share}/icons/hicolor/scalable/apps" RENAME tradeloom-maker.svg)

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
        install(FILES "${_png}" DESTINATION "${_tradeloom_share}/icons/hicolor/${_size}x${_size}/apps")
    endforeach()
    add_custom_target(tradeloom-icons ALL DEPENDS ${_tradeloom_pngs})
elseif(TRADELOOM_REQUIRE_ICON_PNGS)
    message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) is needed to render the PNG icons")
else()
    message(STATUS "rsvg-convert not found: only the scalable icon will be installed")
endif()
