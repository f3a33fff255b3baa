// The help on the operations, made from the operation table (operations.cpp)
// and nothing else: help NAME on a terminal, numrt --help NAME and the list
// in numrt --help, and the table in docs/cli.md (a test compares it).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace numrt::cli {

// What help NAME shows for an operation, a short name or a constant (any
// case; a trailing "(" or "()" is the operation's), or a word of the grammar
// or an operator: the usage line, the short names, what it does, the slots it calls
// and an example.  Nothing for a name it does not know.
std::optional<std::string> HelpFor(const std::string& name);

// The words of the grammar and the operators that help NAME knows (as, mod,
// Let, ans, ^, #...#, &h, @, ...): each with its first name, the slots its
// help names and its example (a command line for help, quit and @).
struct GrammarHelp {
  std::string name;
  std::string slots;
  std::string example;
};
std::vector<GrammarHelp> GrammarHelpEntries();

// The text after "no help for NAME": the closest name, or where the list is.
std::string HelpHint(const std::string& name);

// Every usage line, then the short names and the constants, wrapped to
// lines of at most width columns, each indented by two blanks.
std::string OperationList(size_t width);

// The Markdown table of the operations for docs/cli.md.
std::string OperationsMarkdown();

}  // namespace numrt::cli
