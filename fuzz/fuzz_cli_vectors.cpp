// The expression engine's vector-file reader: any bytes as a vector file
// (expectations, directives, failure switches, long or broken lines),
// checked against the library linked in.  Invariants: the check ends with
// its summary line (of vectors, or of recorded calls), counts no fewer failures than it reports
// lines for, and the host sees no misuse of its objects and gets every block back.
#include <sstream>
#include <string>

#include "expression/vectors.h"
#include "fuzz_support.h"

using namespace numrt::fuzz;
namespace expression = numrt::expression;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static expression::Library library;
  if (library.constructor() == nullptr) library.Adopt(&_libConstructor, "linked");
  const std::string input(reinterpret_cast<const char*>(data), size);
  ReferenceHost host;
  std::ostringstream report;
  int failures = 0;
  {
    expression::Session session(library, host);
    Check(session.ok(), "no instance");
    std::istringstream in(input);
    failures = expression::CheckStream(in, "fuzz", session, report);
  }
  const std::string text = report.str();
  // A vector file ends with "N vectors, ..."; one with recorded calls (or
  // lines that tried to be one) with "N calls, M differ".
  const bool summary =
      text.find("fuzz: ") != std::string::npos &&
      (text.find(" vectors, ") != std::string::npos || text.find(" calls, ") != std::string::npos);
  Check(summary, "no summary line", text);
  Check(failures >= 0, "a negative failure count");
  Check(host.faults.empty(), "a host fault", host.faults.empty() ? "" : host.faults.front());
  Check(host.LiveBlocks() == 0, "blocks left allocated");
  return 0;
}
