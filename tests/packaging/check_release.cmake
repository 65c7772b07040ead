# SPDX-License-Identifier: GPL-3.0-or-later
# The newest entry of the Debian changelog (with its Debian revision, as in
# 1.0.0-1) and the newest AppStream release carry the version the build has,
# so that a new version cannot leave them behind.
#   cmake -DVERSION=... -DCHANGELOG=... -DMETAINFO=... -P check_release.cmake
file(STRINGS ${CHANGELOG} first_line LIMIT_COUNT 1)
if(NOT first_line MATCHES "^ordnerpack \\(([^)]+)-[0-9][^)-]*\\) ")
  message(FATAL_ERROR "${CHANGELOG}: first line is no changelog entry with a Debian revision: ${first_line}")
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
