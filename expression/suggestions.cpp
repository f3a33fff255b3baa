/*
 * Picks the hint for an unknown name. A short table of names from other calculators is tried
 * first. Otherwise operations and then variables are measured by edit distance, and the closest
 * one within the allowance is offered.
 */
#include "expression/suggestions.h"

#include <algorithm>
#include <vector>

namespace numrt::expression {
namespace {

// Works row by row on a single row: row[j] is the cost of turning the prefix of a read so far into
// the first j characters of b. diagonal keeps the value overwritten one step earlier, which a
// substitution needs.
size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

}  // namespace

std::string Suggestion(const std::string& name, const std::map<std::string, Operation>& table,
                       const std::map<std::string, Variable>& variables) {
  // Names from other calculators, with what this language writes instead.
  static const std::pair<const char*, const char*> kInstead[] = {{"log10", "ln(x) / ln(10)"},
                                                                 {"log2", "ln(x) / ln(2)"},
                                                                 {"pow", "x ^ y"},
                                                                 {"int", "Floor(x) or Truncate(x)"},
                                                                 {"e", "exp(1)"}};
  for (const auto& [known, instead] : kInstead) {
    if (name == known) return " (write " + std::string(instead) + ")";
  }
  // Names of up to four letters allow one edit, five allow two, eight allow three.
  const size_t allowed = std::max<size_t>(1, (name.size() + 1) / 3);
  std::string best;
  size_t bestDistance = allowed + 1;
  const auto consider = [&](const std::string& known, const std::string& shown) {
    // Keeps one- and two-letter names from being offered for clearly longer ones.
    if (known.size() < 3 && name.size() > known.size() + 1) return;
    const size_t d = EditDistance(name, known);
    // A tie keeps the earlier candidate, so operations win over variables.
    if (d < bestDistance) {
      bestDistance = d;
      best = shown;
    }
  };
  for (const auto& [known, op] : table) consider(known, op.usage.substr(0, op.usage.find('(')));
  for (const auto& [known, v] : variables) consider(known, known);
  if (best.empty()) return " (numrt --help lists the operations)";
  return " (did you mean " + best + "?)";
}

}  // namespace numrt::expression
