# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the compiled catalogs of po/ (each language of ORDNERPACK_LANGUAGES)
# into a target, as byte arrays of a generated source: a program that stands
# alone on Windows carries its languages within itself.
function(ordnerpack_embed_catalogs target)
  set(output ${CMAKE_BINARY_DIR}/generated/embedded_catalogs.cpp)
  set(catalogs "")
  foreach(language IN LISTS ORDNERPACK_LANGUAGES)
    list(APPEND catalogs ${CMAKE_BINARY_DIR}/share/locale/${language}/LC_MESSAGES/ordnerpack.mo)
  endforeach()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} "-DLANGUAGES=${ORDNERPACK_LANGUAGES}" "-DCATALOGS=${catalogs}"
            -DOUTPUT=${output} -P ${PROJECT_SOURCE_DIR}/cmake/embed_catalogs.cmake
    DEPENDS ${catalogs} ${PROJECT_SOURCE_DIR}/cmake/embed_catalogs.cmake
    COMMENT "Catalogs built into the program"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  add_dependencies(${target} ordnerpack_catalogs)
endfunction()
