// The npm package's entry to the expression engine, the one file of its
// host built with C++ exceptions (the engine throws its faults).
#include <emscripten.h>

#include <bit>
#include <cstdint>
#include <optional>
#include <string>

#include "exchange.h"
#include "expression/evaluator.h"
#include "expression/syntax.h"
#include "expression/value.h"

using numrt::js::Begin;
using numrt::js::Exchange;
using numrt::js::Hand;
using numrt::js::PutDate;
using numrt::js::Raised;
using numrt::js::Runtime;
using numrt::refhost::DateParts;
using numrt::refhost::ReferenceHost;

extern "C" {

// An expression of the command's grammar (the text from numrt_js_text_input),
// on this instance.  The value's kind goes to kind (the command's Kind
// numbering), its bits to result, a text to the handed text, a date to
// resultDate, an array's Doubles to the handed text's address and length.
// An expression fault returns -1 with its message handed and its column.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_eval(Runtime* rt, uint32_t length) {
  namespace cli = numrt::cli;
  Begin(rt);
  cli::Session& s = *rt->session;
  s.stopAtErrors = true;
  cli::Evaluator evaluator(s);
  cli::Value v;
  try {
    const cli::NodePtr tree =
        cli::ParseExpression(cli::ToUtf8(std::u16string(rt->textIn.data(), length)));
    v = evaluator.Evaluate(*tree);
  } catch (const cli::ExpressionError& e) {
    rt->host.ClearErrors();
    Hand(rt, cli::FromUtf8(e.message));
    rt->exchange.column = e.column;
    return -1;
  } catch (const cli::RuntimeError&) {
    // its number is among the host's errors
  }
  Exchange& x = rt->exchange;
  x.kind = static_cast<int32_t>(v.kind);
  switch (v.kind) {
    case cli::Kind::kLong:
    case cli::Kind::kBoolean: x.result = static_cast<uint32_t>(v.i32); break;
    case cli::Kind::kSingle: x.result = v.bits32; break;
    case cli::Kind::kDouble:
    case cli::Kind::kCurrency: x.result = v.bits64; break;
    case cli::Kind::kText: Hand(rt, v.text); break;
    case cli::Kind::kDate:
      PutDate(x.resultDate, v.date != nullptr
                                ? std::optional<DateParts>(ReferenceHost::Parts(v.date))
                                : std::nullopt);
      break;
    case cli::Kind::kArray:
      rt->arrayOut = v.array;
      x.textAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rt->arrayOut.data()));
      x.textLength = static_cast<uint32_t>(rt->arrayOut.size());
      break;
    default: break;
  }
  return Raised(rt);
}

}  // extern "C"
