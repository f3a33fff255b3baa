// The named operations of the expression language (Sine, Round,
// FutureValue, ...): one table from the lower-case name to the argument
// count, the usage line and the code that makes the slot calls.  A new
// operation is one entry in OperationTable (operations.cpp), most often
// made by one of the entry makers beside it (UnaryOp, MathOp, BinaryOp,
// ConvertOp, AnnuityOp, DoublesOp, ...); a short name is one line in its
// aliases.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expression/evaluator.h"

namespace numrt::cli {

// Long, Single, Double or Currency: the types the arithmetic takes.
inline bool IsNumericKind(Kind k) {
  return k == Kind::kLong || k == Kind::kSingle || k == Kind::kDouble || k == Kind::kCurrency;
}

// One call being evaluated: the evaluator, the call's node and its
// arguments' values.
struct Args {
  Evaluator& e;
  const Node& call;
  std::vector<Value> v;
  std::optional<Kind> wanted;
  bool* usedWanted;
  int Column(size_t i) const { return i < call.args.size() ? call.args[i]->column : call.column; }
  // The wanted numeric result type, or the given default.
  Kind Result(Kind fallback) const {
    if (wanted && IsNumericKind(*wanted)) {
      *usedWanted = true;
      return *wanted;
    }
    return fallback;
  }
  Value Num(size_t i) { return e.Numeric(v[i], Column(i), call.name); }
  const double* DoubleArg(size_t i, std::vector<std::unique_ptr<double>>& keep) {
    const Value d = e.ToDouble(v[i], Column(i), call.name);
    keep.push_back(std::make_unique<double>(std::bit_cast<double>(d.bits64)));
    return keep.back().get();
  }
  int32_t LongArg(size_t i) { return e.ToLong(v[i], Column(i), call.name); }
};

// A named operation: how many arguments it takes, the usage line the
// messages show, and the code that runs it.
struct Operation {
  int minArgs;
  int maxArgs;
  std::string usage;
  std::function<Value(Args&)> run;
};

// Every named operation by its lower-case name, the aliases included.
const std::map<std::string, Operation>& OperationTable();

}  // namespace numrt::cli
