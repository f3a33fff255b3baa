// The browser page's entry: one session of the expression engine over the
// library linked into the module (the static archive libnumrt.a), with the
// reference host as its host.  Each call evaluates one line as the command
// does and answers in JSON: the rendering, the type, the bits, the slot
// trace of --explain, or the error with its column.
#include <emscripten.h>

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "expression/evaluator.h"
#include "frame/error_numbers.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace {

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
  }
  return "nothing";
}

std::string Evaluate(const std::string& line) {
  PageSession& page = Page();
  if (!page.session->ok()) {
    return "{\"status\":\"runtime-error\",\"message\":\"_libConstructor gave no instance\"}";
  }
  std::ostringstream trace;
  page.session->explain = &trace;
  const LineResult r = numrt::cli::EvaluateLine(*page.session, line, numrt::cli::LineOptions{});
  page.session->explain = nullptr;
  page.host.Collect();
  std::string json = "{\"status\":" + Json(StatusName(r.status)) + ",\"value\":" + Json(r.shown) +
                     ",\"type\":" + Json(r.typeName) + ",\"bits\":" + Json(r.bits) +
                     ",\"error\":" + std::to_string(r.error) +
                     ",\"column\":" + std::to_string(r.column) + ",\"message\":" + Json(r.message) +
                     ",\"trace\":" + Json(trace.str());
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
