# Installation and packaging, laid out by Debian's rules (prefix /usr):
#   lib/tradeloom-maker/tradeloom-maker   the program
#   lib/tradeloom-maker/items.ini         a link to the system's catalog, so
#                                         the program finds "items.ini" beside
#                                         its executable, as it always has
#   /etc/tradeloom-maker/items.ini        the system's catalog (the sample,
#                                         a conffile in the Debian package)
#   bin/tradeloom-maker                   the launcher, a link to the program
#   share/applications, share/metainfo, share/icons/hicolor: the menu entry
#   share/man/man1/tradeloom-maker.1.gz   the manual page
#   share/doc/tradeloom-maker/            copyright, changelog.gz
#   share/lintian/overrides/tradeloom-maker
# The system's configuration folder follows the prefix as GNUInstallDirs has
# it: /etc for /usr, <prefix>/etc for any other.
#
# The portable folder (component "portable", not part of a plain install) is
# the executable with a copy of the sample beside it.
#
# CPack builds the Debian package (DEB, everything above) and the portable
# archive (TGZ); cmake/CPackOptions.cmake tells the two apart.

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX "/usr" CACHE PATH "Install path prefix" FORCE)
endif()
include(GNUInstallDirs)

option(TRADELOOM_REQUIRE_ICON_PNGS
    "Fail the configuration when the PNG icons cannot be rendered (rsvg-convert missing)" OFF)
set(TRADELOOM_SAMPLE_CATALOG "${CMAKE_CURRENT_SOURCE_DIR}/resources/items.ini" CACHE FILEPATH
    "The sample item catalog that is installed (a test of upgrades installs a changed one)")
set(TRADELOOM_PACKAGE_VERSION_SUFFIX "" CACHE STRING
    "Appended to the project's version in the package's version, e.g. +ci1 for a test upgrade")

set(_tradeloom_name "tradeloom-maker")
set(_tradeloom_app_id "org.example.tradeloom.maker")
set(_tradeloom_desktop_dir "${CMAKE_CURRENT_SOURCE_DIR}/resources/desktop")
set(_tradeloom_icon_svg "${CMAKE_CURRENT_SOURCE_DIR}/resources/icons/tradeloom.svg")
set(_tradeloom_program_dir "lib/${_tradeloom_name}")
set(_tradeloom_config_dir "${CMAKE_INSTALL_FULL_SYSCONFDIR}/${_tradeloom_name}")
set(_tradeloom_share "${CMAKE_INSTALL_DATAROOTDIR}")
set(_tradeloom_doc_dir "${CMAKE_INSTALL_DATAROOTDIR}/doc/${_tradeloom_name}")
set(_tradeloom_package_version "${PROJECT_VERSION}${TRADELOOM_PACKAGE_VERSION_SUFFIX}")
set(_tradeloom_staging "${CMAKE_CURRENT_BINARY_DIR}/packaging")

