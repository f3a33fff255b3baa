# End-to-end runs of the command: the output and the exit status a user sees.
function(numrt_cli_test name expected)
  add_test(NAME cli.${name} COMMAND numrt_cli --library $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}> ${ARGN})
  set_tests_properties(cli.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" LABELS cli)
endfunction()
function(numrt_cli_failure name expected)
  add_test(NAME cli.${name} COMMAND numrt_cli --library $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}> ${ARGN})
  # The message must appear and the exit status must be non-zero.
  set_tests_properties(cli.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" WILL_FAIL FALSE
                                              LABELS cli)
  add_test(NAME cli.${name}.status COMMAND numrt_cli --library $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}> ${ARGN})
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

# The README's example and renderings by the library.
numrt_cli_test(readme_example "^3.5\n$" "3 + 0.5")
numrt_cli_test(renders_with_fifteen_digits "^0.333333333333333\n$" "1 / 3")
numrt_cli_test(words_are_joined "^3.5\n$" 3 + 0.5)
numrt_cli_test(negative_first_word "^-3\n$" -5 + 2)
numrt_cli_test(currency_rendering "^\\(\\$1,234.50\\)\n$" "RenderCurrency(-1234.5)")
numrt_cli_test(date_arithmetic "^2000-01-02 12:00:00\n$" "#2000-01-01 12:00# + 1.5@")
numrt_cli_test(boolean_result "^True\n$" "0.1! = 0.1")
# Locale options feed the reference host's locale.
numrt_cli_test(locale_separators "^1.234,50\n$" --decimal , --grouping . "RenderNumber(1234.5)")
numrt_cli_test(locale_currency "^€1,235\n$" --currency-symbol € --currency-digits 0
               "RenderCurrency(1234.5)")
numrt_cli_test(locale_parse "^1234.5\n$" --decimal=, --grouping=. "TextToNumber(\"1.234,5\")")
numrt_cli_test(no_locale_service "error 6: overflow" --no-locale "TextToNumber(\"1\")")
# Runtime errors go to standard error with a non-zero status.
numrt_cli_failure(division_by_zero "error 11: division by zero \\(DivideWide, column 7\\)" "1 + 1 / 0")
# The shell-driven tests run the command through the emulator when there is one.
string(JOIN " " NUMRT_CLI_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})

# Standard input: one session, so the generator goes on from line to line;
# a failing line is reported with its number and the next line still runs.
add_test(NAME cli.stdin_session
         COMMAND sh -c "printf 'SeedRandom(1)\\nNextRandom()\\n1 +\\nNextRandom()\\n' | ${NUMRT_CLI_EMULATOR} \"$0\" --library \"$1\" 2>&1; echo \"status $?\""
                 $<TARGET_FILE:numrt_cli> $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}>)
set_tests_properties(cli.stdin_session PROPERTIES
  PASS_REGULAR_EXPRESSION "^7.826369E-06\nnumrt: line 3, column 4: expected a value, found end of expression\n  1 \\+\n     \\^\n0.1315378\nstatus 1\n$"
  LABELS cli)
# Hostile input never crashes: every line is a clean failure.
add_test(NAME cli.hostile_input
         COMMAND sh -c "${NUMRT_CLI_EMULATOR} \"$0\" --library \"$1\" < \"$2\" > /dev/null 2>&1; test $? -eq 1"
                 $<TARGET_FILE:numrt_cli> $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}> ${CMAKE_CURRENT_SOURCE_DIR}/hostile_input.txt)
set_tests_properties(cli.hostile_input PROPERTIES LABELS cli)
# A vector file with mismatches: each is reported and the status is 1.
numrt_cli_failure(check_reports_mismatches
  "mismatching_vectors.txt:2: 1 / 4 => Double 0.3\n    expected Double 0x3FD3333333333333 \\(0.29999999999999999\\), got Double 0x3FD0000000000000 \\(0.25\\)\n.*:3: 1 / 0 => Double 0\n    expected no error, got error 11\n.*:4: Round\\(2.5\\) => error 6\n    expected error 6, got no error\n.*:5: Sine\\( => Double 0\n    column 6: expected a value, found end of expression\n.*:6: 1 \\+ 1 => Frob 2\n    cannot read the expectation 'Frob 2'\n.*:7: unknown locale setting 'colour' \\(decimal, grouping, symbol, digits\\)\n.*: 5 vectors, 6 mismatches"
  check ${PROJECT_SOURCE_DIR}/tests/tools/mismatching_vectors.txt)
