// The help on the operations comes from the operation table alone: every
// operation has one, its example runs as written and calls the slots it
// names, and docs/cli.md carries the same table.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "expression/evaluator.h"
#include "expression/operations.h"
#include "expression/syntax.h"
#include "help.h"

namespace numrt::cli {
using namespace numrt::expression;
namespace {

class HelpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string message;
    ASSERT_TRUE(library_.Load(NUMRT_TOOLS_LIBRARY_PATH, "", &message)) << message;
    session_ = std::make_unique<Session>(library_, host_);
    ASSERT_TRUE(session_->ok());
  }
  Library library_;
  refhost::ReferenceHost host_;
  std::unique_ptr<Session> session_;
};

// The slots an entry names: "37 SineWide, 38 SineNarrow" as "slot 37 SineWide(".
std::vector<std::string> NamedSlots(const std::string& slots) {
  std::vector<std::string> out;
  std::istringstream entries(slots);
  for (std::string entry; std::getline(entries, entry, ',');) {
    const size_t at = entry.find_first_not_of(' ');
    if (at != std::string::npos) out.push_back("slot " + entry.substr(at) + "(");
  }
  return out;
}

TEST_F(HelpTest, EveryOperationHasHelpWhoseExampleRunsAndCallsItsSlots) {
  std::set<std::string> seen;
  for (const auto& [key, op] : OperationTable()) {
    if (Lower(op.Name()) != key) continue;  // a short name
    seen.insert(key);
    const OperationDoc& d = op.doc;
    EXPECT_STRNE(d.summary, "") << key;
    ASSERT_STRNE(d.example, "") << key;
    std::ostringstream trace;
    session_->explain = &trace;
    const LineResult r = EvaluateLine(*session_, d.example, LineOptions{});
    session_->explain = nullptr;
    EXPECT_TRUE(r.status == LineResult::Status::kValue || r.status == LineResult::Status::kNothing)
        << d.example << ": " << r.message;
    // The example's own call is among the slots named (the arguments may
    // call others).
    const std::vector<std::string> named = NamedSlots(d.slots);
    EXPECT_EQ(named.empty(), std::string(d.slots).empty()) << key << ": " << d.slots;
    if (!named.empty()) {
      bool called = false;
      for (const std::string& s : named) called |= trace.str().find(s) != std::string::npos;
      EXPECT_TRUE(called) << key << " names " << d.slots << ", its example calls:\n" << trace.str();
    }
    EXPECT_EQ(op.usage.find(op.Name()), 0u) << op.usage;
  }
  for (const auto& [alias, name] : ShortNames()) EXPECT_TRUE(seen.count(name)) << alias;
  EXPECT_TRUE(host_.faults.empty());
}

TEST_F(HelpTest, HelpNameShowsUsageSlotsSummaryAndExample) {
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"sqrt",
       "SquareRoot(x)   (short name: sqrt)\n  the square root of x\n"
       "  slots: 49 SquareRootWide, 50 SquareRootNarrow\n  example: SquareRoot(2)\n"},
      {"ATAN", "ArcTangent(x)   (short names: atan, atn)\n"},
      {"Long", "Long(x)\n  x as a Long, halves to even; error 6 out of the Long range\n"},
      {"pi", "pi\n  the Double nearest pi"},
      {"today", "today()\n  today's date at 00:00:00, from the host's clock\n  slots: none"},
  };
  for (const auto& c : cases) {
    const auto text = HelpFor(c.name);
    ASSERT_TRUE(text) << c.name;
    EXPECT_EQ(text->rfind(c.text, 0), 0u) << *text;
  }
  EXPECT_FALSE(HelpFor("sinus"));
  EXPECT_EQ(HelpHint("sinus"), " (did you mean Sine?)");
}