# strip_installed(PATH): Debian's stripping of an installed executable (as
# dh_strip does it): the symbols, and the .comment and .note sections that
# only say which compiler made it. Runs when the install strips
# (cmake --install --strip, or CPack's CPACK_STRIP_FILES).
function(tradeloom_strip_installed path component)
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(
                COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()
    " COMPONENT ${component} ${ARGN})
endfunction()

# install_link(TARGET LINK): a symbolic link at LINK (absolute, or relative to
# the prefix) that points to TARGET.
function(tradeloom_install_link target link)
    if(IS_ABSOLUTE "${link}")
        set(_at "\$ENV{DESTDIR}${link}")
    else()
        set(_at "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${link}")
    endif()
    install(CODE "
        set(_link \"${_at}\")
        get_filename_component(_dir \"\${_link}\" DIRECTORY)
        file(MAKE_DIRECTORY \"\${_dir}\")
        message(STATUS \"Installing: \${_link} -> ${target}\")
        file(CREATE_LINK \"${target}\" \"\${_link}\" SYMBOLIC)
    " COMPONENT program)
endfunction()

# --- The program and its catalog ------------------------------------------------

install(TARGETS tradeloom-maker RUNTIME DESTINATION "${_tradeloom_program_dir}" COMPONENT program)
tradeloom_strip_installed("${_tradeloom_program_dir}/$<TARGET_FILE_NAME:tradeloom-maker>" program)

install(FILES "${TRADELOOM_SAMPLE_CATALOG}" DESTINATION "${_tradeloom_config_dir}"
        RENAME items.ini COMPONENT program)
# The program reads the catalog beside its executable (Qt takes the folder
# from the resolved executable, so also when started by the launcher). The
# link crosses from /usr to /etc: Debian wants it absolute.
tradeloom_install_link("${_tradeloom_config_dir}/items.ini" "${_tradeloom_program_dir}/items.ini")

# The launcher on the PATH; within /usr a relative link, as Debian wants.
file(RELATIVE_PATH _tradeloom_launcher_target "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}"
     "${CMAKE_INSTALL_PREFIX}/${_tradeloom_program_dir}/tradeloom-maker")
tradeloom_install_link("${_tradeloom_launcher_target}" "${CMAKE_INSTALL_BINDIR}/tradeloom-maker")

# --- Documents: manual page, copyright, changelog, lintian's overrides -----------

find_program(TRADELOOM_GZIP gzip REQUIRED)
configure_file(packaging/changelog.in "${_tradeloom_staging}/changelog" @ONLY)
# gzip -9n: smallest, and no name or time stamp inside, so the same input
# makes the same bytes.
set(_tradeloom_gzipped)
foreach(_pair IN ITEMS "${_tradeloom_staging}/changelog|changelog.gz"
                       "${CMAKE_CURRENT_SOURCE_DIR}/docs/tradeloom-maker.1|tradeloom-maker.1.gz")
    string(REPLACE "|" ";" _pair "${_pair}")
    list(GET _pair 0 _in)
    list(GET _pair 1 _out)
    add_custom_command(OUTPUT "${_tradeloom_staging}/${_out}"
        COMMAND "${TRADELOOM_GZIP}" -9n -c "${_in}" > "${_tradeloom_staging}/${_out}"
        DEPENDS "${_in}"
        COMMENT "Compressing ${_out}")
    list(APPEND _tradeloom_gzipped "${_tradeloom_staging}/${_out}")
endforeach()
add_custom_target(tradeloom-docs ALL DEPENDS ${_tradeloom_gzipped})

install(FILES "${_tradeloom_staging}/tradeloom-maker.1.gz"
        DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT program)
install(FILES packaging/copyright "${_tradeloom_staging}/changelog.gz"
        DESTINATION "${_tradeloom_doc_dir}" COMPONENT program)
install(FILES packaging/lintian-overrides
        DESTINATION "${_tradeloom_share}/lintian/overrides" RENAME ${_tradeloom_name} COMPONENT program)

# --- Desktop integration ----------------------------------------------------------

install(FILES "${_tradeloom_desktop_dir}/${_tradeloom_app_id}.desktop"
        DESTINATION "${_tradeloom_share}/applications" COMPONENT desktop)
# The release entry takes the project's version.
configure_file("${_tradeloom_desktop_dir}/${_tradeloom_app_id}.metainfo.xml"
               "${CMAKE_CURRENT_BINARY_DIR}/${_tradeloom_app_id}.metainfo.xml" @ONLY)
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/${_tradeloom_app_id}.metainfo.xml"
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

# --- The portable folder ------------------------------------------------------------

# Only for the archive: the executable and a real copy of the sample.
install(TARGETS tradeloom-maker RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
tradeloom_strip_installed("$<TARGET_FILE_NAME:tradeloom-maker>" portable EXCLUDE_FROM_ALL)
install(FILES "${TRADELOOM_SAMPLE_CATALOG}" DESTINATION . RENAME items.ini
        COMPONENT portable EXCLUDE_FROM_ALL)

# --- CPack: the Debian package and the portable archive ------------------------------

set(CPACK_PACKAGE_NAME "${_tradeloom_name}")
set(CPACK_PACKAGE_VENDOR "Tradeloom")
set(CPACK_PACKAGE_CONTACT "Tradeloom maker developers <tradeloom@example.org>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://tradeloom.example.org/")
set(CPACK_PACKAGE_VERSION "${_tradeloom_package_version}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "multisell list editor for online game servers")
# The package's extended description: lines of at most 80 columns, an empty
# line between paragraphs.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "A desktop tool for the administrators of an online role-playing game's"
    "server. It composes a multisell list, the exchange table of an in-game"
    "shop, from item IDs typed or picked from an item catalog, and saves it as"
    "the XML file the game server loads."
    ""
    "It opens shops saved earlier, keeps a draft of the shop being edited, and"
    "checks a shop's item IDs, counts and entries against the catalog, in the"
    "editor as you type or from the command line for a whole folder of shops."
    ""
    "The system's catalog is /etc/tradeloom-maker/items.ini; each user may keep"
    "one of their own in ~/.config/tradeloom-maker/items.ini.")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(_tradeloom_arch "x86_64")
else()
    set(_tradeloom_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_PACKAGE_FILE_NAME "${_tradeloom_name}-${_tradeloom_package_version}-linux-${_tradeloom_arch}")
set(CPACK_GENERATOR "DEB;TGZ")
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# Read by cpack for each generator: the package gets the plain install, the
# archive only the portable folder.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/CPackOptions.cmake")
set(CPACK_TRADELOOM_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")

set(CPACK_DEBIAN_PACKAGE_NAME "${_tradeloom_name}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
# The libraries the executable links to are computed by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What it loads at run time that dpkg-shlibdeps cannot see: the faces of its
# layout (Liberation Sans, DejaVu Sans Mono). Its pictures are drawn at build
# time, so it needs no SVG or image-format plugin. The X11 platform plugin
# comes with libqt6gui6, which dpkg-shlibdeps lists.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, fonts-dejavu-core")
# Qt's own translations, so that its dialogs speak Russian with the program.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")

# The catalog in /etc is the administrator's: as a conffile, an upgrade
# replaces it silently while it is the unchanged sample, keeps a changed one
# (dpkg asks, or with --force-confdef --force-confold keeps it and leaves the
# new sample beside it as items.ini.dpkg-dist), "apt-get remove" leaves it and
# "purge" deletes it.
file(CONFIGURE OUTPUT "${_tradeloom_staging}/debian/conffiles"
     CONTENT "${_tradeloom_config_dir}/items.ini\n" @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${_tradeloom_staging}/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
