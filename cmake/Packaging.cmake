# SPDX-License-Identifier: GPL-3.0-or-later
# Everything an installed Ordnerpack carries besides the two programs: the
# desktop entry, icons and AppStream data, the manual pages, the bash
# completion, copyright and changelog. The Debian packages are built from
# debian/ (`make deb`).
include(GNUInstallDirs)

option(ORDNERPACK_PACKAGE "Building for a package: the manual pages are required" OFF)

set(ORDNERPACK_PACKAGE_NAME ordnerpack)
set(ORDNERPACK_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${ORDNERPACK_PACKAGE_NAME})
set(ORDNERPACK_MAN_SOURCES ordnerpack.1.scd ordnerpack-cli.1.scd)
set(ORDNERPACK_MAN_LANGUAGES en de)  # en lives in docs/man/, the others in docs/man/LANG/

# Desktop integration, for the window only.
if(ORDNERPACK_WINDOW)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${ORDNERPACK_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${ORDNERPACK_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# Bash completion: the folder bash-completion names, made relative to its own
# prefix so that it also works under another install prefix.
set(completion_dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(found_dir bash-completion completionsdir)
  pkg_get_variable(found_prefix bash-completion prefix)
  if(found_dir AND found_prefix AND found_dir MATCHES "^${found_prefix}/(.+)$")
    set(completion_dir ${CMAKE_MATCH_1})
  endif()
endif()
set(ORDNERPACK_BASH_COMPLETION_DIR ${completion_dir}
    CACHE STRING "Folder for the bash completion, relative to the install prefix")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/ordnerpack-cli.bash
        DESTINATION ${ORDNERPACK_BASH_COMPLETION_DIR} RENAME ordnerpack-cli)

# Build dates inside the manual pages and the gzip files come from the
# changelog, so that the same sources give the same bytes.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ORDNERPACK_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  file(STRINGS ${PROJECT_SOURCE_DIR}/debian/changelog signature REGEX "^ -- " LIMIT_COUNT 1)
  string(REGEX REPLACE "^ -- .*>  " "" changelog_date "${signature}")
  execute_process(COMMAND date -d "${changelog_date}" +%s
                  OUTPUT_VARIABLE ORDNERPACK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE date_failed ERROR_QUIET)
  if(date_failed)
    set(ORDNERPACK_SOURCE_DATE_EPOCH 0)
  endif()
endif()

# Manual pages: scdoc sources with the version filled in, compressed as
# Debian ships them.
find_program(SCDOC scdoc)
if(SCDOC)
  set(man_outputs "")
  foreach(language IN LISTS ORDNERPACK_MAN_LANGUAGES)
    if(language STREQUAL "en")
      set(source_dir ${PROJECT_SOURCE_DIR}/docs/man)
      set(man_dir ${CMAKE_INSTALL_MANDIR}/man1)
      set(out_dir ${CMAKE_BINARY_DIR}/man/man1)
    else()
      set(source_dir ${PROJECT_SOURCE_DIR}/docs/man/${language})
      set(man_dir ${CMAKE_INSTALL_MANDIR}/${language}/man1)
      set(out_dir ${CMAKE_BINARY_DIR}/man/${language}/man1)
    endif()
    foreach(source IN LISTS ORDNERPACK_MAN_SOURCES)
      string(REGEX REPLACE "\\.scd$" "" page ${source})
      if(page STREQUAL "ordnerpack.1" AND NOT ORDNERPACK_WINDOW)
        continue()
      endif()
      configure_file(${source_dir}/${source} ${out_dir}/${source} @ONLY)
      add_custom_command(
        OUTPUT ${out_dir}/${page}.gz
        COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORDNERPACK_SOURCE_DATE_EPOCH}
                sh -c "'${SCDOC}' < '${source}' > '${page}' && gzip -9nf -k '${page}'"
        DEPENDS ${out_dir}/${source}
        WORKING_DIRECTORY ${out_dir}
        COMMENT "Handbuchseite ${language}/${page}"
        VERBATIM)
      list(APPEND man_outputs ${out_dir}/${page}.gz)
      install(FILES ${out_dir}/${page}.gz DESTINATION ${man_dir})
    endforeach()
  endforeach()
  add_custom_target(man ALL DEPENDS ${man_outputs})
elseif(ORDNERPACK_PACKAGE)
  message(FATAL_ERROR "scdoc fehlt; es baut die Handbuchseiten des Pakets "
                      "(sh scripts/install-deps.sh deb).")
else()
  message(STATUS "scdoc fehlt: Die Handbuchseiten werden nicht gebaut.")
endif()

# Copyright and changelog for an install without a package; the packages
# get theirs from debhelper.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(
  OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9n -c '${PROJECT_SOURCE_DIR}/debian/changelog' > '${changelog_gz}'"
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright ${changelog_gz}
        DESTINATION ${ORDNERPACK_DOC_DIR})
