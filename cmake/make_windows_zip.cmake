# SPDX-License-Identifier: GPL-3.0-or-later
# Stages PROGRAMS and TEXTS (as NAME.txt with Windows line ends) in STAGE and
# zips them into OUTPUT, dated EPOCH, in that order.
#   cmake -DZIP=zip -DEPOCH=... -DOUTPUT=... -DSTAGE=... -DPROGRAMS=a.exe;b.exe -DTEXTS=a;b -P ...
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE})
set(names "")
foreach(path IN LISTS PROGRAMS)
  get_filename_component(program ${path} NAME)
  file(COPY_FILE ${path} ${STAGE}/${program})
  list(APPEND names ${program})
endforeach()
foreach(text IN LISTS TEXTS)
  get_filename_component(name ${text} NAME_WE)
  file(READ ${text} content)
  string(REPLACE "\r\n" "\n" content "${content}")
  string(REPLACE "\n" "\r\n" content "${content}")
  file(WRITE ${STAGE}/${name}.txt "${content}")
  list(APPEND names ${name}.txt)
endforeach()
foreach(name IN LISTS names)
  if(name MATCHES "[.]exe$")
    file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
         GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${STAGE}/${name} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND touch -d @${EPOCH} ${STAGE}/${name} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
file(REMOVE ${OUTPUT})
# -X: no extra fields (owners, further times); -D: no folder entries; the
# DOS times in UTC.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -q -X -D -9 ${OUTPUT} ${names}
                WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
