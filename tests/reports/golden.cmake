# Runs quorvel-report and compares its page dump with a checked-in reference.
#   cmake -DTOOL=... -DTEMPLATE=... -DGOLDEN=... -DOUT=... -DARGS="a;b" -P golden.cmake
# With the environment variable QV_UPDATE_GOLDEN=1 the reference is rewritten instead.
execute_process(COMMAND ${TOOL} ${TEMPLATE} ${ARGS} ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "quorvel-report failed (${rc}): ${err}")
endif()
if("$ENV{QV_UPDATE_GOLDEN}" STREQUAL "1")
  file(COPY_FILE ${OUT} ${GOLDEN})
  message(STATUS "updated ${GOLDEN}")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${GOLDEN} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  execute_process(COMMAND diff -u ${GOLDEN} ${OUT} OUTPUT_VARIABLE delta)
  message(FATAL_ERROR "page dump differs from ${GOLDEN}:\n${delta}")
endif()
