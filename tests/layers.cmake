# SPDX-License-Identifier: GPL-3.0-or-later
# The layer rules, read from the sources: which folder may include what, and
# where POSIX may be called. Fails with every broken rule, by file and line.
#   cmake -DSOURCE_DIR=<tree> -P tests/layers.cmake
cmake_minimum_required(VERSION 3.25)

set(qt_header "^<(Q[A-Za-z]|Qt|qt|qpa/)")
set(posix_header
    "^<(unistd|fcntl|dirent|poll|netdb|pthread|signal|termios|pwd|grp|dlfcn|spawn|sched|semaphore|syslog|fnmatch|glob|libgen|utime|aio|mqueue|strings|wordexp|iconv|langinfo|regex|ftw|sys/[a-z_]+|netinet/[a-z_]+|arpa/[a-z_]+|linux/[a-z_]+|acl/[a-z_]+)[.]h>$")
# A call into the global namespace is how this code calls POSIX (::open,
# ::_exit); the bare names are those that are POSIX alone.
set(posix_call
    "(^|[^A-Za-z0-9_:.>])(::[a-z_][a-z0-9_]*|_exit|fork|vfork|execl[ep]*|execv[ep]*|isatty|getpid|kill|sigaction|sigprocmask|pipe2?|dup2?|fsync|sync_file_range)[ \t]*[(]")
set(descriptor_call "fd[ \t]*[(][ \t]*[)]")
# The services that open, list, read and write files, and those of the
# process: all of platform/files but the concurrency classes (the byte
# writer on a thread, the waiting and the thread start, which the format and
# the window services use too), and all of platform/process.
set(file_services
    "^\"platform/(process/[^\"]*|files/(input_file|output_file|directory|listing|paths|file_handle|at_path|file_rights|read_failure|write_back)[.]h|files/(posix|win32)/[^\"]*|concurrency/(coming_files|file_looks|size_sum|ordered_files)[.]h)\"$")
# Every header outside the C++ library (a C++ library header has no ".h").
set(system_header "^<[^>]*[.]h>$")
# Threads start in platform/concurrency alone (Workers), with their signals
# blocked and a refusal handled.
set(thread_start
    "(^|[^A-Za-z0-9_:])(::)?(std::(thread|jthread|async)|pthread_create|_beginthreadex|CreateThread)([^A-Za-z0-9_]|$)")
set(thread_header "^<(thread|future)>$")

# The headers of the Windows API and of its C runtime.
set(windows_header
    "^<(windows|winbase|winnt|winternl|shellapi|shlobj|psapi|io|direct|process|conio|share)[.]h>$")

# rule(<folder> <which files> <INCLUDE or CODE> <regex> <what it forbids>)
# Which files: ALL of the folder; ALL_BUT_<regex>: those whose path from the
# root does not match <regex>; REACHED_FROM_<folder>: its headers that the
# sources of that other folder include, directly or through each other; or
# OUTSIDE_<sub>: all but those below <folder>/<sub>/.
# An INCLUDE rule looks at the name in each #include (<...> or "..."), a CODE
# rule at each line with its // comment removed.
set(rules "")
function(rule folder files kind regex what)
  set(rules ${rules} "${folder}" "${files}" "${kind}" "${regex}" "${what}" PARENT_SCOPE)
endfunction()

rule(archive ALL INCLUDE "${qt_header}" "Qt")
rule(archive ALL INCLUDE "${posix_header}" "a POSIX header")
rule(archive ALL INCLUDE "${windows_header}" "a Windows header")
rule(archive ALL INCLUDE "^\"(window|platform/ui|cli)/" "the window, the window services or the CLI")
rule(archive ALL CODE "${posix_call}" "a POSIX call")
rule(archive ALL CODE "${descriptor_call}" "a file descriptor")
# The format works on bytes; only packing and unpacking know files.
rule(archive "ALL_BUT_^archive/(pack|unpack)[.]cpp$" INCLUDE "${file_services}" "the file services")

rule(platform/bytes ALL INCLUDE "${system_header}" "a system header")
rule(platform/bytes ALL INCLUDE "^\"(archive|window|cli|platform/(text|process|files|concurrency|ui))/"
     "another part of the project")

