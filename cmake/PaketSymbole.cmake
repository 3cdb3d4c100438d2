# Runs after CPack has built the packages (CPACK_POST_BUILD_SCRIPTS): mends the debug-symbols package as Debian's
# tools make it. CPack lists its files in md5sums by their absolute paths in the staging folder and gives it no
# documentation folder; dh_strip's package has the paths below its root, files that are not executable, and its
# documentation folder is a link to the one of the package it belongs to.
foreach(paket IN LISTS CPACK_PACKAGE_FILES)
  if(NOT paket MATCHES "-dbgsym_[^/]*\\.ddeb$")
    continue()
  endif()
  set(ordner "${CPACK_TOPLEVEL_DIRECTORY}/symbole")
  file(REMOVE_RECURSE "${ordner}")
  execute_process(COMMAND dpkg-deb --raw-extract "${paket}" "${ordner}" COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB_RECURSE dateien LIST_DIRECTORIES false RELATIVE "${ordner}" "${ordner}/usr/*")
  list(SORT dateien)
  set(summen "")
  foreach(datei IN LISTS dateien)
    file(CHMOD "${ordner}/${datei}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MD5 "${ordner}/${datei}" summe)
    string(APPEND summen "${summe}  ${datei}\n")
  endforeach()
  file(WRITE "${ordner}/DEBIAN/md5sums" "${summen}")
  file(MAKE_DIRECTORY "${ordner}/usr/share/doc")
  file(CREATE_LINK ${CPACK_PACKAGE_NAME} "${ordner}/usr/share/doc/${CPACK_PACKAGE_NAME}-dbgsym" SYMBOLIC)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zxz --build "${ordner}" "${paket}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${ordner}")
endforeach()
