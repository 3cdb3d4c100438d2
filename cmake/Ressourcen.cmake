# The resource folder: resources/ copied as it stands, plus the interpreter and the CA bundle of the system.
# The interpreter is the system's php (the alternatives link), so an update of PHP keeps the shell working.
find_program(WH_PHP NAMES php REQUIRED)
file(REAL_PATH ${WH_PHP} WH_PHP_ECHT)
set(WH_CACERT /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH "The CA bundle handed to the interpreter")

set(WH_RESSOURCEN_QUELLE ${CMAKE_SOURCE_DIR}/resources/share)
file(GLOB_RECURSE WH_RESSOURCEN CONFIGURE_DEPENDS RELATIVE ${WH_RESSOURCEN_QUELLE} ${WH_RESSOURCEN_QUELLE}/*)
# Made afresh, so that a file removed from resources/share does not live on in the build tree's resource folder.
file(REMOVE_RECURSE ${WH_SHARE_DIR})
foreach(datei IN LISTS WH_RESSOURCEN)
  configure_file(${WH_RESSOURCEN_QUELLE}/${datei} ${WH_SHARE_DIR}/${datei} COPYONLY)
endforeach()
file(MAKE_DIRECTORY ${WH_SHARE_DIR}/php)
file(CREATE_LINK ${WH_PHP_ECHT} ${WH_SHARE_DIR}/php/php SYMBOLIC)
file(CREATE_LINK ${WH_CACERT} ${WH_SHARE_DIR}/php/cacert.pem SYMBOLIC)
add_custom_target(wh_ressourcen)

install(DIRECTORY ${WH_RESSOURCEN_QUELLE}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/wettkampfhaus)
install(CODE "
  include(${CMAKE_SOURCE_DIR}/cmake/Verweis.cmake)
  set(ziel \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/wettkampfhaus/php\")
  file(MAKE_DIRECTORY \"\${ziel}\")
  wh_verweis(${WH_PHP} \"\${ziel}/php\")
  wh_verweis(${WH_CACERT} \"\${ziel}/cacert.pem\")
")

# The package's firewall files and the script that runs before its removal, where the packages and the tests take
# them from. CPack's package runs the same script as the package from debian/, without debhelper's part.
set(WH_PAKET_DIR ${CMAKE_BINARY_DIR}/paket)
foreach(datei wettkampfhaus.xml wettkampfhaus.ufw)
  configure_file(${CMAKE_SOURCE_DIR}/resources/firewall/${datei} ${WH_PAKET_DIR}/firewall/${datei} COPYONLY)
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/debian/wettkampfhaus.prerm)
file(READ ${CMAKE_SOURCE_DIR}/debian/wettkampfhaus.prerm WH_PRERM)
string(REPLACE "#DEBHELPER#\n\n" "" WH_PRERM "${WH_PRERM}")
file(CONFIGURE OUTPUT ${WH_PAKET_DIR}/prerm CONTENT "${WH_PRERM}")
