# Desktop integration and the Debian package.
install(FILES resources/${WH_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The session bus starts the program by its name (the desktop entry is DBusActivatable). The service file names
# the program by its full path, so it is written at install time, when the prefix is known (a package's differs
# from the configured one). The build tree's file names the program of the build tree, so that a bus that reads
# the build tree's share folder starts that one.
install(CODE "
  set(WH_PROGRAMM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/wettkampfhaus\")
  configure_file(${CMAKE_SOURCE_DIR}/resources/${WH_ID}.service.in
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/${WH_ID}.service\" @ONLY)
")
set(WH_PROGRAMM $<TARGET_FILE:wettkampfhaus>)
configure_file(resources/${WH_ID}.service.in ${CMAKE_BINARY_DIR}/paket/${WH_ID}.service.baum @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/dbus-1/services/${WH_ID}.service
     INPUT ${CMAKE_BINARY_DIR}/paket/${WH_ID}.service.baum)
# The icons go into the icon theme; the status item names its image by the symbolic icon's name. The build tree
# has the same folder, which the program names to the panel as the item's icon-theme path.
set(WH_SYMBOLE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/icons/hicolor)
configure_file(resources/share/${WH_SYMBOL} ${WH_SYMBOLE}/scalable/apps/${WH_ID}.svg COPYONLY)
configure_file(resources/share/Menueleiste.svg ${WH_SYMBOLE}/symbolic/apps/${WH_STATUSSYMBOL}.svg COPYONLY)
install(FILES ${WH_SYMBOLE}/scalable/apps/${WH_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${WH_SYMBOLE}/symbolic/apps/${WH_STATUSSYMBOL}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

# The release: debian/changelog's first entry is the project version's, and gives the date.
set(WH_CHANGELOG ${CMAKE_SOURCE_DIR}/debian/changelog)
set(WH_VERSION ${PROJECT_VERSION})
include(${CMAKE_SOURCE_DIR}/cmake/Ausgabe.cmake)

# The manual pages (English in man1, German in de/man1) and the package's documents. Debian wants them compressed
# with gzip -9n: no name, no time.
set(WH_DOKU ${CMAKE_BINARY_DIR}/doku)
file(MAKE_DIRECTORY ${WH_DOKU}/de)
configure_file(resources/paket/en/wettkampfhaus.1.in ${WH_DOKU}/quelle/wettkampfhaus.1 @ONLY)
configure_file(resources/paket/wettkampfhaus.1.in ${WH_DOKU}/quelle/de/wettkampfhaus.1 @ONLY)
configure_file(debian/changelog ${WH_DOKU}/quelle/changelog COPYONLY)
# The AppStream data keep every release with its own text, the newest first: that one must be this release.
file(STRINGS resources/${WH_ID}.metainfo.xml WH_NEUESTE LIMIT_COUNT 1 REGEX "<release ")
if(NOT WH_NEUESTE MATCHES "<release version=\"${PROJECT_VERSION}\" date=\"${WH_AUSGABE_DATUM}\">")
  message(FATAL_ERROR "resources/${WH_ID}.metainfo.xml must begin its releases with version ${PROJECT_VERSION} of "
                      "${WH_AUSGABE_DATUM}, with its own description, before the earlier ones")
endif()
configure_file(resources/${WH_ID}.metainfo.xml ${WH_DOKU}/${WH_ID}.metainfo.xml COPYONLY)
install(FILES ${WH_DOKU}/${WH_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(datei changelog wettkampfhaus.1 de/wettkampfhaus.1)
  add_custom_command(
    OUTPUT ${WH_DOKU}/${datei}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${WH_DOKU}/quelle/${datei} ${WH_DOKU}/${datei}
    COMMAND gzip -9nf ${WH_DOKU}/${datei}
    DEPENDS ${WH_DOKU}/quelle/${datei}
    VERBATIM)
endforeach()
add_custom_target(wh_doku ALL DEPENDS ${WH_DOKU}/changelog.gz ${WH_DOKU}/wettkampfhaus.1.gz
                                      ${WH_DOKU}/de/wettkampfhaus.1.gz)
# firewalld's service for the release, the 40 ports from the default start port.
install(FILES resources/firewall/wettkampfhaus.xml DESTINATION lib/firewalld/services)
# ufw's application profile, which the release names; ufw reads profiles only from /etc/ufw/applications.d, and the
# administrator may change it there (the package marks it as a configuration file).
install(FILES resources/firewall/wettkampfhaus.ufw DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/ufw/applications.d
        RENAME wettkampfhaus)
install(FILES ${WH_DOKU}/wettkampfhaus.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${WH_DOKU}/de/wettkampfhaus.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
install(FILES ${WH_DOKU}/changelog.gz debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# A Debian package installs under /usr, its configuration files under /etc, and the files name each other by the
# paths of this configuration (the manual page, the session bus's service file, the configuration files' list).
# Another prefix (CMake's default /usr/local) makes no package: configure says so, and cpack stops with the reason.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(WH_KEIN_PAKET "The Debian package needs CMAKE_INSTALL_PREFIX=/usr; this configuration installs under \
${CMAKE_INSTALL_PREFIX}. Configure with -DCMAKE_INSTALL_PREFIX=/usr (the preset release does) to build it with cpack.")
  message(STATUS "${WH_KEIN_PAKET}")
  file(WRITE ${CMAKE_BINARY_DIR}/CPackConfig.cmake "message(FATAL_ERROR [[${WH_KEIN_PAKET}]])\n")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/CPackConfig.cmake ${CMAKE_BINARY_DIR}/CPackSourceConfig.cmake)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wettkampfhaus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "WettkampfHaus developers <desktop@wettkampfhaus.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop shell for the WettkampfHaus tournament web application")
# One string: two would become a CMake list, and its ";" would stand in the description. Lines of at most 80
# characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Runs the WettkampfHaus web application on PHP's built-in web server and shows
it in its own windows, with a status-bar item, sharing on the local network,
downloads and page dialogs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The package installs where the build was configured to, which the manual page names.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries the program links come from dpkg-shlibdeps; the interpreter, its SQLite module and the CA bundle
# are started or read at run time and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GdkPixbuf loads the SVG icons through librsvg's loader, which the library itself only recommends.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "php-cli, php-sqlite3, ca-certificates, bubblewrap, librsvg2-common")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
# Sharing on the network releases the ports in firewalld or in ufw, ufw's through pkexec.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firewalld | ufw, pkexec")
# Stripped, with the debug information in a package of its own (wettkampfhaus-dbgsym, by build id), as Debian's
# dh_strip makes it: CPack splits the unstripped files, after the script has dropped the compiler's notes.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
# The files in /etc are the administrator's to change: dpkg keeps the changes on an upgrade (dh_installdeb marks
# them so in the distribution's build).
file(WRITE ${WH_PAKET_DIR}/conffiles "${CMAKE_INSTALL_FULL_SYSCONFDIR}/ufw/applications.d/wettkampfhaus\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${WH_PAKET_DIR}/conffiles ${WH_PAKET_DIR}/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PaketNotizen.cmake)
# CPack counts the targets of symbolic links into Installed-Size, the whole PHP interpreter among them; the script
# writes the size of the package's own files.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PaketGroesse.cmake ${CMAKE_SOURCE_DIR}/cmake/PaketSymbole.cmake)
include(CPack)
