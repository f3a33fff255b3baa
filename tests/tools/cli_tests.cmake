# End-to-end runs of the numrt command: the output and the exit status a user sees.
set(NUMRT_CLI_TESTS ${PROJECT_SOURCE_DIR}/tests/tools)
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
# The shell-driven tests run the command through the emulator when there is one.
string(JOIN " " NUMRT_CLI_EMULATOR ${CMAKE_CROSSCOMPILING_EMULATOR})
# numrt_cli_shell(name expected script): runs the script with $NUMRT the
# command (library given); stdout and stderr together, then "status N".
function(numrt_cli_shell name expected script)
  add_test(NAME cli.${name}
           COMMAND sh -c "NUMRT=\"${NUMRT_CLI_EMULATOR} $0 --library $1\"; ${script}; echo \"status $?\""
                   $<TARGET_FILE:numrt_cli> $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}>)
  set_tests_properties(cli.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${expected}" LABELS cli TIMEOUT 60)
endfunction()

# Conversions of the frame, shown as bit patterns.
numrt_cli_test(convert_rounds_half_even "^0x00000002\n$" -b "Long(2.5)")
numrt_cli_test(convert_with_type "^0x00000004 as Long\n$" -bt "Long(3.5)")
numrt_cli_test(explain_shows_the_call
               "slot 22 ConvertNarrow\\(Double 0x4004000000000000 \\(2.5\\)\\) typeword 0x00020000 -> Long 2"
               -x -b "Long(2.5)")
numrt_cli_test(long_arithmetic_in_the_library "^0x00000005\n$" -b "2 + 3")
numrt_cli_test(bits_of_a_negative_long "^0xFFFFFFFF\n$" -b -- -1)
numrt_cli_test(bits_of_a_currency "^0x0000000000003A98 as Currency\n$" -tb 1.5@)
# Faults in the expression name their column.
numrt_cli_failure(unknown_name "column 5: unknown operation 'Foo'" "1 + Foo(2)")
numrt_cli_failure(argument_count "column 1: Round takes 1 to 2 arguments, not 3" "Round(1, 2, 3)")
numrt_cli_failure(malformed "column 4: expected a value, found end of expression" "1 +")
numrt_cli_failure(wrong_type "column 6: Sine takes a number, not a Text" "Sine(\"x\")")
numrt_cli_failure(long_overflow "error 6: overflow in slot 2 AddNarrow" "2147483647 + 1")
numrt_cli_failure(power_hint "column 3: '\\*\\*' is not an operator: use \\^ for a power" "2 ** 3")
numrt_cli_failure(remainder_hint "column 3: '%' is not an operator: use mod for the remainder" "3 % 2")
numrt_cli_failure(whole_characters "column 3: unexpected character '×' \\(U\\+00D7\\)\n  1 × 2\n    \\^" "1 × 2")
numrt_cli_failure(close_names_only "unknown operation 'Foo' \\(numrt --help lists the operations\\)" "Foo(1)")
# A value that cannot be rendered points at the operation that gave it,
# with the expression and the caret; conversions out of range overflow.
numrt_cli_failure(render_overflow_shows_caret
                  "column 2: error 6: overflow in slot 25 NumberToText\n  2\\^1024\n   \\^" "2^1024")
numrt_cli_failure(conversion_out_of_range
                  "column 5: error 6: overflow in the host's conversion Long\\(x\\) of Double" "1 + Long(1e300)")
numrt_cli_test(conversion_slot_as_it_is "^2147483647\n$" "Convert(1e300) as Long")
numrt_cli_failure(unclosed_call "column 7: expected ',' or '\\)', found end of expression" "sqrt(2")
# --help NAME: one operation's help, from the operation table.
numrt_cli_test(help_one_operation
               "^SquareRoot\\(x\\)   \\(short name: sqrt\\)\n  the square root of x\n  slots: 49 SquareRootWide, 50 SquareRootNarrow\n  example: SquareRoot\\(2\\)\n$"
               --help sqrt)
numrt_cli_failure(help_unknown_name "no help for 'sinus' \\(did you mean Sine\\?\\)" --help sinus)
# A sign before a literal is the negation operator, which overflows on the
# lowest Long and Currency.
numrt_cli_failure(sign_negates_long "column 1: error 6: overflow in slot 34 NegateNarrow\n  -&h80000000\n  \\^"
                  -- -&h80000000)
numrt_cli_failure(sign_negates_currency "error 6: overflow in slot 33 NegateWide" -- -&h8000000000000000@)
# Date literals are checked field by field.
numrt_cli_failure(date_day "column 10: date literal: day 30 is outside 1 to 29 in 2000-02" "#2000-02-30#")
numrt_cli_failure(date_month "column 7: date literal: month 13 is outside 1 to 12" "#2000-13-01# + 0")
numrt_cli_failure(date_hour "column 13: date literal: hour 25 is outside 0 to 23" "#2000-01-01 25:99:99#")
numrt_cli_failure(date_year "column 2: date literal: year 99999 is outside 100 to 9999" "#99999-01-01#")
# Counts where a Long is taken overflow; a rendering past the limit is refused.
numrt_cli_failure(count_overflows "column 19: error 6: overflow in the host's conversion to Long for RenderNumber"
                  "RenderNumber(1.5, 1e10)")
numrt_cli_failure(rendering_limit "column 19: RenderNumber: 2000000 decimals is more than the command renders"
                  "RenderNumber(1.5, 2000000)")

# The README's example and renderings by the library.
numrt_cli_test(readme_example "^3.5\n$" "3 + 0.5")
numrt_cli_test(renders_with_fifteen_digits "^0.333333333333333\n$" "1 / 3")
numrt_cli_test(words_are_joined "^3.5\n$" 3 + 0.5)
numrt_cli_test(negative_first_word "^-3\n$" -5 + 2)
numrt_cli_test(currency_rendering "^\\(\\$1,234.50\\)\n$" "RenderCurrency(-1234.5)")
numrt_cli_test(date_arithmetic "^2000-01-02 12:00:00\n$" "#2000-01-01 12:00# + 1.5@")
numrt_cli_test(boolean_result "^True\n$" "0.1! = 0.1")
numrt_cli_test(version "^numrt [0-9.]+\nlibrary .*numrt\\.(so|dll|wasm)" --version)
# Locale options feed the reference host's locale.
numrt_cli_test(locale_separators "^1.234,50\n$" --decimal , --grouping . "RenderNumber(1234.5)")
numrt_cli_test(locale_currency "^€1,235\n$" --currency-symbol € --currency-digits 0
               "RenderCurrency(1234.5)")
# The library shows one UTF-16 unit of a currency symbol: a longer one is
# refused, not shown cut to its first unit ("EUR" as E).
numrt_cli_failure(currency_symbol_of_one_unit
  "^numrt: the currency symbol \"EUR\" is 3 UTF-16 units; the library shows one UTF-16 unit of a symbol \(it would show \"E\"\): give one character, such as €
"
  --currency-symbol EUR "RenderCurrency(-1234.5)")
numrt_cli_shell(locale_symbol_of_one_unit
  "^numrt: line 1, column 16: the currency symbol \"kr\" is 2 UTF-16 units; the library shows one UTF-16 unit of a symbol \(it would show \"k\"\): give one character, such as €
  @locale symbol=\"kr\"
                 \^
\$1.00
status 1
$"
  "printf '@locale symbol=\"kr\"\nRenderCurrency(1)\n' | $NUMRT 2>&1")
# The library uses one UTF-16 unit of a separator too, and its default for an
# empty one (and $ for an empty symbol): the options refuse both.
numrt_cli_failure(decimal_of_one_unit
  "^numrt: the decimal separator \",,\" is 2 UTF-16 units; the library uses one UTF-16 unit of a separator \(it would use \",\"\): give one character, such as ,
"
  --decimal ",," "RenderNumber(1234.5)")
numrt_cli_failure(grouping_not_empty
  "^numrt: the grouping separator is empty; the library uses one UTF-16 unit of a separator \(it would use its default \",\"\): give one character, such as \.
"
  --grouping= "RenderNumber(1234.5)")
numrt_cli_failure(currency_symbol_not_empty
  "^numrt: the currency symbol is empty; the library shows one UTF-16 unit of a symbol \(it would show its default \"\$\"\)"
  --currency-symbol= "RenderCurrency(1)")
numrt_cli_shell(locale_separators_of_one_unit
  "^numrt: line 1, column 18: the grouping separator \"::\" is 2 UTF-16 units; the library uses one UTF-16 unit of a separator \(it would use \":\"\): give one character, such as \.
.*numrt: line 2, column 16: the decimal separator is empty; .*
1,234.5
status 1
$"
  "printf '@locale grouping=\"::\"\n@locale decimal=\"\"\nRenderNumber(1234.5)\n' | $NUMRT 2>&1")
# digits=none after a value gives a fresh runtime's two digits (the library
# would keep the one digit it read last if the host reported nothing).
numrt_cli_shell(locale_digits_none_after_a_value
  "^.1[.]0
.1[.]00
status 0
$"
  "printf '@locale digits=1\nRenderCurrency(1)\n@locale digits=none\nRenderCurrency(1)\n' | $NUMRT 2>&1")
numrt_cli_test(locale_parse "^1234.5\n$" --decimal=, --grouping=. "TextToNumber(\"1.234,5\")")
numrt_cli_test(no_locale_service "error 6: overflow" --no-locale "TextToNumber(\"1\")")
numrt_cli_shell(colliding_separators_warn
  "^numrt: warning: the decimal and the grouping separator are both ',', so renderings mix them up; set both, e.g. --decimal , --grouping .\n1,234,50\nstatus 0\n$"
  "$NUMRT --decimal , 'RenderNumber(1234.5)' 2>&1")
# Runtime errors: the same shape as syntax errors, with the slot call named.
numrt_cli_failure(division_by_zero "^numrt: column 7: error 11: division by zero in slot 7 DivideWide\n  1 \\+ 1 / 0\n        \\^\n$"
                  "1 + 1 / 0")

# Standard input: one session, so the generator goes on from line to line;
# a failing line is reported with its number and the next line still runs.
numrt_cli_shell(stdin_session
  "^7.826369E-06\nnumrt: line 3, column 4: expected a value, found end of expression\n  1 \\+\n     \\^\n0.1315378\nstatus 1\n$"
  "printf 'SeedRandom(1)\\nNextRandom()\\n1 +\\nNextRandom()\\n' | $NUMRT 2>&1")
numrt_cli_shell(stdin_dash "^6\nstatus 0\n$" "echo '2 * 3' | $NUMRT - 2>&1")
numrt_cli_shell(variables "^5 as Currency\n6 as Currency\n2000-02-29 00:00:00\nstatus 0\n$"
  "printf 'Let price = 2.5@\\nprice * 2\\nans + 1\\nday = #2000-02-28#\\nday + 1\\n' | $NUMRT -t - 2>&1 | sed 's/ as Date//'")
# One output line per input line; a failed line is marked on standard output.
numrt_cli_shell(lines_keep_step "^1\n\n#error\n\n\n2\nstatus 1\n$"
  "printf '1\\n\\n1 +\\nSeedRandom(1)\\n# note\\n2\\n' | $NUMRT --lines 2>/dev/null")
# Control characters are escaped when a line is shown.
numrt_cli_shell(control_characters_escaped
  "^numrt: line 1, column 1: unexpected character '\\\\x1B' \\(U\\+001B\\)\n  \\\\x1B\\[31mred\n  \\^\nstatus 1\n$"
  "printf '\\033[31mred\\n' | $NUMRT 2>&1")
# No input of any size crashes: long chains evaluate, deep nesting and huge
# expressions are refused with a message, and the next line still runs.
numrt_cli_shell(long_chains
  "^7818\n7818\nFalse\n1\nnumrt: line 5, column 201: the expression is nested more than 200 deep\n.*\n4\nstatus 1\n$"
  "n=7818; { seq $n | sed 's/.*/1/' | paste -sd+; seq $n | sed 's/.*/1/' | paste -sd+ | sed 's/^/0*1+/'; printf '1'; seq $n | sed 's/.*/ = 1/' | tr -d '\\n' | sed 's/^ = 1//;s/^/1 = 1/'; echo; printf '1'; seq $n | sed 's/.*/ as Long/' | tr -d '\\n'; echo; seq 300 | sed 's/.*/(/' | tr -d '\\n'; echo 1; echo 2+2; } | $NUMRT 2>&1")
numrt_cli_shell(long_chain_in_a_vector_file "^-: 1 vectors, 0 mismatches\nstatus 0\n$"
  "{ seq 7818 | sed 's/.*/1/' | paste -sd+ | sed 's/$/ => Long 7818/'; } | $NUMRT check -")
# Hostile input never crashes: every line is a clean failure.
add_test(NAME cli.hostile_input
         COMMAND sh -c "${NUMRT_CLI_EMULATOR} \"$0\" --library \"$1\" < \"$2\" > /dev/null 2>&1; test $? -eq 1"
                 $<TARGET_FILE:numrt_cli> $<TARGET_FILE:${NUMRT_LOADABLE_TARGET}> ${NUMRT_CLI_TESTS}/hostile_input.txt)
set_tests_properties(cli.hostile_input PROPERTIES LABELS cli)

# Directive numbers are checked, with the line and the column.
numrt_cli_shell(directive_numbers
  "^numrt: line 1, column 16: digits wants a whole number from -2147483648 to 2147483647\n.*numrt: line 2, column 17: the text has no closing quote\n.*status 1\n$"
  "printf '@locale digits=-2147483649\\n@locale decimal=\"\\n' | $NUMRT 2>&1")
# A vector file with mismatches: each is reported and the status is 1.
numrt_cli_failure(check_reports_mismatches
  "mismatching_vectors.txt:2: 1 / 4 => Double 0.3\n    expected Double 0x3FD3333333333333 \\(0.29999999999999999\\), got Double 0x3FD0000000000000 \\(0.25\\)\n.*:3: 1 / 0 => Double 0\n    expected no error, got error 11\n.*:4: Round\\(2.5\\) => error 6\n    expected error 6, got no error\n.*:5: Sine\\( => Double 0\n    column 6: expected a value, found end of expression\n.*:6: 1 \\+ 1 => Frob 2\n    column 10: cannot read the expectation 'Frob 2'\n.*:7:9: unknown locale setting 'colour' \\(decimal, grouping, symbol, digits\\)\n.*:8: 1 => error 99999999999999999999\n    column 6: cannot read the expectation 'error 99999999999999999999'\n.*:9: 1 => Double 0x\n    column 6: cannot read the expectation 'Double 0x'\n.*:10:16: digits wants a whole number from -2147483648 to 2147483647\n.*: 7 vectors, 9 mismatches"
  check ${NUMRT_CLI_TESTS}/mismatching_vectors.txt)
# A check that reads nothing fails.
numrt_cli_failure(check_a_directory "is a directory, not a vector file" check ${NUMRT_CLI_TESTS})
# (Windows has neither /dev/null nor /dev/zero: an empty file stands in for the
# one, and the endless file is left to the other platforms.)
if(WIN32)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/empty_vectors.txt "")
  numrt_cli_failure(check_an_empty_file "0 vectors, 0 mismatches\n.*no vectors: a check that reads nothing fails" check ${CMAKE_CURRENT_BINARY_DIR}/empty_vectors.txt)
