# Checks krxInstallHelper.dll as `objdump -p` shows it: the export directory names the library
# and holds exactly the three undecorated exports with their ordinals, no entry point and no
# TLS directory (so the loader runs none of the plug-in's code), and nothing imported but
# kernel32 and advapi32 (no C runtime DLL whose start-up would come with it).
# Usage: cmake -DOBJDUMP=<objdump> -DPLUGIN=<dll> -P check_export_table.cmake
if(NOT OBJDUMP OR NOT PLUGIN)
  message(FATAL_ERROR "OBJDUMP and PLUGIN must be given")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${PLUGIN}
  OUTPUT_VARIABLE dump ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p failed (${result}): ${errors}")
endif()

set(failures "")
macro(expect_match regex what)
  if(NOT dump MATCHES "${regex}")
    string(APPEND failures "  ${what}\n")
  endif()
endmacro()

expect_match("\nAddressOfEntryPoint[ \t]+00000000\n" "no entry point (AddressOfEntryPoint 0)")
expect_match("\nEntry 9 00000000 00000000 Thread Storage Directory" "no TLS directory")
expect_match("\nName[ \t]+[0-9a-fA-F]+ krxInstallHelper\\.dll\n"
             "export directory named krxInstallHelper.dll")
expect_match("\nOrdinal Base[ \t]+1\n" "ordinal base 1")
expect_match("\n\tExport Address Table[ \t]+00000003\n" "three export addresses")

# Name table rows read "[ index] name", the index counting from the ordinal base.
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start LESS 0)
  string(APPEND failures "  an export name table\n")
  set(exports "")
else()
  string(SUBSTRING "${dump}" ${start} -1 names)
  string(REGEX MATCHALL "\n\t\\[ *[0-9]+\\] [^\n]*" rows "${names}")
  set(exports "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n\t\\[ *([0-9]+)\\] (.*)$" "\\1;\\2" fields "${row}")
    list(GET fields 0 index)
    list(GET fields 1 name)
    math(EXPR ordinal "${index} + 1")
    list(APPEND exports "${ordinal} ${name}")
  endforeach()
endif()
set(expected "3 AdvancedEntry" "1 EntryPoint11" "2 EntryPoint3")
if(NOT exports STREQUAL expected)
  string(APPEND failures "  exports '${expected}', found '${exports}'\n")
endif()

string(REGEX MATCHALL "\n\tDLL Name: [^\n]*" imports "${dump}")
string(REPLACE "\n\tDLL Name: " "" imports "${imports}")
string(TOUPPER "${imports}" imports)
list(SORT imports)
if(NOT imports STREQUAL "ADVAPI32.DLL;KERNEL32.DLL")
  string(APPEND failures "  imports only ADVAPI32.dll and KERNEL32.dll, found '${imports}'\n")
endif()

if(failures)
  message(FATAL_ERROR "${PLUGIN} does not have:\n${failures}\nobjdump -p said:\n${dump}")
endif()
message(STATUS "export table of ${PLUGIN}: ${exports}")
