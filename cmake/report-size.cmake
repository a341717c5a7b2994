# velmar_report_size(target): prints the size of the target's file after every link, so that
# the size of what ships with every installation is seen on each build.
function(velmar_report_size target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/cmake/print-size.cmake
    VERBATIM)
endfunction()
