# SPDX-License-Identifier: GPL-3.0-or-later
# Writes OUTPUT, a C++ source holding each file of CATALOGS as the bytes of
# the catalog for the language at the same place in LANGUAGES.
#   cmake -DLANGUAGES=en -DCATALOGS=.../ordnerpack.mo -DOUTPUT=... -P embed_catalogs.cmake
set(text "// SPDX-License-Identifier: GPL-3.0-or-later\n")
string(APPEND text "// Made by cmake/embed_catalogs.cmake from the catalogs of po/.\n")
string(APPEND text "#include \"platform/text/win32/embedded_catalogs.h\"\n\n")
string(APPEND text "namespace ordnerpack::win32 {\nnamespace {\n\n")
set(table "")
set(index 0)
foreach(catalog IN LISTS CATALOGS)
  list(GET LANGUAGES ${index} language)
  file(READ ${catalog} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  string(APPEND text "const unsigned char k_${language}[] = {\n${bytes}\n};\n\n")
  string(APPEND table "    {\"${language}\", k_${language}, sizeof k_${language}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "}  // namespace\n\n")
string(APPEND text "const EmbeddedCatalog kEmbeddedCatalogs[] = {\n${table}};\n")
string(APPEND text "const std::size_t kEmbeddedCatalogCount = ${index};\n\n")
string(APPEND text "}  // namespace ordnerpack::win32\n")
file(WRITE ${OUTPUT} "${text}")
