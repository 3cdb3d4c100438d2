# Desktop integration and the Debian package.
set(WH_ID de.wettkampfhaus.WettkampfHaus)
install(FILES resources/${WH_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${WH_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The icons go into the icon theme; the status item names its image by the symbolic icon's name. The build tree
# has the same folder, which the program names to the panel as the item's icon-theme path.
set(WH_SYMBOLE ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/icons/hicolor)
configure_file(resources/share/icons/wettkampfhaus.svg ${WH_SYMBOLE}/scalable/apps/${WH_ID}.svg COPYONLY)
configure_file(resources/share/Menueleiste.svg ${WH_SYMBOLE}/symbolic/apps/${WH_ID}-symbolic.svg COPYONLY)
install(FILES ${WH_SYMBOLE}/scalable/apps/${WH_ID}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${WH_SYMBOLE}/symbolic/apps/${WH_ID}-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)

# The manual page and the package's documents. Debian wants them compressed with gzip -9n: no name, no time.
set(WH_DOKU ${CMAKE_BINARY_DIR}/doku)
foreach(datei changelog wettkampfhaus.1)
  add_custom_command(
    OUTPUT ${WH_DOKU}/${datei}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/paket/${datei} ${WH_DOKU}/${datei}
    COMMAND gzip -9nf ${WH_DOKU}/${datei}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/paket/${datei}
    VERBATIM)
endforeach()
add_custom_target(wh_doku ALL DEPENDS ${WH_DOKU}/changelog.gz ${WH_DOKU}/wettkampfhaus.1.gz)
# firewalld's service for the release, the 40 ports from the default start port.
install(FILES resources/firewall/wettkampfhaus.xml DESTINATION lib/firewalld/services)
install(FILES ${WH_DOKU}/wettkampfhaus.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${WH_DOKU}/changelog.gz resources/paket/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries the program links come from dpkg-shlibdeps; the interpreter, its SQLite module and the CA bundle
# are started or read at run time and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "php-cli, php-sqlite3, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
# CPack counts the targets of symbolic links into Installed-Size, the whole PHP interpreter among them; the script
# writes the size of the package's own files.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PaketGroesse.cmake)
include(CPack)
