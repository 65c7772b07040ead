# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows programs as they are handed out: ordnerpack-cli-VERSION-win64.zip
# with the window (ordnerpack.exe) and the command line (ordnerpack-cli.exe),
# the licence and a short read-me in German and English,
# the texts with Windows line ends. The same sources give the same bytes:
# every file dated SOURCE_DATE_EPOCH (or the date of the last changelog
# entry), in a fixed order, without the extra fields that carry owners and
# further times.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(windows_epoch $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" changelog_date "${signature}")
  execute_process(COMMAND date -d "${changelog_date}" +%s
                  OUTPUT_VARIABLE windows_epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE date_failed ERROR_QUIET)
  if(date_failed)
    set(windows_epoch 0)
  endif()
endif()

find_program(ZIP zip)
set(windows_zip ${CMAKE_BINARY_DIR}/ordnerpack-cli-${PROJECT_VERSION}-win64.zip)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/LIESMICH.txt.in
               ${CMAKE_BINARY_DIR}/windows-texts/LIESMICH.txt @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
               ${CMAKE_BINARY_DIR}/windows-texts/README.txt @ONLY)
if(ZIP)
  add_custom_command(
    OUTPUT ${windows_zip}
    COMMAND ${CMAKE_COMMAND} -DZIP=${ZIP} -DEPOCH=${windows_epoch} -DOUTPUT=${windows_zip}
            -DSTAGE=${CMAKE_BINARY_DIR}/windows-zip "-DPROGRAMS=$<TARGET_FILE:ordnerpack>;$<TARGET_FILE:ordnerpack-cli>"
            "-DTEXTS=${PROJECT_SOURCE_DIR}/COPYING;${CMAKE_BINARY_DIR}/windows-texts/LIESMICH.txt;${CMAKE_BINARY_DIR}/windows-texts/README.txt"
            -P ${PROJECT_SOURCE_DIR}/cmake/make_windows_zip.cmake
    DEPENDS ordnerpack ordnerpack-cli ${PROJECT_SOURCE_DIR}/COPYING
            ${CMAKE_BINARY_DIR}/windows-texts/LIESMICH.txt
            ${CMAKE_BINARY_DIR}/windows-texts/README.txt
            ${PROJECT_SOURCE_DIR}/cmake/make_windows_zip.cmake
    COMMENT "ordnerpack-cli-${PROJECT_VERSION}-win64.zip"
    VERBATIM)
  add_custom_target(windows_zip ALL DEPENDS ${windows_zip})
endif()
