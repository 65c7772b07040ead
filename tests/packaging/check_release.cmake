# SPDX-License-Identifier: GPL-3.0-or-later
# The newest entry of the Debian changelog and the newest AppStream release
# carry the version the build has, so that a new version cannot leave them
# behind. The project is its own upstream: the source package is native, and
# its version has no Debian revision (1.0.0, not 1.0.0-1).
#   cmake -DVERSION=... -DCHANGELOG=... -DMETAINFO=... -P check_release.cmake
file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^ordnerpack \\(([^)]+)\\) ")
  message(FATAL_ERROR "${CHANGELOG}: first line is no changelog entry: ${first_line}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${CHANGELOG}: newest entry is ${CMAKE_MATCH_1}, the build is ${VERSION}")
endif()

file(READ ${METAINFO} metainfo)
if(NOT metainfo MATCHES "<release version=\"([^\"]+)\"")
  message(FATAL_ERROR "${METAINFO}: no <release> element")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}: newest release is ${CMAKE_MATCH_1}, the build is ${VERSION}")
endif()
