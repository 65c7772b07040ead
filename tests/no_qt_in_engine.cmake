# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when the archive engine or the file services include a Qt header:
# both must build and run without Qt.
file(GLOB_RECURSE sources ${SOURCE_DIR}/archive/*.h ${SOURCE_DIR}/archive/*.cpp
     ${SOURCE_DIR}/platform/files/*.h ${SOURCE_DIR}/platform/files/*.cpp)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Q|qt|platform/ui/|window/)")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "Qt or window headers in the engine:\n${text}")
endif()
