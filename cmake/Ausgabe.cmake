# The release as debian/changelog's first entry gives it: its version must be the project version WH_VERSION, and its
# date is the release's date in the manual pages and the AppStream data (WH_AUSGABE_DATUM, as 2026-12-23). Only
# the upstream part of the entry's version counts: a distribution's own releases add to it (a binNMU 1.4.0+b1, an
# NMU 1.4.0+nmu1, a stable update 1.4.0+deb12u1, a backport 1:1.4.0~bpo12+1 with an epoch).
# Included by the build; `cmake -DWH_CHANGELOG=FILE -DWH_VERSION=VERSION -P cmake/Ausgabe.cmake` checks a file.
file(STRINGS ${WH_CHANGELOG} WH_AUSGABE_KOPF LIMIT_COUNT 1 REGEX "^wettkampfhaus \\(")
file(STRINGS ${WH_CHANGELOG} WH_AUSGABE_FUSS LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT WH_AUSGABE_KOPF MATCHES "^wettkampfhaus \\(([^) ]+)\\) ")
  message(FATAL_ERROR "${WH_CHANGELOG} must begin with an entry for version ${WH_VERSION}")
endif()
string(REGEX REPLACE "^[0-9]+:" "" WH_AUSGABE_VERSION "${CMAKE_MATCH_1}")
string(REGEX REPLACE "[-+~].*$" "" WH_AUSGABE_VERSION "${WH_AUSGABE_VERSION}")
if(NOT WH_AUSGABE_VERSION STREQUAL WH_VERSION)
  message(FATAL_ERROR "${WH_CHANGELOG} must begin with an entry for version ${WH_VERSION}, "
                      "not ${WH_AUSGABE_VERSION}")
endif()
if(NOT WH_AUSGABE_FUSS MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ")
  message(FATAL_ERROR "${WH_CHANGELOG}: no date in its first entry")
endif()
set(WH_MONATE Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(tag ${CMAKE_MATCH_1})
set(jahr ${CMAKE_MATCH_3})
list(FIND WH_MONATE ${CMAKE_MATCH_2} monat)
if(monat EQUAL -1)
  message(FATAL_ERROR "${WH_CHANGELOG}: no date in its first entry")
endif()
math(EXPR monat "${monat} + 1")
math(EXPR tag "${tag}")
string(REGEX REPLACE "^(.)$" "0\\1" monat "${monat}")
string(REGEX REPLACE "^(.)$" "0\\1" tag "${tag}")
set(WH_AUSGABE_DATUM "${jahr}-${monat}-${tag}")
