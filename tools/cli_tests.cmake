# End-to-end runs of the command: the output and the exit status a user sees.
function(numrt_cli_test name expected)
  add_test(NAME cli.${name} COMMAND numrt_cli --library $<TARGET_FILE:numrt> ${ARGN})
  set_tests_properties(cli.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" LABELS cli)
endfunction()
function(numrt_cli_failure name expected)
  add_test(NAME cli.${name} COMMAND numrt_cli --library $<TARGET_FILE:numrt> ${ARGN})
  # The message must appear and the exit status must be non-zero.
  set_tests_properties(cli.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" WILL_FAIL FALSE
                                              LABELS cli)
  add_test(NAME cli.${name}.status COMMAND numrt_cli --library $<TARGET_FILE:numrt> ${ARGN})
  set_tests_properties(cli.${name}.status PROPERTIES WILL_FAIL TRUE LABELS cli)
endfunction()

# Conversions of the frame, shown as bit patterns.
numrt_cli_test(convert_rounds_half_even "^2\n$" -b "Long(2.5)")
numrt_cli_test(convert_with_type "^4 as Long\n$" -b -t "Long(3.5)")
numrt_cli_test(explain_shows_the_call
               "slot 22 ConvertNarrow\\(Double 0x4004000000000000 \\(2.5\\)\\) typeword 0x00020000 -> Long 2"
               -x -b "Long(2.5)")
numrt_cli_test(long_arithmetic_in_the_host "^5\n$" -b "2 + 3")
# Faults in the expression name their column.
numrt_cli_failure(unknown_name "column 5: unknown name 'Foo'" "1 + Foo(2)")
numrt_cli_failure(argument_count "column 1: Round takes 1 to 2 arguments, not 3" "Round(1, 2, 3)")
numrt_cli_failure(malformed "column 4: expected a value, found end of expression" "1 +")
numrt_cli_failure(wrong_type "column 6: Sine takes a number, not a Text" "Sine(\"x\")")
numrt_cli_failure(long_overflow "error 6: overflow" "2147483647 + 1")
