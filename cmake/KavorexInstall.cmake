# Installation into the standard places of a Linux desktop, and the Debian package built from it
# by CPack (cpack -G DEB in the build folder).
include(GNUInstallDirs)

set(KX_DATA ${CMAKE_SOURCE_DIR}/data)
set(KX_APP_ID org.orvandel.Kavorex)
set(KX_TOOL_ID org.orvandel.Verbatrix)

# Programs.
install(TARGETS kavorex kavorex-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET Verbatrix)
    install(TARGETS Verbatrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# What the programs read at run time: <prefix>/share/kavorex beside <prefix>/bin.
install(FILES ${KX_LANGUAGE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kavorex/languages)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/doc/help DESTINATION ${CMAKE_INSTALL_DATADIR}/kavorex)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kavorex)

# Desktop integration: launchers, the library file type, AppStream data and icons.
install(FILES ${KX_DATA}/${KX_APP_ID}.desktop ${KX_DATA}/${KX_TOOL_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${KX_DATA}/${KX_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
    RENAME ${KX_APP_ID}.xml)
configure_file(${KX_DATA}/${KX_APP_ID}.metainfo.xml ${CMAKE_BINARY_DIR}/data/${KX_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/${KX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(id IN ITEMS ${KX_APP_ID} ${KX_TOOL_ID})
    install(FILES ${KX_DATA}/icons/${id}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size IN ITEMS 16 32 48 64 128 256)
        install(FILES ${KX_DATA}/icons/${id}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${id}.png)
    endforeach()
endforeach()

# The manual page, compressed as Debian ships them, and bash completion.
configure_file(${KX_DATA}/kavorex-cli.1 ${CMAKE_BINARY_DIR}/data/kavorex-cli.1 @ONLY)
find_program(KX_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/data/kavorex-cli.1.gz
    COMMAND ${KX_GZIP} -9nc ${CMAKE_BINARY_DIR}/data/kavorex-cli.1 > ${CMAKE_BINARY_DIR}/data/kavorex-cli.1.gz
    DEPENDS ${CMAKE_BINARY_DIR}/data/kavorex-cli.1)
add_custom_target(kavorex-man ALL DEPENDS ${CMAKE_BINARY_DIR}/data/kavorex-cli.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/data/kavorex-cli.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${KX_DATA}/completions/kavorex-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# Debian package: dependencies come from dpkg-shlibdeps over the installed programs.
set(CPACK_PACKAGE_NAME kavorex)
set(CPACK_PACKAGE_VENDOR Orvandel)
set(CPACK_PACKAGE_CONTACT "Orvandel <kavorex@orvandel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disc cataloguer for discs, drives and folders")
set(CPACK_PACKAGE_DESCRIPTION "Kavorex records every folder and file of a disc, drive or folder,
lists the members of ZIP and RAR archives and reads the tags of audio files, so
that the media can be browsed and searched while they are not at hand.
Includes the command-line program kavorex-cli and the translators' tool Verbatrix.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Optional at run time: the disk service that lists inserted media.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvandel.org/kavorex")
include(CPack)
