# Runs after CPack's install, before the package is built (CPACK_PRE_BUILD_SCRIPTS): removes from every program the
# compiler's identification (.comment) and the .note section, as dh_strip does; the build id stays for the debug
# symbols.
file(GLOB_RECURSE dateien LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(datei IN LISTS dateien)
  if(IS_SYMLINK "${datei}")
    continue()
  endif()
  file(READ "${datei}" kopf LIMIT 4 HEX)
  if(kopf STREQUAL "7f454c46")
    execute_process(COMMAND objcopy --remove-section=.comment --remove-section=.note "${datei}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
