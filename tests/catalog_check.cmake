# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a translation (PO) leaves a text of the template (POT)
# untranslated, fuzzy or out altogether, or when msgfmt finds a fault in it
# (a placeholder missing from a translation, a broken plural form).
execute_process(COMMAND ${MSGFMT} --check --statistics --output-file=/dev/null ${PO}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(STRIP "${out}" out)
message(STATUS "${PO}: ${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "msgfmt finds faults in ${PO}")
endif()
if(out MATCHES "fuzzy|untranslated")
  message(FATAL_ERROR "${PO} has fuzzy or untranslated texts: ${out}")
endif()
# Every text of the template must be in the translation, translated.
execute_process(COMMAND ${MSGCMP} ${PO} ${POT} RESULT_VARIABLE status ERROR_VARIABLE missing)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PO} lacks texts of ${POT}; update it with msgmerge:\n${missing}")
endif()
