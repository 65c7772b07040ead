# SPDX-License-Identifier: GPL-3.0-or-later
# Each target reaches the headers of the folders it owns and of the targets
# it links, and no others. A header is included by its path from the project
# root ("archive/pack.h"), so every owned folder is linked, under that same
# path, into an include root of the target's own in the build tree; that root
# is what the target passes on to the targets that link it.
function(ordnerpack_header_folders target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(folder IN LISTS ARGN)
    set(link ${root}/${folder})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
