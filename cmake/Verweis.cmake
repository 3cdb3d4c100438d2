# wh_verweis(ZIEL LINK): a symbolic link LINK (an absolute path, below DESTDIR when that is set) to the absolute
# path ZIEL. Debian's policy wants a link within one top-level folder relative, so that it holds wherever the tree
# is mounted, and one between two top-level folders absolute.
function(wh_verweis ziel link)
  set(ort "${link}")
  if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "")
    string(LENGTH "$ENV{DESTDIR}" laenge)
    string(SUBSTRING "${link}" ${laenge} -1 ort)
  endif()
  string(REGEX MATCH "^/[^/]*" zielwurzel "${ziel}")
  string(REGEX MATCH "^/[^/]*" ortwurzel "${ort}")
  set(inhalt "${ziel}")
  if(zielwurzel STREQUAL ortwurzel)
    get_filename_component(ordner "${ort}" DIRECTORY)
    file(RELATIVE_PATH inhalt "${ordner}" "${ziel}")
  endif()
  file(CREATE_LINK "${inhalt}" "${link}" SYMBOLIC)
endfunction()