else()
  numrt_cli_failure(check_an_empty_file "0 vectors, 0 mismatches\n.*no vectors: a check that reads nothing fails" check /dev/null)
  numrt_cli_failure(check_endless_bytes "/dev/zero:1: a line longer than 1048576 bytes" check /dev/zero)
endif()

# --help is complete and fits 80 columns; every option it names is in
# docs/cli.md.
numrt_cli_shell(help_fits_and_agrees "^status 0\n$"
  "$NUMRT --help > help.txt && awk 'length > 80 { print; bad = 1 } END { exit bad }' help.txt && for o in $(grep -o -- '--[a-z][a-z-]*' help.txt | sort -u) $(grep -o -- ' -[a-zA-Z],' help.txt | tr -d ' ,'); do grep -q -- \"$o\" ${PROJECT_SOURCE_DIR}/docs/cli.md || { echo \"docs/cli.md lacks $o\"; exit 1; }; done")

# An installed numrt loads the library installed beside it, even with the
# build tree still there (through the emulator in a cross build).  The
# layout is a POSIX system's (lib/libnumrt.so).  Started through the
# target's own loader (i686), the command would see the loader as its own
# file and could not find the library beside it, so that build leaves the
# check to the others.
if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT "${CMAKE_CROSSCOMPILING_EMULATOR}" MATCHES "ld-linux")
  add_test(NAME cli.installed_loads_installed_library
           COMMAND sh -c "rm -rf \"$1\" && cmake --install \"$0\" --prefix \"$1\" > /dev/null && ${NUMRT_CLI_EMULATOR} \"$1/bin/numrt\" --version"
                   ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/cli_installed)
  set_tests_properties(cli.installed_loads_installed_library PROPERTIES
    PASS_REGULAR_EXPRESSION "library [^\n]*/cli_installed/lib[^/]*/libnumrt.so" LABELS cli)
endif()
# On Windows the install puts numrt.exe and numrt.dll side by side in bin/:
# the installed command loads that DLL, not the build tree's (under wine).
if(WIN32)
  add_test(NAME cli.installed_loads_the_dll_beside_it
           COMMAND sh -c "rm -rf \"$1\" && cmake --install \"$0\" --prefix \"$1\" > /dev/null && ${NUMRT_CLI_EMULATOR} \"$1/bin/numrt.exe\" --version"
                   ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/cli_installed)
  set_tests_properties(cli.installed_loads_the_dll_beside_it PROPERTIES
    PASS_REGULAR_EXPRESSION "library [^\n]*[/\\\\]cli_installed[/\\\\]bin[/\\\\]numrt\\.dll" LABELS cli)
endif()
