// Vector files: one slot call per line with the expected result, checked
// against the loaded library (numrt check FILE).
#pragma once

#include <iosfwd>
#include <string>

#include "cli/evaluator.h"

namespace numrt::cli {

// A comment line: "#" followed by a blank or nothing ("#2000-01-01# + 1"
// is a date literal, not a comment).
bool IsCommentLine(const std::string& trimmed);

// Applies a directive line ("@locale ...", "@fail ...") to the host.
// Returns false with a message for a malformed directive.
bool ApplyDirective(const std::string& line, refhost::ReferenceHost& host, std::string* message);

// Checks every line of the file; writes one line per mismatch and a summary
// to out.  Returns the number of mismatches (or -1 when the file cannot be
// read).
int CheckFile(const std::string& path, Session& session, std::ostream& out);

// Checks one "EXPRESSION => EXPECTED" line; returns an empty string when it
// holds, else what differs.
std::string CheckLine(const std::string& line, Session& session);

}  // namespace numrt::cli
