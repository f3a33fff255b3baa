// The numrt command's help texts; docs/cli.md tells the same at length.
// Every line fits 80 columns (a test checks it).
#pragma once

#include <string>

#include "frame/error_numbers.h"
#include "help.h"

namespace numrt::cli {

#ifndef NUMRT_VERSION
// Stands in when the build passes no version of its own. A definition from the build must expand
// to a quoted string literal, because the macro initializes a char array below; a bare 1.2 would
// not compile.
#define NUMRT_VERSION "unknown"
#endif
// main prints this only after the library has loaded, since --version also reports the library's
// path; with a library that cannot be loaded the command ends with status 2 and shows no version.
inline constexpr char kVersion[] = NUMRT_VERSION;

// What --lines prints on standard output for a line that failed.
inline constexpr char kFailedLineMarker[] = "#error";

// Usage() writes this to standard error between the problem and the pointer to --help. The same
// three lines open kHelpHead, so a change to one has to be made in the other too.
inline constexpr char kUsage[] =
    "usage: numrt [options] EXPRESSION     evaluate one expression\n"
    "       numrt [options] [-]            evaluate each line of standard input\n"
    "       numrt [options] check FILE...  check vector files ('-': standard input)\n";

// --help: these two parts around the list of operations, which comes from
// the operation table (expression/help.h), as help NAME does.
inline constexpr char kHelpHead[] =
    "usage: numrt [options] EXPRESSION     evaluate one expression\n"
    "       numrt [options] [-]            evaluate each line of standard input\n"
    "       numrt [options] check FILE...  check vector files ('-': standard input)\n"
    "       numrt --help NAME              one operation: its slots, an example\n"
    "\n"
    "options (short ones combine: -xt):\n"
    "  -x, --explain          show every slot call: operands, TypeWord, result\n"
    "  -t, --type             print the type after the value (3.5 as Double)\n"
    "  -b, --bits             print the bits: Long, Boolean, Single 0x + 8 hex\n"
    "                         digits; Double, Currency (raw) 16; text: its UTF-16\n"
    "                         code units; a date is shown as it is\n"
    "  -l, --lines            one output line per input line; a failed line\n"
    "                         prints #error (its message goes to standard error)\n"
    "  --library PATH         the libnumrt.so to load (default: the installed one\n"
    "                         beside bin/, else the build tree's)\n"
    "  --decimal C            the locale's decimal separator (default .)\n"
    "  --grouping C           the locale's grouping separator (default ,)\n"
    "  --currency-symbol S    the locale's currency symbol (default $)\n"
    "  --currency-digits N    the locale's currency decimals (default 2)\n"
    "  --no-locale            the host offers no locale service\n"
    "  --host reference       check: replay a recording on the reference host as\n"
    "                         it is, without the recorded locale and failures\n"
    "  -V, --version          the version and the library loaded\n"
    "  -h, --help [NAME]      this text, or the help on one operation\n"
    "  --                     ends the options (numrt -- -x)\n"
    "\n"
    "lines: standard input is one session; blank lines and comments (# followed\n"
    "  by a blank or nothing) are skipped; #2000-01-01# + 1 is a date.  On a\n"
    "  terminal: a prompt, line editing, history and Tab completion; help,\n"
    "  help NAME, quit, Ctrl-D; Ctrl-C drops the line or stops the evaluation.\n"
    "  Let x = 1 or x = 1 at the start of a line assigns (the value keeps its\n"
    "  type); ans is the last result.  A name followed by ( is an operation,\n"
    "  any other a variable: Let rate = 0.05 and rate(360, -1073.64, 200000)\n"
    "  go together.  Not names: Let as mod True False and the type names.\n"
    "directives (lines of their own):\n"
    "  @locale decimal=\",\" grouping=\".\" symbol=\"$\" digits=2   (none: no value)\n"
    "  @locale default      @fail createObject|getLocaleInfo|createDate on|off\n"
    "\n"
    "operators, lowest first: as Type; = <> < <= > >=; + -; mod; \\ (integer\n"
    "  divide); * /; -x; ^ (from the right).  A sign is the negation operator:\n"
    "  -&h80000000 overflows.  Use ^ for a power, mod for the remainder.\n"
    "literals: 42 (Long), 2.5 (Double), 2.5! (Single), 2.5@ (Currency),\n"
    "  7& (Long), 7# (Double), &hFF &o17 (Long), &h3FF0000000000000# (Double\n"
    "  bits), &h3F800000! (Single bits), &h3A98@ (Currency raw), \"text\",\n"
    "  #2000-01-01 12:00:00# (years 100 to 9999), #null#, True, False,\n"
    "  [1, -2.5, 3] (cash flows)\n"
    "types: Long Single Double Currency Boolean Text Date\n"
    "conversions: Long(x), Single(x) and Currency(x) raise error 6 for a number\n"
    "  out of the type's range, as the host language does.  x as Type and\n"
    "  Convert(x) as Type call the conversion slots (21, 22) as they are: their\n"
    "  results are not range-checked (1e300 as Long is 2147483647).\n"
    "  A count where an operation takes a Long must round to a Long (error 6).\n"
    "  RenderNumber and its kin render at most 1000000 digits.\n"
    "operations (help NAME, or numrt --help NAME, tells more of each):\n";

// Kept apart from kHelpHead because the operation list is put between them at run time. The blank
// line at the end sets off the runtime errors, which ErrorNumbersHelp() starts without a newline
// of its own.
inline constexpr char kHelpTail[] =
    "\n"
    "vector files (numrt check): one line per call, EXPRESSION => EXPECTED,\n"
    "  where EXPECTED is at most one value and any errors: Long -3,\n"
    "  Single 0x3DCCCCCD, Double 3.5, Double nan, Currency 1.5,\n"
    "  Currency raw 15000, Boolean True, Text \"a\", Date 2000-01-01 00:00:00,\n"
    "  Empty, error 6.  Comments and directives as above; = compares there.\n"
    "\n";

// After the runtime errors, which ErrorNumbersHelp() lists from the one
// table of their descriptions.
inline constexpr char kHelpExitStatus[] =
    "exit status: 0 when every line or vector holds, 1 on an error or a\n"
    "  mismatch, 2 on a bad command line or a library that cannot be loaded\n";

// "runtime errors: 5 invalid argument, 6 overflow, ..." wrapped within 80
// columns, the continuation lines indented.
inline std::string ErrorNumbersHelp() {
  // Holds the finished lines only; the line still being filled stays in the other string until an
  // item no longer fits.
  std::string text;
  // The heading is part of the first line, so its 15 characters count towards the width.
  std::string line = "runtime errors:";
  // One blank before the first item of a line, a comma and a blank before the later ones.
  const char* separator = " ";
  for (const ErrorDescriptionEntry& e : kErrorDescriptions) {
    const std::string item = std::to_string(ToInt(e.number)) + " " + e.description;
    // The 2 is for the separator and the 1 for the comma that a wrapped line ends in. With "5
    // invalid argument" (18 characters) a line of 59 gives exactly 80 and takes the item; a line
    // of 60 gives 81 and wraps. An item is never split, so one longer than 77 characters would
    // overrun even a continuation line.
    if (line.size() + 2 + item.size() + 1 > 80) {
      text += line + ",\n";
      // This blank and the one in the reset separator make up the two-column indent.
      line = " ";
      separator = " ";
    }
    line += separator + item;
    separator = ", ";
  }
  // The loop stores a line only when the next item overflows it, so the last one is added here,
  // without a comma. An empty table would leave the bare heading.
  return text + line + "\n";
}

// The whole of --help.
inline std::string HelpText() {
  // The sum runs from left to right, so each char array is appended to a std::string; two arrays
  // side by side at the front would not compile. The list has to follow kHelpHead directly, as
  // that text ends with the list's heading.
  return kHelpHead + OperationList(80) + kHelpTail + ErrorNumbersHelp() + kHelpExitStatus;
}

}  // namespace numrt::cli
