# Makes the Debian package that the package tests unpack, as `make deb` makes it, in OUT: CPACK is the
# cpack program and CONFIG the CPackConfig.cmake of a build of the program alone. cpack's lines are
# shown only when it fails.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CPACK} -G DEB --config ${CONFIG} -B ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${output}")
endif()
file(TOUCH ${OUT}/made)
