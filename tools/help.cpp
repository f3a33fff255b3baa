#include "help.h"

#include <map>
#include <vector>

#include "expression/operations.h"
#include "expression/suggestions.h"

namespace numrt::cli {
using namespace numrt::expression;
namespace {

// The operations under their own names, in the table's (alphabetical) order.
std::vector<std::pair<std::string, const Operation*>> Canonical() {
  std::vector<std::pair<std::string, const Operation*>> out;
  for (const auto& [key, op] : OperationTable()) {
    if (Lower(op.Name()) == key) out.emplace_back(key, &op);
  }
  return out;
}

std::string ShortNamesOf(const std::string& key) {
  std::string names;
  for (const auto& [alias, name] : ShortNames()) {
    if (name == key) names += (names.empty() ? "" : ", ") + alias;
  }
  return names;
}

std::string Entry(const std::string& title, const std::string& shortNames, const OperationDoc& d,
                  const std::string& slots) {
  std::string s = title;
  if (!shortNames.empty()) {
    s += "   (short name" + std::string(shortNames.find(',') == std::string::npos ? "" : "s") +
         ": " + shortNames + ")";
  }
  return s + "\n  " + d.summary + "\n  slots: " + slots + "\n  example: " + d.example + "\n";
}

// Words joined by two blanks, in lines of at most width columns; the lines
// after the first are indented by four.
std::string Wrapped(const std::vector<std::string>& words, const std::string& lead, size_t width) {
  std::string out, line = lead;
  bool lineStart = true;
  for (const std::string& w : words) {
    if (!lineStart && line.size() + 2 + w.size() > width) {
      out += line + "\n";
      line = "    ";
      lineStart = true;
    }
    line += (lineStart ? "" : "  ") + w;
    lineStart = false;
  }
  return out + line + "\n";
}

}  // namespace

std::optional<std::string> HelpFor(const std::string& name) {
  const std::string key = Lower(name);
  if (const Constant* c = FindConstant(key)) {
    return Entry(c->name, "", c->doc, "none: a constant (a variable of the same name hides it)");
  }
  const auto& table = OperationTable();
  const auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  const Operation& op = it->second;
  const std::string own = Lower(op.Name());
  const std::string slots = op.doc.slots[0] != 0 ? op.doc.slots : "none: the command's own";
  return Entry(op.usage, ShortNamesOf(own), op.doc, slots);
}

std::string HelpHint(const std::string& name) {
  return Suggestion(Lower(name), OperationTable(), {});
}

std::string OperationList(size_t width) {
  std::vector<std::string> usages;
  for (const auto& [key, op] : Canonical()) usages.push_back(op->usage);
  std::vector<std::string> shortNames;
  for (const auto& [alias, name] : ShortNames()) shortNames.push_back(alias);
  std::vector<std::string> constants;
  for (const Constant& c : Constants()) constants.emplace_back(c.name);
  return Wrapped(usages, "  ", width) + Wrapped(shortNames, "  short names:  ", width) +
         Wrapped(constants, "  constants:  ", width);
}

std::string OperationsMarkdown() {
  std::string s =
      "| Operation | Short names | Slots | What it gives | Example |\n"
      "|---|---|---|---|---|\n";
  const auto cell = [](const std::string& text) {
    std::string out;
    for (const char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
  };
  for (const auto& [key, op] : Canonical()) {
    const std::string names = ShortNamesOf(key);
    s += "| `" + cell(op->usage) + "` | " + (names.empty() ? "" : "`" + names + "`") + " | " +
         cell(op->doc.slots[0] != 0 ? op->doc.slots : "none") + " | " + cell(op->doc.summary) +
         " | `" + cell(op->doc.example) + "` |\n";
  }
  for (const Constant& c : Constants()) {
    s += "| `" + std::string(c.name) + "` |  | none | " + cell(c.doc.summary) + " | `" +
         c.doc.example + "` |\n";
  }
  return s;
}

}  // namespace numrt::cli
