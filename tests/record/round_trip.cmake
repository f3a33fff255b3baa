# Records the C host's run through the recorder (RECORDER) into OUT, checks
# that it is the kept recording (GOLDEN) byte for byte, and replays it.
set(ENV{NUMRT_RECORD} ${OUT})
file(REMOVE ${OUT})
execute_process(COMMAND ${HOST} ${RECORDER} RESULT_VARIABLE status OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the C host through the recorder failed (${status}):\n${output}${errors}")
endif()
file(READ ${OUT} got)
file(READ ${GOLDEN} want)
if(NOT got STREQUAL want)
  message(FATAL_ERROR "the recording of the C host is not ${GOLDEN} (when the host's calls "
                      "changed on purpose, copy ${OUT} over it):\n${got}")
endif()
execute_process(COMMAND ${CHECK} --library ${LIBRARY} check ${OUT} RESULT_VARIABLE status
                OUTPUT_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output MATCHES "4 calls, 0 differ")
  message(FATAL_ERROR "the replay of ${OUT} failed (${status}):\n${output}")
endif()
message(STATUS "${output}")
