# The packed form of an executable linked with uninstaller/uninstaller.ld.
#
# VELMAR_UNPACK_STUB: the assembled start routine (uninstaller/unpack_stub.S), made by the target
# unpack_stub in uninstaller/CMakeLists.txt.
set(VELMAR_UNPACK_STUB ${CMAKE_BINARY_DIR}/uninstaller/unpack_stub.o)

# velmar_finish_uninstaller(target [PACKED_COPY path]): after each link, the import lookup
# tables and the zeros that end each section leave the file (cmake/tighten_pe.py), and then its
# code section is stored compressed (cmake/pack_pe.py). With PACKED_COPY the target's file stays
# as linked (and tightened) and the packed form is written under that path, whose layout is
# printed; without it the target's file itself is packed. (Not the packer's velmar_pack, which
# an author's build calls to describe and pack an installation.)
function(velmar_finish_uninstaller target)
  cmake_parse_arguments(PACK "" "PACKED_COPY" "" ${ARGN})
  set(commands COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/tighten_pe.py $<TARGET_FILE:${target}>)
  if(PACK_PACKED_COPY)
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${target}> ${PACK_PACKED_COPY}
      COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/pack_pe.py ${VELMAR_UNPACK_STUB}
              ${PACK_PACKED_COPY}
      COMMAND ${CMAKE_COMMAND} -DFILE=${PACK_PACKED_COPY}
              -P ${PROJECT_SOURCE_DIR}/cmake/print-size.cmake)
  else()
    list(APPEND commands
      COMMAND python3 ${PROJECT_SOURCE_DIR}/cmake/pack_pe.py ${VELMAR_UNPACK_STUB}
              $<TARGET_FILE:${target}>)
  endif()
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
  add_dependencies(${target} unpack_stub)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VELMAR_UNPACK_STUB}
    ${PROJECT_SOURCE_DIR}/cmake/pack_pe.py ${PROJECT_SOURCE_DIR}/cmake/bit_lz.py
    ${PROJECT_SOURCE_DIR}/cmake/tighten_pe.py ${PROJECT_SOURCE_DIR}/cmake/pe_headers.py)
endfunction()
