# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder and checks what a package needs:
# every file in its place, each icon of the size its folder names, and the
# desktop entry, icon and AppStream data naming one another.
#   cmake -DBUILD_DIR=... -DAPP_ID=... -DCOMPLETION_DIR=... -DWITH_MAN=ON|OFF
#         -P check_install.cmake
set(root ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${root})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${root}
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    bin/ordnerpack
    bin/ordnerpack-cli
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    ${COMPLETION_DIR}/ordnerpack-cli
    share/doc/ordnerpack/copyright
    share/doc/ordnerpack/changelog.gz
    share/locale/en/LC_MESSAGES/ordnerpack.mo)
set(sizes 16 22 24 32 48 64 128 256)
foreach(size IN LISTS sizes)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
if(WITH_MAN)
  foreach(dir man/man1 man/de/man1)
    list(APPEND expected share/${dir}/ordnerpack.1.gz share/${dir}/ordnerpack-cli.1.gz)
  endforeach()
endif()

set(problems "")
foreach(path IN LISTS expected)
  if(NOT EXISTS ${root}/${path})
    list(APPEND problems "missing: ${path}")
  endif()
endforeach()

# The installed program finds the installed catalog, wherever the prefix is.
execute_process(COMMAND env -u LANGUAGE LC_ALL=en_US.UTF-8 ${root}/bin/ordnerpack-cli --help
                OUTPUT_VARIABLE help)
if(NOT help MATCHES "^Usage:")
  list(APPEND problems "the installed ordnerpack-cli ignores its English catalog")
endif()
# man picks the German pages under a German locale, the English ones else.
find_program(MAN man)
if(WITH_MAN AND MAN)
  foreach(case "de_DE.UTF-8|man/de/man1" "en_US.UTF-8|man/man1" "C.UTF-8|man/man1")
    string(REPLACE "|" ";" case "${case}")
    list(GET case 0 locale)
    list(GET case 1 dir)
    # MANPATH as a user sets it: man looks in its language folders first
    # (with -M it would not).
    execute_process(COMMAND env -u LANGUAGE LC_ALL=${locale} MANPATH=${root}/share/man ${MAN} -w
                            ordnerpack-cli
                    OUTPUT_VARIABLE page OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT page STREQUAL "${root}/share/${dir}/ordnerpack-cli.1.gz")
      list(APPEND problems "under ${locale} man finds \"${page}\", not ${dir}")
    endif()
  endforeach()
endif()

# A PNG's width and height stand at bytes 16 to 23, big-endian.
foreach(size IN LISTS sizes)
  set(icon ${root}/share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
  if(EXISTS ${icon})
    file(READ ${icon} header OFFSET 16 LIMIT 8 HEX)
    string(SUBSTRING ${header} 0 8 width_hex)
    string(SUBSTRING ${header} 8 8 height_hex)
    math(EXPR width "0x${width_hex}")
    math(EXPR height "0x${height_hex}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
      list(APPEND problems "${size}x${size} icon is ${width}x${height}")
    endif()
  endif()
endforeach()

set(desktop ${root}/share/applications/${APP_ID}.desktop)
if(EXISTS ${desktop})
  file(STRINGS ${desktop} icon_line REGEX "^Icon=")
  if(NOT icon_line STREQUAL "Icon=${APP_ID}")
    list(APPEND problems "desktop entry names the icon as ${icon_line}")
  endif()
  file(STRINGS ${desktop} mime_line REGEX "^MimeType=")
  if(mime_line)
    list(APPEND problems "desktop entry claims file types: ${mime_line}")
  endif()
endif()
set(metainfo ${root}/share/metainfo/${APP_ID}.metainfo.xml)
if(EXISTS ${metainfo})
  file(READ ${metainfo} text)
  if(NOT text MATCHES "<id>${APP_ID}</id>"
     OR NOT text MATCHES "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
    list(APPEND problems "AppStream data names another id or desktop file")
  endif()
endif()

file(REMOVE_RECURSE ${root})
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "${text}")
endif()
