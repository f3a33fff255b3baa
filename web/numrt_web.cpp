// The browser page's entry: one session of the expression engine over the
// library linked into the module (the static archive libnumrt.a), with the
// reference host as its host.  Each call takes one line as the command's
// standard input does (an expression, an assignment, or a directive such as
// @locale decimal="," grouping=".") and answers in JSON: the rendering, the
// type, the bits, the slot trace of --explain, or the error with its column.
// web/README.md describes the answer's fields.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "expression/evaluator.h"
#include "expression/vectors.h"
#include "frame/error_numbers.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

using numrt::cli::Kind;
using numrt::cli::LineResult;

// The page's one session: made at the first call, kept from line to line
// (variables, "ans" and the random generator carry on, as in the command).
struct PageSession {
  numrt::cli::Library library;
  numrt::refhost::ReferenceHost host;
  std::unique_ptr<numrt::cli::Session> session;
};

PageSession& Page() {
  static PageSession page;
  if (!page.session) {
    page.library.Adopt(&_libConstructor, "libnumrt.a (linked)");
    page.session = std::make_unique<numrt::cli::Session>(page.library, page.host);
  }
  return page;
}

std::string Json(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", u);
      out += escaped;
    } else {
      out += c;  // UTF-8 passes as it is
    }
  }
  return out + "\"";
}

const char* StatusName(LineResult::Status status) {
  switch (status) {
    case LineResult::Status::kValue: return "value";
    case LineResult::Status::kNothing: return "nothing";
    case LineResult::Status::kExpressionError: return "expression-error";
    case LineResult::Status::kRuntimeError: return "runtime-error";
    case LineResult::Status::kInterrupted: return "interrupted";
  }
  return "nothing";
}

// A date has no bits of its own: the page shows those of its DateSerial,
// the Double that DateToNumber gives for the last result.
std::string DateSerialBits(numrt::cli::Session& session) {
  const auto ans = session.variables.find("ans");
  if (ans == session.variables.end()) return "";
  numrt::cli::Evaluator evaluator(session);
  const numrt::cli::Value date = evaluator.Recall(ans->second);
  return numrt::cli::BitPattern(evaluator.DateToNumber(date, Kind::kDouble, 0));
}

std::string Answer(const LineResult& r, const std::string& trace, const std::string& bits) {
  return "{\"status\":" + Json(StatusName(r.status)) + ",\"value\":" + Json(r.shown) +
         ",\"type\":" + Json(r.typeName) + ",\"bits\":" + Json(bits) +
         ",\"error\":" + std::to_string(r.error) + ",\"column\":" + std::to_string(r.column) +
         ",\"message\":" + Json(r.message) + ",\"trace\":" + Json(trace);
}

// A directive line changes the host (its locale); it gives no value.
LineResult Directive(PageSession& page, const std::string& line, size_t lead) {
  LineResult r;
  if (const auto fault = numrt::cli::ApplyDirective(line.substr(lead), page.host)) {
    r.status = LineResult::Status::kExpressionError;
    r.column = fault->column + static_cast<int>(lead);
    r.message = fault->message;
  }
  return r;
}

std::string Evaluate(const std::string& line) {
  PageSession& page = Page();
  if (!page.session->ok()) {
    return "{\"status\":\"runtime-error\",\"message\":\"_libConstructor gave no instance\"}";
  }
  const size_t lead = line.find_first_not_of(" \t");
  if (lead != std::string::npos && line[lead] == '@') {
    return Answer(Directive(page, line, lead), "", "") + "}";
  }
  std::ostringstream trace;
  page.session->explain = &trace;
  const LineResult r = numrt::cli::EvaluateLine(*page.session, line, numrt::cli::LineOptions{});
  page.session->explain = nullptr;
  const bool date = r.status == LineResult::Status::kValue && r.typeName == "Date";
  std::string json = Answer(r, trace.str(), date ? DateSerialBits(*page.session) : r.bits);
  page.host.Collect();
  if (!page.host.faults.empty()) json += ",\"hostFault\":" + Json(page.host.faults.front());
  return json + "}";
}

}  // namespace

// The wording of each runtime error number, from the one table the command
// and the Python package use: a JSON object from the number to its text,
// {"5":"invalid argument",...}.
extern "C" EMSCRIPTEN_KEEPALIVE const char* numrt_web_error_descriptions() {
  static const std::string answer = [] {
    std::string json = "{";
    for (const numrt::ErrorDescriptionEntry& e : numrt::kErrorDescriptions) {
      if (json.size() > 1) json += ",";
      json += Json(std::to_string(numrt::ToInt(e.number))) + ":" + Json(e.description);
    }
    return json + "}";
  }();
  return answer.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* numrt_web_evaluate(const char* line) {
  static std::string answer;
  answer = Evaluate(line != nullptr ? line : "");
  return answer.c_str();
}
