# velmar_pack(<target> OUTPUT <copy.exe>
#             [DESCRIPTION <description.json>]
#             [NAME <text>] [TREE <folder> <path> [<folder> <path>]...] [REG <file>...]
#             [OWNED <key>...] [EXISTING <key>...] [SHARED <path>...] [SHARED_COM <path>...]
#             [BACKUP <copy>=<target>[=<file>]...] [CODE_PAGE <number>|latin1]
#             [INTERFACE <fragment.json>] [SCHEMA <uri>]
#             [STUB <uninstaller.exe> | PACKED] [STRICT] [DEPENDS <target or file>...]
#             [EXCLUDE_FROM_ALL])
#
# Adds the target <target>, which writes the uninstaller copy OUTPUT as a step of the build.
# With DESCRIPTION it packs that description, again whenever the description, the stub, the
# packer or a file of DEPENDS changes. Otherwise it first describes the installation with the
# options after DESCRIPTION above, each given to `velmar-pack describe` as its option of the
# same name (TREE's folder and path as --tree <folder> --to <path>), into
# <target>.description.json beside OUTPUT, and packs that; since the contents of a staged folder
# are not known when the build is configured, it does both on every build.
# The stub is STUB, the installed uninstaller, or with PACKED its packed form. STRICT makes
# warnings errors, which fail the build. DEPENDS names what must be built first, such as the
# target that stages the installation's folder. Relative input paths are taken from the
# current source folder, OUTPUT from the current build folder.
function(velmar_pack target)
  cmake_parse_arguments(PARSE_ARGV 1 VP "STRICT;PACKED;EXCLUDE_FROM_ALL"
    "OUTPUT;DESCRIPTION;NAME;CODE_PAGE;INTERFACE;SCHEMA;STUB"
    "TREE;REG;OWNED;EXISTING;SHARED;SHARED_COM;BACKUP;DEPENDS")
  if(VP_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "velmar_pack(${target}): unknown arguments: ${VP_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT VP_OUTPUT)
    message(FATAL_ERROR "velmar_pack(${target}): OUTPUT names the uninstaller copy to write")
  endif()
  get_filename_component(output "${VP_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")

  if(VP_STUB AND VP_PACKED)
    message(FATAL_ERROR "velmar_pack(${target}): STUB or PACKED, not both")
  elseif(VP_STUB)
    get_filename_component(stub "${VP_STUB}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  elseif(VP_PACKED)
    set(stub "${VELMAR_UNINSTALLER_PACKED}")
  else()
    set(stub "${VELMAR_UNINSTALLER}")
  endif()
  if(NOT VP_STUB AND NOT Velmar_Runtime_FOUND)
    message(FATAL_ERROR "velmar_pack(${target}): this installation of the packer has no "
                        "uninstaller (${stub}): give STUB")
  endif()

  set(strict)
  if(VP_STRICT)
    set(strict --strict)
  endif()
  set(describe)
  foreach(option NAME CODE_PAGE SCHEMA)
    if(DEFINED VP_${option})
      string(TOLOWER "--${option}" flag)
      string(REPLACE "_" "-" flag "${flag}")
      list(APPEND describe "${flag}" "${VP_${option}}")
    endif()
  endforeach()
  set(inputs)
  if(VP_INTERFACE)
    get_filename_component(file "${VP_INTERFACE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND describe --interface "${file}")
    list(APPEND inputs "${file}")
  endif()
  list(LENGTH VP_TREE count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "velmar_pack(${target}): TREE takes pairs of a staged folder and the "
                        "path it is installed to")
  endif()
  while(VP_TREE)
    list(POP_FRONT VP_TREE folder path)
    get_filename_component(folder "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND describe --tree "${folder}" --to "${path}")
  endwhile()
  foreach(file IN LISTS VP_REG)
    get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND describe --reg "${file}")
    list(APPEND inputs "${file}")
  endforeach()
  foreach(option OWNED EXISTING SHARED SHARED_COM BACKUP)
    string(TOLOWER "--${option}" flag)
    string(REPLACE "_" "-" flag "${flag}")
    foreach(value IN LISTS VP_${option})
      list(APPEND describe "${flag}" "${value}")
    endforeach()
  endforeach()

  if(NOT VP_DESCRIPTION AND NOT describe)
    message(FATAL_ERROR "velmar_pack(${target}): DESCRIPTION, or the options of describe (NAME, "
                        "TREE, REG, ...)")
  endif()

  get_filename_component(folder "${output}" DIRECTORY)
  file(MAKE_DIRECTORY "${folder}")
  if(VP_DESCRIPTION)
    if(describe)
      message(FATAL_ERROR "velmar_pack(${target}): DESCRIPTION packs a description as it is; "
                          "the options of describe make one")
    endif()
    get_filename_component(description "${VP_DESCRIPTION}" ABSOLUTE
                           BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    add_custom_command(OUTPUT "${output}"
      COMMAND Velmar::velmar-pack pack ${strict} -- "${description}" "${stub}" "${output}"
      DEPENDS "${description}" "${stub}" "${VELMAR_PACK_EXECUTABLE}" ${VP_DEPENDS}
      COMMENT "Packing ${description} onto ${output}"
      VERBATIM)
  else()
    # A symbolic output that is never written: the step runs on every build.
    set(description "${folder}/${target}.description.json")
    set(always "${CMAKE_CURRENT_BINARY_DIR}/${target}.describe-always")
    set_source_files_properties("${always}" PROPERTIES SYMBOLIC TRUE)
    add_custom_command(OUTPUT "${output}" "${description}" "${always}"
      COMMAND Velmar::velmar-pack describe ${describe} ${strict} -o "${description}"
      COMMAND Velmar::velmar-pack pack ${strict} -- "${description}" "${stub}" "${output}"
      DEPENDS ${inputs} "${stub}" "${VELMAR_PACK_EXECUTABLE}" ${VP_DEPENDS}
      COMMENT "Describing ${target} and packing it onto ${output}"
      VERBATIM)
  endif()
  set(all ALL)
  if(VP_EXCLUDE_FROM_ALL)
    set(all)
  endif()
  add_custom_target(${target} ${all} DEPENDS "${output}")
  set_property(TARGET ${target} PROPERTY VELMAR_COPY "${output}")
endfunction()
