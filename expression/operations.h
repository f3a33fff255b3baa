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

namespace numrt::expression {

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

// What help NAME, numrt --help and docs/cli.md tell of an operation: the
// slots it calls ("37 SineWide, 38 SineNarrow"; empty for none), one line on
// what it does, and an example that runs as written.
struct OperationDoc {
  const char* slots = "";
  const char* summary = "";
  const char* example = "";
};

// A named operation: how many arguments it takes, the usage line the
// messages show, the code that runs it, and its help.
struct Operation {
  int minArgs;
  int maxArgs;
  std::string usage;
  std::function<Value(Args&)> run;
  OperationDoc doc = {};
  // The name as written in the usage line ("SquareRoot" for sqrt too).
  std::string Name() const { return usage.substr(0, usage.find('(')); }
};

// Every named operation by its lower-case name, the aliases included.
const std::map<std::string, Operation>& OperationTable();

// The short names, each with the lower-case name of its operation, in the
// order help lists them.
const std::vector<std::pair<std::string, std::string>>& ShortNames();

// A named constant (pi): a name that is a value until a variable takes it.
struct Constant {
  const char* name;
  Value value;
  OperationDoc doc;
};
const std::vector<Constant>& Constants();
const Constant* FindConstant(const std::string& lowerName);

}  // namespace numrt::expression
