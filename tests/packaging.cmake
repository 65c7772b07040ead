# SPDX-License-Identifier: GPL-3.0-or-later
# Tests of what gets installed and packaged. The validators are Debian's own
# tools; a test whose tool is missing is reported as skipped (exit 77), with
# its reason in a line "[  SKIPPED ] reason" that make test shows.
set(packaging_tests ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(app_files ${PROJECT_SOURCE_DIR}/resources/${ORDNERPACK_APP_ID})

add_test(NAME DesktopEntryValidates
         COMMAND sh ${packaging_tests}/validate.sh desktop ${app_files}.desktop)
add_test(NAME AppStreamDataValidates
         COMMAND sh ${packaging_tests}/validate.sh appstream ${app_files}.metainfo.xml)
add_test(NAME ManualPagesBuild
         COMMAND sh -c "'$<TARGET_FILE:ordnerpack-cli>' --help > cli-help.txt && sh \"$0\" man cli-help.txt \"$@\""
                 ${packaging_tests}/validate.sh
                 ${PROJECT_SOURCE_DIR}/docs/man/ordnerpack.1.scd
                 ${PROJECT_SOURCE_DIR}/docs/man/ordnerpack-cli.1.scd
                 ${PROJECT_SOURCE_DIR}/docs/man/de/ordnerpack.1.scd
                 ${PROJECT_SOURCE_DIR}/docs/man/de/ordnerpack-cli.1.scd)
set(skip_properties SKIP_RETURN_CODE 77 SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
set_tests_properties(DesktopEntryValidates AppStreamDataValidates ManualPagesBuild
                     PROPERTIES ${skip_properties})

# The source package builds from the tree alone; the AppStream data claims
# only what its package installs.
add_test(NAME SourcePackageAndMetadata
         COMMAND sh ${packaging_tests}/source_package_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(SourcePackageAndMetadata PROPERTIES ${skip_properties})

# Without sudo the install step asks through su or names the line for root.
add_test(NAME InstallDepsWithoutSudo
         COMMAND sh ${packaging_tests}/install_deps_test.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(InstallDepsWithoutSudo PROPERTIES ${skip_properties})

add_test(NAME BashCompletion
         COMMAND bash ${packaging_tests}/completion_test.sh
                 ${PROJECT_SOURCE_DIR}/packaging/ordnerpack-cli.bash)
set_tests_properties(BashCompletion PROPERTIES
                     ENVIRONMENT "ORDNERPACK_CLI=$<TARGET_FILE:ordnerpack-cli>")
add_test(NAME ReleaseNotesCarryVersion
         COMMAND ${CMAKE_COMMAND} -DVERSION=${PROJECT_VERSION}
                 -DCHANGELOG=${PROJECT_SOURCE_DIR}/debian/changelog
                 -DMETAINFO=${app_files}.metainfo.xml
                 -P ${packaging_tests}/check_release.cmake)
if(ORDNERPACK_WINDOW)
  if(SCDOC)
    set(with_man ON)
  else()
    set(with_man OFF)
  endif()
  add_test(NAME InstallTree
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DAPP_ID=${ORDNERPACK_APP_ID}
                   -DCOMPLETION_DIR=${ORDNERPACK_BASH_COMPLETION_DIR} -DWITH_MAN=${with_man}
                   -P ${packaging_tests}/check_install.cmake)
endif()

if(ORDNERPACK_WINDOW)
  add_test(NAME WindowClassMatchesDesktopEntry
           COMMAND sh ${packaging_tests}/wm_class_test.sh $<TARGET_FILE:ordnerpack>
                   ${app_files}.desktop)
  set_tests_properties(WindowClassMatchesDesktopEntry PROPERTIES ${skip_properties})
endif()
