// Evaluation of an expression as a host of the library: every operation on
// numbers, texts and dates is a slot call with the operand types and the
// wanted result type in the TypeWord; the host itself only does what the
// library leaves to it (Long with Long arithmetic and comparison, Boolean
// operands read as Long, date rendering).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/session.h"
#include "cli/syntax.h"

namespace numrt::cli {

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
  std::string Render(const Value& v);

  // Releases the host objects (dates) that the evaluations hold.
  void ReleaseObjects();

 private:
  Value Eval(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  Value EvalBinary(const Node& n, std::optional<Kind> wanted, bool* usedWanted);
  Value EvalCall(const Node& n, std::optional<Kind> wanted, bool* usedWanted);

 public:
  // Operations, also used by the call table.
  Value Arithmetic(const std::string& op, const Value& l, const Value& r,
                   std::optional<Kind> wanted, bool* usedWanted, int column);
  Value Comparison(const std::string& op, const Value& l, const Value& r, int column);
  Value UnaryNumeric(int wideSlot, const std::string& name, const Value& x, Kind result, int column);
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
  Value Render(int slot, const std::string& name, const Value& v, const int32_t flags[4], int column);
  Value Numeric(const Value& v, int column, const std::string& what);
  Value ToDouble(const Value& v, int column, const std::string& what);
  int32_t ToLong(const Value& v, int column, const std::string& what);
  NumrtHostDate* KeepDate(NumrtHostDate* d);

  Session& session() { return s_; }

 private:
  Session& s_;
  std::vector<NumrtHostDate*> dates_;
};

}  // namespace numrt::cli
