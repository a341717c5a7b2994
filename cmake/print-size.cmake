file(SIZE "${FILE}" size)
get_filename_component(name "${FILE}" NAME)
math(EXPR kib "(${size} + 1023) / 1024")
message(STATUS "size of ${name}: ${size} bytes (${kib} KiB)")
