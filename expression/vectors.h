// Vector files: one slot call per line with the expected result, checked
// against the loaded library (numrt check FILE).
#pragma once

#include <climits>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "expression/evaluator.h"

namespace numrt::expression {

// A comment line: "#" followed by a blank or nothing ("#2000-01-01# + 1"
// is a date literal, not a comment).
bool IsCommentLine(const std::string& trimmed);

// A fault in a line that is not an expression, with its column.
struct LineFault {
  int column;
  std::string message;
};

// Applies a directive line ("@locale ...", "@fail ...") to the host, or
// says what is wrong with it.  A currency symbol or separator that is not
// one UTF-16 unit is refused (CurrencySymbolRefusal, SeparatorRefusal), and
// digits=none makes the host report kCurrencyDigitsNone, unless the symbols
// are kAsGiven: a vector file gives the host any locale, to check what the
// library makes of it.
enum class Symbols { kOneUnit, kAsGiven };
std::optional<LineFault> ApplyDirective(const std::string& line, refhost::ReferenceHost& host,
                                        Symbols symbols = Symbols::kOneUnit);

// A whole number in the Long range, sign and digits only.
std::optional<int32_t> ParseWholeNumber(const std::string& text);

// Why a currency symbol cannot be the locale's, or nothing when it can:
// the library shows one UTF-16 unit of a symbol, so a longer one ("EUR",
// "kr", or a character outside the 16-bit range) would show cut to its
// first unit, and an empty one would show as $.
std::optional<std::string> CurrencySymbolRefusal(const std::u16string& symbol);

// The same for a separator (what: "decimal" or "grouping"): the library uses
// one UTF-16 unit of it, cuts a longer one to its first unit and takes its
// default ('.' or ',') for an empty one.
std::optional<std::string> SeparatorRefusal(const std::string& what, const std::u16string& text);

// The currency digits a front end has the host report for "none": the
// library keeps the digits it read last when the host reports nothing, and
// uses its default (2) for a value below 0, so "none" after a value gives
// what a fresh runtime gives.  The front ends read it back as none.
inline constexpr int32_t kCurrencyDigitsNone = INT32_MIN;

// Reads one line of at most limit bytes (without its newline).
enum class ReadStatus { kLine, kEnd, kTooLong };
inline constexpr size_t kMaxLineLength = 1 << 20;
// A line past the limit leaves the rest unread: SkipRestOfLine drops it.
ReadStatus ReadLine(std::istream& in, std::string* line, size_t limit);
void SkipRestOfLine(std::istream& in);

// Checks every line of the file ("-": standard input); writes one line per
// mismatch and a summary to out.  Returns the number of failures: each
// mismatch, a file that cannot be read, and a file with no vectors at all.
int CheckFile(const std::string& path, Session& session, std::ostream& out);
// The same for lines read from a stream, named path in the messages.
int CheckStream(std::istream& in, const std::string& path, Session& session, std::ostream& out);

// Checks one "EXPRESSION => EXPECTED" line; returns an empty string when it
// holds, else what differs.
std::string CheckLine(const std::string& line, Session& session);

}  // namespace numrt::expression
