// The expression engine's grammar and evaluator: the input is a few
// lines of a session (assignments, ans, directives, any bytes), evaluated
// with the library linked in.  Invariants: every line ends as a value,
// nothing, or an error with a column inside the line (or none); no host
// text or date outlives its line; the host sees no misuse of its objects
// and every block is freed when the session ends.
#include <sstream>
#include <string>

#include "expression/evaluator.h"
#include "expression/vectors.h"
#include "fuzz_support.h"

using namespace numrt::fuzz;
namespace expression = numrt::expression;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static expression::Library library;
  if (library.constructor() == nullptr) library.Adopt(&_libConstructor, "linked");
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  ReferenceHost host;
  {
    expression::Session session(library, host);
    Check(session.ok(), "no instance");
    std::ostringstream trace;
    if (flags & 1) session.explain = &trace;
    expression::LineOptions options;
    options.bits = (flags & 2) != 0;
    options.type = (flags & 4) != 0;
    options.assignments = (flags & 8) == 0;
    std::istringstream lines(input);
    std::string line;
    for (int n = 0; n < 16 && std::getline(lines, line); ++n) {
      if (!line.empty() && line[0] == '@') {
        expression::ApplyDirective(line, host);
        continue;
      }
      const expression::LineResult r = expression::EvaluateLine(session, line, options);
      if (r.status == expression::LineResult::Status::kExpressionError ||
          r.status == expression::LineResult::Status::kRuntimeError) {
        Check(!r.message.empty(), "an error without a message", line);
        Check(r.column >= 0 && r.column <= expression::CharacterColumn(line, line.size()),
              "a column outside the line", line + " @" + std::to_string(r.column));
      }
      if (r.status == expression::LineResult::Status::kRuntimeError) {
        Check(r.error == 5 || r.error == 6 || r.error == 11 || r.error == 13,
              "an unknown error number", line);
      }
      host.Collect();
      Check(host.LiveObjects(ObjectKind::kString) + host.LiveObjects(ObjectKind::kDate) == 0,
            "a host object outlives its line", line);
      Check(host.faults.empty(), "a host fault", host.faults.empty() ? "" : host.faults.front());
    }
  }
  Check(host.faults.empty(), "a host fault at the end",
        host.faults.empty() ? "" : host.faults.front());
  Check(host.LiveBlocks() == 0, "blocks left allocated");
  return 0;
}
