// The hint after an unknown name: the closest operation or variable.
#pragma once

#include <map>
#include <string>

#include "expression/operations.h"

namespace numrt::expression {

// " (did you mean Sine?)" for a name close to a known one: one edit for a
// short name, up to a third of its letters for a longer one.
std::string Suggestion(const std::string& name, const std::map<std::string, Operation>& table,
                       const std::map<std::string, Variable>& variables);

}  // namespace numrt::expression