// The grammar's words and the operators have help too (each once said "no
// help", and help as suggested Absolute), and each example runs and calls
// the slots it names.
TEST_F(HelpTest, EveryWordOfTheGrammarAndOperatorHasHelp) {
  const struct {
    const char* name;
    const char* start;
  } cases[] = {
      {"as", "x as Type"},
      {"MOD", "a mod b   (operator)\n  a mod b: the remainder"},
      {"Let", "Let name = value"},
      {"ans", "ans\n"},
      {"^", "a ^ b   (operator"},
      {"help", "help, help NAME"},
      {"#...#", "#2000-01-01 12:00:00#"},
      {"#", "#2000-01-01 12:00:00#"},
      {"&h", "&hFF, &o17"},
      {"@", "2.5@, @locale"},
      {"\\", "a \\ b   (operator)"},
      {"<=", "a <= b   (operator)"},
      {"-", "a - b, -x   (operator)"},
      {"True", "True, False"},
      {"quit", "quit, exit"},
  };
  for (const auto& c : cases) {
    const auto text = HelpFor(c.name);
    ASSERT_TRUE(text) << c.name;
    EXPECT_EQ(text->rfind(c.start, 0), 0u) << c.name << ":\n" << *text;
  }
  // An operator gives its operation's slots and says which call it makes.
  const auto power = HelpFor("^");
  ASSERT_TRUE(power);
  EXPECT_NE(power->find("slots: 13 PowerWide, 14 PowerNarrow"), std::string::npos) << *power;
  EXPECT_NE(power->find("the same call as Power(a, b)"), std::string::npos) << *power;

  ASSERT_EQ(EvaluateLine(*session_, "1", LineOptions{}).status, LineResult::Status::kValue);
  for (const GrammarHelp& w : GrammarHelpEntries()) {
    SCOPED_TRACE(w.name);
    ASSERT_TRUE(HelpFor(w.name));
    if (w.name == "help" || w.name == "quit") continue;  // command lines, not expressions
    std::ostringstream trace;
    session_->explain = &trace;
    const LineResult r = EvaluateLine(*session_, w.example, LineOptions{});
    session_->explain = nullptr;
    EXPECT_TRUE(r.status == LineResult::Status::kValue || r.status == LineResult::Status::kNothing)
        << w.example << ": " << r.message;
    const std::vector<std::string> named = NamedSlots(w.slots);
    bool called = named.empty();
    for (const std::string& s : named) called |= trace.str().find(s) != std::string::npos;
    EXPECT_TRUE(called) << w.example << " names " << w.slots << ", calls:\n" << trace.str();
  }
}

// Tab completes an operation with its "(": help takes the name so too.
TEST_F(HelpTest, HelpTakesANameWithItsParenthesis) {
  const auto plain = HelpFor("SquareRoot");
  ASSERT_TRUE(plain);
  for (const char* name : {"SquareRoot(", "squareroot()", " SquareRoot( ", "sqrt("}) {
    const auto text = HelpFor(name);
    ASSERT_TRUE(text) << name;
    EXPECT_EQ(*text, *plain) << name;
  }
  EXPECT_FALSE(HelpFor("("));
  EXPECT_EQ(HelpHint("Sinus("), " (did you mean Sine?)");
}

// --help lists every usage line in 80 columns.
TEST_F(HelpTest, TheListHoldsEveryOperationInEightyColumns) {
  const std::string list = OperationList(80);
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  for (const auto& [key, op] : OperationTable()) {
    EXPECT_NE(list.find(op.usage), std::string::npos) << op.usage;
  }
}

// docs/cli.md shows the table between its two markers exactly as the
// operation table makes it.
TEST_F(HelpTest, DocsCarryTheTableTheOperationsMake) {
  std::ifstream in(NUMRT_DOCS_CLI);
  ASSERT_TRUE(in) << NUMRT_DOCS_CLI;
  std::stringstream docs;
  docs << in.rdbuf();
  const std::string text = docs.str();
  const std::string begin = "<!-- operations: begin -->\n";
  const std::string end = "<!-- operations: end -->";
  const size_t a = text.find(begin);
  const size_t b = text.find(end);
  ASSERT_NE(a, std::string::npos) << "docs/cli.md has no " << begin;
  ASSERT_NE(b, std::string::npos) << "docs/cli.md has no " << end;
  EXPECT_EQ(text.substr(a + begin.size(), b - a - begin.size()), OperationsMarkdown())
      << "put this table between the markers of docs/cli.md:\n"
      << OperationsMarkdown();
}

}  // namespace
}  // namespace numrt::cli
