# Runs the example C host (HOST) on a library file (LIBRARY) and checks its
# output.
include(${CHECKS})
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${HOST} ${LIBRARY} OUTPUT_VARIABLE output ERROR_VARIABLE errors
                RESULT_VARIABLE result)
numrt_check_host_output("example C host" "${output}${errors}" "${result}")
