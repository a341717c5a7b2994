# The packed form of an executable linked with uninstaller/uninstaller.ld.
#
# VELMAR_UNPACK_STUB: the assembled start routine (uninstaller/unpack_stub.S), made by the target
# unpack_stub in uninstaller/CMakeLists.txt.
set(VELMAR_UNPACK_STUB ${CMAKE_BINARY_DIR}/uninstaller/unpack_stub.o)

# velmar_pack(target [UNPACKED_COPY path]): after each link, the import lookup tables and the
# zeros that end each section leave the file (cmake/tighten_pe.py), and then its code section is
# stored compressed (cmake/pack_pe.py). UNPACKED_COPY keeps the file as linked (and tightened)
# under that path, and prints its layout.
function(velmar_pack target)
  cmake_parse_arguments(PACK "" "UNPACKED_COPY" "" ${ARGN})
  set(commands COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/tighten_pe.py $<TARGET_FILE:${target}>)
  if(PACK_UNPACKED_COPY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${PACK_UNPACKED_COPY}
      COMMAND ${CMAKE_COMMAND} -DFILE=${PACK_UNPACKED_COPY}
              -P ${PROJECT_SOURCE_DIR}/cmake/print-size.cmake)
  endif()
  list(APPEND commands
    COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/pack_pe.py ${VELMAR_UNPACK_STUB}
            $<TARGET_FILE:${target}>)
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
  add_dependencies(${target} unpack_stub)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELMAR_UNPACK_STUB}
    ${PROJECT_SOURCE_DIR}/cmake/pack_pe.py ${PROJECT_SOURCE_DIR}/cmake/bit_lz.py
    ${PROJECT_SOURCE_DIR}/cmake/tighten_pe.py)
endfunction()
