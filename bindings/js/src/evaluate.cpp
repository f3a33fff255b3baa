// The npm package's entries to the expression engine, the one file of its
// host built with C++ exceptions (the engine throws its faults): an
// expression to its value (numrt_js_eval), and a line as the command's
// standard input takes it, answered in JSON for the playground page
// (numrt_js_line; web/README.md describes the answer's fields).
#include <emscripten.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "exchange.h"
#include "expression/evaluator.h"
#include "expression/syntax.h"
#include "expression/value.h"
#include "expression/vectors.h"

using numrt::js::Begin;
using numrt::js::Exchange;
using numrt::js::Hand;
using numrt::js::PutDate;
using numrt::js::Raised;
using numrt::js::Runtime;
using numrt::refhost::DateParts;
using numrt::refhost::ReferenceHost;

namespace {

namespace expression = numrt::expression;
using expression::LineResult;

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

// A date has no bits of its own: the answer gives those of its DateSerial,
// the Double that DateToNumber gives for the last result.
std::string DateSerialBits(expression::Session& session) {
  const auto ans = session.variables.find("ans");
  if (ans == session.variables.end()) return "";
  expression::Evaluator evaluator(session);
  const expression::Value date = evaluator.Recall(ans->second);
  return expression::BitPattern(evaluator.DateToNumber(date, expression::Kind::kDouble, 0));
}

std::string Answer(const LineResult& r, const std::string& trace, const std::string& bits) {
  return "{\"status\":" + Json(StatusName(r.status)) + ",\"value\":" + Json(r.shown) +
         ",\"type\":" + Json(r.typeName) + ",\"bits\":" + Json(bits) +
         ",\"error\":" + std::to_string(r.error) + ",\"column\":" + std::to_string(r.column) +
         ",\"message\":" + Json(r.message) + ",\"trace\":" + Json(trace);
}

// A directive line changes the host (its locale); it gives no value.
LineResult Directive(Runtime* rt, const std::string& line, size_t lead) {
  LineResult r;
  if (const auto fault = expression::ApplyDirective(line.substr(lead), rt->host)) {
    r.status = LineResult::Status::kExpressionError;
    r.column = fault->column + static_cast<int>(lead);
    r.message = fault->message;
  }
  return r;
}

std::string Line(Runtime* rt, const std::string& line) {
  const size_t lead = line.find_first_not_of(" \t");
  if (lead != std::string::npos && line[lead] == '@') {
    return Answer(Directive(rt, line, lead), "", "") + "}";
  }
  expression::Session& session = *rt->session;
  std::ostringstream trace;
  session.explain = &trace;
  const LineResult r = expression::EvaluateLine(session, line, expression::LineOptions{});
  session.explain = nullptr;
  const bool date = r.status == LineResult::Status::kValue && r.typeName == "Date";
  std::string json = Answer(r, trace.str(), date ? DateSerialBits(session) : r.bits);
  if (!rt->host.faults.empty()) json += ",\"hostFault\":" + Json(rt->host.faults.front());
  return json + "}";
}

}  // namespace

extern "C" {

// A line of the command's standard input (the text from
// numrt_js_text_input): an expression, an assignment or a directive
// (@locale ...), in the runtime's one session (variables, "ans", the
// generator and the locale carry on); the JSON answer is the handed text.
EMSCRIPTEN_KEEPALIVE void numrt_js_line(Runtime* rt, uint32_t length) {
  Begin(rt);
  const std::string line = expression::ToUtf8(std::u16string(rt->textIn.data(), length));
  Hand(rt, expression::FromUtf8(Line(rt, line)));
  rt->host.ClearErrors();
}

// An expression of the command's grammar (the text from numrt_js_text_input),
// on this instance.  The value's kind goes to kind (the command's Kind
// numbering), its bits to result, a text to the handed text, a date to
// resultDate, an array's Doubles to the handed text's address and length.
// An expression fault returns -1 with its message handed and its column.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_eval(Runtime* rt, uint32_t length) {
  namespace expression = numrt::expression;
  Begin(rt);
  expression::Session& s = *rt->session;
  s.stopAtErrors = true;
  expression::Evaluator evaluator(s);
  expression::Value v;
  try {
    const expression::NodePtr tree =
        expression::ParseExpression(expression::ToUtf8(std::u16string(rt->textIn.data(), length)));
    v = evaluator.Evaluate(*tree);
  } catch (const expression::ExpressionError& e) {
    rt->host.ClearErrors();
    Hand(rt, expression::FromUtf8(e.message));
    rt->exchange.column = e.column;
    return -1;
  } catch (const expression::RuntimeError&) {
    // its number is among the host's errors
  }
  Exchange& x = rt->exchange;
  x.kind = static_cast<int32_t>(v.kind);
  switch (v.kind) {
    case expression::Kind::kLong:
    case expression::Kind::kBoolean: x.result = static_cast<uint32_t>(v.i32); break;
    case expression::Kind::kSingle: x.result = v.bits32; break;
    case expression::Kind::kDouble:
    case expression::Kind::kCurrency: x.result = v.bits64; break;
    case expression::Kind::kText: Hand(rt, v.text); break;
    case expression::Kind::kDate:
      PutDate(x.resultDate, v.date != nullptr
                                ? std::optional<DateParts>(ReferenceHost::Parts(v.date))
                                : std::nullopt);
      break;
    case expression::Kind::kArray:
      rt->arrayOut = v.array;
      x.textAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rt->arrayOut.data()));
      x.textLength = static_cast<uint32_t>(rt->arrayOut.size());
      break;
    default: break;
  }
  return Raised(rt);
}

}  // extern "C"
