# Desktop integration and the Debian package.
set(WH_ID de.wettkampfhaus.WettkampfHaus)
install(FILES resources/${WH_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/${WH_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/share/icons/wettkampfhaus.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${WH_ID}.svg)
install(FILES resources/share/Menueleiste.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps RENAME ${WH_ID}-symbolic.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wettkampfhaus)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "WettkampfHaus <desktop@wettkampfhaus.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Desktop shell for the WettkampfHaus tournament web application")
set(CPACK_PACKAGE_DESCRIPTION
    "Runs the WettkampfHaus web application on PHP's built-in web server and shows it in its own windows, with a\n"
    "status-bar item, sharing on the local network, downloads and page dialogs.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
# The libraries the program links come from dpkg-shlibdeps; the interpreter, its SQLite module and the CA bundle
# are started or read at run time and are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "php-cli, php-sqlite3, ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
