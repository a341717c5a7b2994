file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
math(EXPR kib "(${size} + 1023) / 1024")
message(STATUS "size of ${name}: ${size} bytes (${kib} KiB)")
# The headers and each section, in memory and in the file.
execute_process(COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/pe_layout.py ${FILE})
