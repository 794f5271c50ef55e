# cmake -DNM=<nm> -DMODULE=<shared object> -DEXPECTED=<name,name,...> -P ExpectExports.cmake
# Fails unless the module's dynamic symbol table defines exactly the expected names.
execute_process(COMMAND "${NM}" -D --defined-only --format=just-symbols "${MODULE}"
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE} (${rc}): ${err}")
endif()
string(STRIP "${out}" out)
string(REPLACE "\n" ";" exported "${out}")
string(REPLACE "," ";" expected "${EXPECTED}")
list(SORT exported)
list(SORT expected)
if(NOT exported STREQUAL expected)
  list(LENGTH exported count)
  string(REPLACE ";" "\n  " shown "${exported}")
  message(FATAL_ERROR "FAILED: ${MODULE} exports ${count} symbols, expected only ${EXPECTED}:\n  ${shown}")
endif()
message(STATUS "exports: ${EXPECTED}")
