# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the Windows program that run from this side of Wine: they need
# the Linux program beside it, a terminal, or a signal sent to the process.
set(wine_run ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)
set(windows_cli $<TARGET_FILE:ordnerpack-cli>)

if(ORDNERPACK_LINUX_CLI)
  # Archives made on either system unpack byte for byte on the other.
  foreach(direction IN ITEMS LinuxToWindows WindowsToLinux)
    add_test(NAME CrossSystem.${direction}
             COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/cross_system.sh ${direction}
                     ${ORDNERPACK_LINUX_CLI} ${wine_run} ${windows_cli})
  endforeach()
endif()

# The console's own characters on a terminal.
add_test(NAME Console.ShowsUmlautsQuotesAndTheEuroSign
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/console.sh ${wine_run} ${windows_cli})
# Ctrl-C, once and twice, in an unpack and a pack.
add_test(NAME StopRequest.CtrlCStopsARunCleanly
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/stop.sh ${wine_run} ${windows_cli})

# What the zip holds, and that its program runs alone.
find_program(MINGW_OBJDUMP x86_64-w64-mingw32-objdump)
if(TARGET windows_zip AND MINGW_OBJDUMP)
  add_test(NAME WindowsZip.HoldsBothProgramsThatRunAlone
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/zip.sh ${windows_zip} ${wine_run}
                   ${MINGW_OBJDUMP} ${PROJECT_VERSION})
endif()

# The window: the real Form1 in the test process, its look from the shared
# table, its commands with the real engine and a scripted double behind the
# dialogs. Under Wine it needs an X display: the run's (ORDNERPACK_TEST_DISPLAY),
# which scripts/wine-run.sh passes on as DISPLAY to the tests that ask for
# it; without one it is skipped.
add_executable(form1_tests win32/form1_look_test.cpp win32/form1_commands_test.cpp
                           win32/form1_progress_test.cpp win32/form1_dialogs_test.cpp
                           win32/form1_open_test.cpp
                           ${ORDNERPACK_WINDOW_RC})
target_link_libraries(form1_tests PRIVATE ordnerpack_testing ordnerpack_window_win32
                                          GTest::gtest_main)
ordnerpack_header_folders(form1_tests PRIVATE tests/win32/support)
gtest_discover_tests(form1_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                     PROPERTIES ENVIRONMENT "ORDNERPACK_WANTS_DISPLAY=1")

# A console program that lists a window's controls from outside its
# process (class, text, place in client coordinates), for the end-to-end
# run of the window program.
add_executable(window_probe win32/tools/window_probe.cpp)
target_link_options(window_probe PRIVATE -municode)
target_link_libraries(window_probe PRIVATE user32 gdi32)

# ordnerpack.exe from end to end under Wine on the run's virtual screen,
# driven with keys and clicks, its places held to the Qt window's (whose
# tools the Linux build beside makes). Alone: the keys and clicks go to
# whichever window has the focus.
if(TARGET ordnerpack)
  set(window_e2e_linux_tools "")
  if(ORDNERPACK_LINUX_CLI)
    get_filename_component(linux_bin ${ORDNERPACK_LINUX_CLI} DIRECTORY)
    set(window_e2e_linux_tools ${linux_bin}/form1-geometry ${linux_bin}/screen-grab)
  endif()
  add_test(NAME WindowEndToEnd.PacksAndUnpacksThroughTheDialogs
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win32/window_e2e.sh ${wine_run}
                   $<TARGET_FILE:ordnerpack> $<TARGET_FILE:window_probe> ${windows_cli}
                   ${window_e2e_linux_tools})
  set_tests_properties(WindowEndToEnd.PacksAndUnpacksThroughTheDialogs PROPERTIES
                       RUN_SERIAL TRUE TIMEOUT 600 SKIP_RETURN_CODE 77
                       SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endif()