# Text needs nothing of the system but the C library's gettext; Windows'
# own calls only in win32/.
rule(platform/text ALL INCLUDE "${qt_header}" "Qt")
rule(platform/text ALL INCLUDE "${posix_header}" "a POSIX header")
rule(platform/text ALL CODE "${posix_call}" "a POSIX call")
rule(platform/text OUTSIDE_win32 INCLUDE "${windows_header}" "a Windows header outside win32/")
rule(platform/text ALL INCLUDE "^\"(archive|window|cli|platform/(process|files|ui))/"
     "another part of the project")

# The process and the files: each system's calls by their place, posix/ or
# win32/, behind headers that name no type of either.
rule(platform/process ALL INCLUDE "${qt_header}" "Qt")
rule(platform/process ALL INCLUDE "^\"(archive|window|cli|platform/(files|ui))/"
     "the engine, the file services, the window or the CLI")
# (Windows' C runtime has headers of the same names, for win32/.)
rule(platform/process "ALL_BUT_^platform/process/(posix|win32)/" INCLUDE "${posix_header}"
     "a POSIX header outside posix/")
rule(platform/process "ALL_BUT_^platform/process/(posix|win32)/" CODE "${posix_call}"
     "a POSIX call outside posix/")
rule(platform/process OUTSIDE_win32 INCLUDE "${windows_header}" "a Windows header outside win32/")
rule(platform/files ALL INCLUDE "${qt_header}" "Qt")
rule(platform/files ALL INCLUDE "^\"(archive|window|platform/ui|cli)/" "the engine, the window or the CLI")
rule(platform/files REACHED_FROM_archive INCLUDE "${posix_header}"
     "a POSIX header in a header the engine includes")
rule(platform/files "ALL_BUT_^(platform/files/(posix|win32)/|platform/files/write_back[.](cpp|h)$)" INCLUDE
     "${posix_header}" "a POSIX header outside posix/")
rule(platform/files "ALL_BUT_^(platform/files/(posix|win32)/|platform/files/write_back[.](cpp|h)$)" CODE
     "${posix_call}" "a POSIX call outside posix/")
rule(platform/files OUTSIDE_win32 INCLUDE "${windows_header}" "a Windows header outside win32/")

# The window services build on text, not on the file services.
rule(platform/concurrency ALL INCLUDE "${qt_header}" "Qt")
rule(platform/concurrency ALL INCLUDE "^\"(archive|window|platform/ui|cli)/"
     "the engine, the window or the CLI")
rule(platform/concurrency REACHED_FROM_archive INCLUDE "${posix_header}"
     "a POSIX header in a header the engine includes")
# The system's calls stand in posix/ (or win32/), behind headers naming no
# type of the system's own.
rule(platform/concurrency "ALL_BUT_^platform/concurrency/(posix|win32)/" INCLUDE
     "${posix_header}" "a POSIX header outside posix/")
rule(platform/concurrency "ALL_BUT_^platform/concurrency/(posix|win32)/" CODE
     "${posix_call}" "a POSIX call outside posix/")
rule(archive ALL CODE "${thread_start}" "a thread start outside platform/concurrency")
rule(archive ALL INCLUDE "${thread_header}" "the thread library outside platform/concurrency")
rule(platform "ALL_BUT_^platform/concurrency/" CODE "${thread_start}"
     "a thread start outside platform/concurrency")
rule(platform "ALL_BUT_^platform/concurrency/" INCLUDE "${thread_header}"
     "the thread library outside platform/concurrency")
rule(window ALL CODE "${thread_start}" "a thread start outside platform/concurrency")
rule(window ALL INCLUDE "${thread_header}" "the thread library outside platform/concurrency")
rule(cli ALL CODE "${thread_start}" "a thread start outside platform/concurrency")
rule(cli ALL INCLUDE "${thread_header}" "the thread library outside platform/concurrency")
rule(platform/ui ALL INCLUDE "^\"(archive|window|cli)/" "the engine, the window or the CLI")
rule(platform/ui ALL INCLUDE "${file_services}" "the file services")
rule(platform/ui OUTSIDE_win32 INCLUDE "${windows_header}" "a Windows header outside win32/")

