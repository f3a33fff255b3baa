// The expression engine's evaluator (the numrt_expression target), with no
// input or output of its own: every operation on numbers, texts and dates
// is a slot call with the operand types and the wanted result type in the
// TypeWord; the host itself only reads Booleans as Longs and renders dates.
//
// To evaluate lines as the command does (a Python binding, the browser
// page): load the library (Library::Load, or Library::Adopt with a linked
// _libConstructor), make a refhost::ReferenceHost and a Session on both,
// and call EvaluateLine for each line.  The session keeps the instance, the
// variables and "ans" from line to line; a LineResult is either a value
// (rendered text, bits, type name) or an error with its column.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "expression/session.h"
#include "expression/syntax.h"
#include "numrt/host_kit.h"

namespace numrt::expression {

class Evaluator {
 public:
  explicit Evaluator(Session& session) : s_(session) {}
  ~Evaluator() { ReleaseObjects(); }
  Evaluator(const Evaluator&) = delete;
  Evaluator& operator=(const Evaluator&) = delete;

  // Throws ExpressionError for a fault in the expression and RuntimeError
  // for a runtime error raised while the session stops at errors.
  Value Evaluate(const Node& node);

  // The value as text, rendered by the library (slot 25; a Long through its
  // Double).  Texts are shown as they are, dates by the host.
  // A rendering that fails raises its error at the column given.
  std::string Render(const Value& v, int column = 0);

  // Releases the host objects (dates) that the evaluations hold.
  void ReleaseObjects();

 private:
  Value Eval(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  Value EvalChain(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  Value Operate(const Node& n, size_t i, const Value& l, const Value& r, std::optional<Kind> wanted,
                bool* usedWanted);
  Value EvalCall(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  Value EvalName(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  // A slot with a wide form and, one slot further, a narrow form (the host
  // kit's SlotCall): the result type picks it (Double and Currency through
  // the out pointer, Long and Single returned).
  template <refhost::PairShape S, typename... Operands>
  Value WideOrNarrow(int wideSlot, std::vector<std::string> described, uint32_t typeWord,
                     Kind result, int column, Operands... operands);

 public:
  // Operations, also used by the call table.
  Value Arithmetic(const std::string& op, const Value& l, const Value& r,
                   std::optional<Kind> wanted, bool* usedWanted, int column);
  Value Comparison(const std::string& op, const Value& l, const Value& r, int column);
  Value UnaryNumeric(int wideSlot, const Value& x, Kind result, int column);
  Value ConvertTo(const Value& v, Kind kind, int column);
  Value Convert(const Value& v, Kind kind, int column);  // slots 21/22
  Value NumberToText(const Value& v, bool padded, int column);
  Value TextToNumber(const Value& v, Kind kind, int column);
  Value DateToNumber(const Value& v, Kind kind, int column);
  Value NumberToDate(const Value& v, int column);
  Value AddToDate(const Value& l, const Value& r, int column);
  Value SubtractFromDate(const Value& l, const Value& r, int column);
  Value NumberToBoolean(const Value& v, int column);
  Value Round(const Value& v, int32_t digits, Kind result, int column);
  Value Render(int slot, const Value& v, const int32_t flags[4], int column);
  Value Numeric(const Value& v, int column, const std::string& what);
  Value ToDouble(const Value& v, int column, const std::string& what);
  int32_t ToLong(const Value& v, int column, const std::string& what);
  Value ConvertChecked(const Value& v, Kind kind, int column);
  NumrtHostDate* KeepDate(NumrtHostDate* d);
  // A session variable's value, with a fresh host date for a date.
  Value Recall(const Variable& v);

  Session& session() { return s_; }

 private:
  Session& s_;
  std::vector<NumrtHostDate*> dates_;
};

// Names that no assignment may take: True, False, the operator words, Let,
// ans and the type names.  Operation names may be variables too: a name
// followed by "(" is an operation, any other name a variable.
bool IsReservedName(const std::string& name);

// The longest rendering the command asks for: RenderNumber and its kin
// refuse more decimals than this at once.
inline constexpr int32_t kMaxRenderDecimals = 1000000;

struct LineOptions {
  bool bits = false;        // the bit pattern instead of the rendering
  bool type = false;        // " as Type" after the value
  bool assignments = true;  // "Let x = 1" and "x = 1" assign
};

struct LineResult {
  enum class Status { kValue, kNothing, kExpressionError, kRuntimeError, kInterrupted };
  Status status = Status::kNothing;
  std::string shown;     // what the command prints (rendering or bits, and the type)
  std::string bits;      // BitPattern of the value
  std::string typeName;  // "Double", ...
  int32_t error = 0;     // kRuntimeError: the error number
  int column = 0;        // errors: the column of the part concerned
  std::string message;   // errors: the text after the position
};

// Evaluates one line in the session: an expression or an assignment.  A
// line without a value (SeedRandom, an assignment) gives kNothing, with the
// assigned value stored.  Sets "ans" after each value.
LineResult EvaluateLine(Session& session, const std::string& line, const LineOptions& options);

}  // namespace numrt::expression
