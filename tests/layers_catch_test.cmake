# SPDX-License-Identifier: GPL-3.0-or-later
# The layer rules catch what they forbid and let the allowed forms pass: each
# line below is planted alone in a small tree, and layers.cmake must fail
# naming it, or pass for an allowed line.
#   cmake -DLAYERS=tests/layers.cmake -DWORK_DIR=<scratch> -P tests/layers_catch_test.cmake
cmake_minimum_required(VERSION 3.25)

set(failures "")
set(count 0)

# Plants `line` in `file` of a fresh tree; `expected` is the complaint that
# must follow "file:2: ", or "" when the line breaks no rule. Further pairs of
# file and line set the scene, such as a source that includes `file`.
function(plant file line expected)
  math(EXPR n "${count} + 1")
  set(count ${n} PARENT_SCOPE)
  set(tree ${WORK_DIR}/plant${n})
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/${file} "// SPDX-License-Identifier: GPL-3.0-or-later\n${line}\n")
  set(scene ${ARGN})
  while(scene)
    list(POP_FRONT scene other other_line)
    file(WRITE ${tree}/${other} "// SPDX-License-Identifier: GPL-3.0-or-later\n${other_line}\n")
  endwhile()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${tree} -P ${LAYERS}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  file(REMOVE_RECURSE ${tree})
  # CMake wraps a long message: each break, with its indent, is one space.
  string(REGEX REPLACE "[ \t\n]+" " " out "${out}")
  string(REPLACE ";" "," line "${line}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      set(failures ${failures} "${file}: '${line}' was refused: ${out}" PARENT_SCOPE)
    endif()
    return()
  endif()
  string(FIND "${out}" "${file}:2: ${expected}" found)
  if(result EQUAL 0 OR found EQUAL -1)
    set(failures ${failures} "${file}: '${line}' was not refused as '${expected}': ${out}"
        PARENT_SCOPE)
  endif()
endfunction()

plant(archive/a.cpp [[#include <QString>]] "archive/ uses Qt")
plant(archive/a.h [[#include <unistd.h>]] "archive/ uses a POSIX header")
plant(archive/a.cpp [[#include <sys/stat.h>]] "archive/ uses a POSIX header")
plant(archive/a.cpp [[#include "window/form1.h"]] "archive/ uses the window")
plant(archive/a.cpp [[#include "platform/ui/user_dialogs.h"]] "archive/ uses the window")
plant(archive/a.cpp [[  if (::unlink(path.c_str()) != 0) return;]] "archive/ uses a POSIX call")
plant(archive/a.cpp [[  write_back_(out.fd(), true);]] "archive/ uses a file descriptor")
plant(archive/a.cpp [[  if (::isatty(in.fd ()) == 1) {]] "archive/ uses a file descriptor")
plant(archive/reader.cpp [[#include "platform/files/input_file.h"]] "archive/ uses the file services")
plant(archive/writer.h [[#include "platform/files/output_file.h"]] "archive/ uses the file services")
plant(platform/bytes/a.h [[#include <unistd.h>]] "platform/bytes/ uses a system header")
plant(platform/bytes/a.h [[#include <stdint.h>]] "platform/bytes/ uses a system header")
plant(platform/bytes/a.h [[#include "platform/text/error.h"]]
      "platform/bytes/ uses another part of the project")
plant(platform/files/a.cpp [[#include <QFile>]] "platform/files/ uses Qt")
plant(platform/files/a.cpp [[#include "archive/format.h"]] "platform/files/ uses the engine")
plant(platform/files/a.cpp [[#include "window/form1.h"]] "platform/files/ uses the engine")
plant(platform/files/a.cpp [[#include "platform/ui/user_dialogs.h"]]
      "platform/files/ uses the engine")
plant(platform/files/a.cpp [[#include <fcntl.h>]] "platform/files/ uses a POSIX header outside posix/")
plant(platform/files/a.cpp [[  const int fd = ::open(path.c_str(), O_RDONLY);]]
      "platform/files/ uses a POSIX call outside posix/")
plant(platform/text/a.cpp [[#include <unistd.h>]] "platform/text/ uses a POSIX header")
plant(platform/text/posix/a.cpp [[#include <sys/stat.h>]] "platform/text/ uses a POSIX header")
plant(platform/text/a.h [[#include <langinfo.h>]] "platform/text/ uses a POSIX header")
plant(platform/text/posix/a.cpp [[  const ssize_t n = ::readlink("/proc/self/exe", buffer, size);]]
      "platform/text/ uses a POSIX call")
plant(platform/text/a.cpp [[#include <windows.h>]] "platform/text/ uses a Windows header outside win32/")
plant(platform/text/a.cpp [[#include "platform/files/input_file.h"]]
      "platform/text/ uses another part of the project")
plant(platform/text/a.cpp [[#include "platform/process/stop_signals.h"]]
      "platform/text/ uses another part of the project")
plant(platform/text/a.cpp [[#include <QString>]] "platform/text/ uses Qt")
plant(platform/process/a.cpp [[#include <signal.h>]] "platform/process/ uses a POSIX header")
plant(platform/process/a.h [[#include <sys/types.h>]]
      "platform/process/ uses a POSIX header")
plant(platform/process/a.cpp [[  if (::isatty(2) == 1) return;]]
      "platform/process/ uses a POSIX call")
plant(platform/process/a.cpp [[#include <windows.h>]]
      "platform/process/ uses a Windows header")
plant(platform/process/a.cpp [[#include "platform/files/directory.h"]]
      "platform/process/ uses the engine")
plant(platform/ui/a.cpp [[#include "platform/files/input_file.h"]] "platform/ui/ uses the file services")
plant(platform/ui/a.h [[#include "platform/process/stop_signals.h"]]
      "platform/ui/ uses the file services")
plant(archive/reader.cpp [[#include "platform/process/standard_streams.h"]]
      "archive/ uses the file services")
plant(platform/files/a.h [[#include <fcntl.h>]] "platform/files/ uses a POSIX header"
      archive/a.cpp [[#include "platform/files/a.h"]])
plant(platform/files/b.h [[#include <sys/stat.h>]] "platform/files/ uses a POSIX header"
      archive/a.h [[#include "platform/files/a.h"]]
      platform/files/a.h [[#include "platform/files/b.h"]])
plant(platform/ui/a.cpp [[#include "archive/pack.h"]] "platform/ui/ uses the engine")
plant(platform/ui/a.cpp [[#include "window/form1.h"]] "platform/ui/ uses the engine")
plant(window/a.cpp [[#include <unistd.h>]] "window/ uses a POSIX header")
plant(window/a.cpp [[  ::_exit(kFailed);]] "window/ uses a POSIX call")
plant(window/a.cpp [[  if (::isatty(1)) return;]] "window/ uses a POSIX call")
plant(window/a.cpp [[  _exit(1);]] "window/ uses a POSIX call")
plant(window/a.cpp [[#include <windows.h>]] "window/ uses a Windows header outside win32/")
plant(window/win32/a.cpp [[#include <windows.h>]] "")
plant(platform/ui/a.cpp [[#include <shellapi.h>]] "platform/ui/ uses a Windows header outside win32/")
plant(platform/ui/win32/a.cpp [[#include <shellapi.h>]] "")
plant(cli/a.cpp [[#include <QCoreApplication>]] "cli/ uses Qt")
plant(cli/a.cpp [[#include "window/form1.h"]] "cli/ uses the window")
plant(cli/a.cpp [[#include <unistd.h>]] "cli/ uses a POSIX header")
plant(cli/a.h [[#include <sys/stat.h>]] "cli/ uses a POSIX header")
plant(cli/a.cpp [[#include <signal.h>]] "cli/ uses a POSIX header")
plant(cli/a.cpp [[  if (::isatty(STDERR_FILENO) == 1) return;]] "cli/ uses a POSIX call")
plant(cli/a.cpp [[  return ::stat(path.c_str(), &st) == 0;]] "cli/ uses a POSIX call")
plant(cli/a.cpp [[#include <windows.h>]] "cli/ uses a Windows header")
plant(archive/a.cpp [[#include <io.h>]] "archive/ uses a Windows header")
plant(window/a.cpp [[#include <shellapi.h>]] "window/ uses a Windows header")
plant(window/form1_table.h [[#include <QString>]] "window/ uses Qt in the table of controls")
plant(window/form1_table.cpp [[#include <stdint.h>]]
      "window/ uses a system header in the table of controls")
plant(platform/files/a.cpp [[#include <windows.h>]] "platform/files/ uses a Windows header")

plant(archive/unpack.cpp [[  std::thread writer([&] { Write(); });]]
      "archive/ uses a thread start outside platform/concurrency")
plant(archive/pack.cpp [[  auto sum = std::async(std::launch::async, Sum);]]
      "archive/ uses a thread start outside platform/concurrency")
plant(archive/a.h [[#include <thread>]] "archive/ uses the thread library outside platform/concurrency")
plant(platform/files/copy.cpp [[  ::pthread_create(&thread, nullptr, Copy, this);]]
      "platform/ uses a thread start outside platform/concurrency")
plant(platform/ui/display_check.cpp [[  std::thread attempt(Connect);]]
      "platform/ uses a thread start outside platform/concurrency")
plant(platform/files/a.h [[#include <future>]]
      "platform/ uses the thread library outside platform/concurrency")
plant(window/a.cpp [[  threads_.emplace_back(std::thread(Run));]]
      "window/ uses a thread start outside platform/concurrency")
plant(cli/a.cpp [[  std::jthread progress(Show);]] "cli/ uses a thread start outside platform/concurrency")
plant(platform/concurrency/coming_files.cpp [[#include <sys/stat.h>]]
      "platform/concurrency/ uses a POSIX header outside posix/")


# Allowed: the engine on its text services and, in packing and unpacking,
# on its file services; the C++ library in the byte interfaces; POSIX in the
# sources in posix/, Windows in those in win32/; text on the C library's
# gettext; the window services on text; the window's own calls, the C++
# library's _Exit, and the CLI on the C library's option parser and the C++
# library's streams; a thread started in platform/concurrency, POSIX in its
# posix/ folder, and a pause elsewhere.
plant(archive/a.cpp [[#include "platform/text/translate.h"]] "")
plant(archive/unpack.cpp [[#include "platform/files/output_file.h"]] "")
plant(archive/pack.cpp [[#include "platform/files/input_file.h"]] "")
plant(platform/bytes/a.h [[#include <string_view>]] "")
plant(platform/files/a.h [[#include "platform/bytes/byte_source.h"]] "")
plant(platform/files/posix/a.cpp [[#include <fcntl.h>]] "")
plant(platform/files/posix/a.cpp [[  const int fd = ::open(path.c_str(), O_RDONLY);]] "")
plant(platform/files/win32/a.cpp [[#include <windows.h>]] "")
plant(platform/files/posix/a.h [[#include <signal.h>]] "" platform/files/posix/a.cpp
      [[#include "platform/files/posix/a.h"]])
plant(platform/text/posix/a.cpp [[#include <libintl.h>]] "")
plant(platform/text/posix/a.cpp [[const char* Tr(const char* text) { return dgettext(kDomain, text); }]] "")
plant(platform/text/win32/a.cpp [[#include <windows.h>]] "")
plant(platform/text/a.cpp [[#include <cerrno>]] "")
plant(platform/process/posix/a.cpp [[#include <signal.h>]] "")
plant(platform/process/posix/a.cpp [[  ::sigaction(SIGINT, &action, nullptr);]] "")
plant(platform/process/win32/a.cpp [[#include <io.h>]] "")
plant(platform/process/a.h [[#include "platform/text/translate.h"]] "")
plant(platform/ui/a.cpp [[#include "platform/concurrency/workers.h"]] "")
plant(platform/ui/a.cpp [[#include "platform/text/codepage.h"]] "")
plant(window/a.cpp [[  std::_Exit(kFailed);]] "")
plant(window/a.cpp [[  QApplication::exec(); close(); file.open(); // ::_exit(1)]] "")
plant(window/a.cpp [[#include "archive/pack.h"]] "")
plant(cli/a.cpp [[#include <getopt.h>]] "")
plant(cli/a.cpp [[  std::fprintf(stderr, "%s\n", ordnerpack::Tr(text));]] "")
plant(platform/concurrency/workers.cpp [[    thread = std::thread(std::move(body));]] "")
plant(platform/concurrency/posix/file_looks.cpp [[#include <sys/stat.h>]] "")
plant(window/a.cpp [[  std::this_thread::sleep_for(kPause);]] "")
plant(window/form1_table.cpp [[#include <optional>]] "")
plant(window/form1_layout.cpp [[#include <QString>]] "")

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "${count} planted lines judged as expected")