rule(window ALL INCLUDE "${posix_header}" "a POSIX header")
# The Windows window calls the system in win32/ alone.
rule(window OUTSIDE_win32 INCLUDE "${windows_header}" "a Windows header outside win32/")
rule(window ALL CODE "${posix_call}" "a POSIX call")
rule(window ALL INCLUDE "^\"cli/" "the CLI")
# Form1's table of controls is read by the Qt window and the Win32 window
# alike: plain C++, no toolkit, no system.
set(form1_table "ONLY_^window/form1_table[.](cpp|h)$")
rule(window "${form1_table}" INCLUDE "${qt_header}" "Qt in the table of controls")
rule(window "${form1_table}" INCLUDE "${system_header}" "a system header in the table of controls")
rule(cli ALL INCLUDE "${qt_header}" "Qt")
rule(cli ALL INCLUDE "${posix_header}" "a POSIX header")
rule(cli ALL CODE "${posix_call}" "a POSIX call")
rule(cli ALL INCLUDE "${windows_header}" "a Windows header")
rule(cli ALL INCLUDE "^\"(window|platform/ui)/" "the window or the window services")

# The lines of `file` as a list, safe from CMake's list syntax.
function(read_lines file out)
  file(READ ${file} text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The headers of `folder` that the sources of `from` include, directly or
# through other headers of the project.
function(headers_reached from folder out)
  file(GLOB_RECURSE pending ${SOURCE_DIR}/${from}/*.h ${SOURCE_DIR}/${from}/*.cpp)
  set(seen "")
  set(reached "")
  while(pending)
    list(POP_FRONT pending source)
    if(source IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${source})
    read_lines(${source} lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(header ${SOURCE_DIR}/${CMAKE_MATCH_1})
        if(EXISTS ${header})
          list(APPEND pending ${header})
          if(CMAKE_MATCH_1 MATCHES "^${folder}/")
            list(APPEND reached ${header})
          endif()
        endif()
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES reached)
  set(${out} "${reached}" PARENT_SCOPE)
endfunction()

set(broken "")
list(LENGTH rules length)
math(EXPR last "${length} - 1")
foreach(at RANGE 0 ${last} 5)
  math(EXPR i1 "${at} + 1")
  math(EXPR i2 "${at} + 2")
  math(EXPR i3 "${at} + 3")
  math(EXPR i4 "${at} + 4")
  list(GET rules ${at} folder)
  list(GET rules ${i1} files)
  list(GET rules ${i2} kind)
  list(GET rules ${i3} regex)
  list(GET rules ${i4} what)
  if(files MATCHES "^REACHED_FROM_(.+)$")
    headers_reached(${CMAKE_MATCH_1} ${folder} sources)
  elseif(files MATCHES "^OUTSIDE_(.+)$")
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "^${SOURCE_DIR}/${folder}/${CMAKE_MATCH_1}/")
  else()
    file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
    if(files MATCHES "^ALL_BUT_(.+)$")
      set(spared "${CMAKE_MATCH_1}")
      set(all ${sources})
      set(sources "")
      foreach(source IN LISTS all)
        file(RELATIVE_PATH path ${SOURCE_DIR} ${source})
        if(NOT path MATCHES "${spared}")
          list(APPEND sources ${source})
        endif()
      endforeach()
    elseif(files MATCHES "^ONLY_(.+)$")
      set(chosen "${CMAKE_MATCH_1}")
      set(all ${sources})
      set(sources "")
      foreach(source IN LISTS all)
        file(RELATIVE_PATH path ${SOURCE_DIR} ${source})
        if(path MATCHES "${chosen}")
          list(APPEND sources ${source})
        endif()
      endforeach()
    endif()
  endif()
  foreach(source IN LISTS sources)
    read_lines(${source} lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(kind STREQUAL "INCLUDE")
        if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]*[>\"])")
          continue()
        endif()
        set(subject "${CMAKE_MATCH_1}")
      else()
        string(REGEX REPLACE "//.*$" "" subject "${line}")
      endif()
      if(subject MATCHES "${regex}")
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        string(STRIP "${line}" line)
        list(APPEND broken "${shown}:${number}: ${folder}/ uses ${what}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n" text)
  message(FATAL_ERROR "Layer rules broken:\n${text}")
endif()
