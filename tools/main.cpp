// numrt: a calculator that hosts the numeric runtime library.  It loads
// libnumrt.so as any host does (_libConstructor, then the table), with the
// reference host as its host, and evaluates expressions in the host
// language's numeric model; see docs/cli.md.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli/evaluator.h"
#include "cli/session.h"
#include "cli/syntax.h"
#include "cli/vectors.h"
#include "numrt/library_loader.h"

namespace {

using namespace numrt::cli;

const char kUsage[] =
    "usage: numrt [options] EXPRESSION      evaluate one expression\n"
    "       numrt [options]                 evaluate one expression per line of standard input\n"
    "       numrt [options] check FILE...   check vector files\n"
    "options:\n"
    "  -x, --explain            show every slot call (slot, operands, TypeWord, result, errors)\n"
    "  -t, --type               print the type after the value\n"
    "  -b, --bits               print the bit pattern instead of the rendered text\n"
    "  --library PATH           the libnumrt.so to load\n"
    "  --decimal C              the locale's decimal separator (default .)\n"
    "  --grouping C             the locale's grouping separator (default ,)\n"
    "  --currency-symbol S      the locale's currency symbol (default $)\n"
    "  --currency-digits N      the locale's currency decimals (default 2)\n"
    "  --no-locale              the host offers no locale service\n"
    "  -h, --help               this text and the list of operations\n"
    "exit status: 0 when every expression or vector holds, 1 on an error or mismatch, 2 on a bad\n"
    "command line or a library that cannot be loaded; '--' ends the options (numrt -- -x)\n";

const char kOperations[] =
    "operators: + - * / \\ (integer divide) mod ^ = <> < <= > >=, 'expr as Type' asks for a result type\n"
    "literals: 42 (Long), 2.5 (Double), 2.5! (Single), 2.5@ (Currency), 7& (Long), 7# (Double),\n"
    "  &hFF &o17 (Long), &h3FF0000000000000# (Double bits), &h3F800000! (Single bits), &h3A98@ (Currency raw),\n"
    "  \"text\", #2000-01-01 12:00:00#, #null#, True, False, [1, -2.5, 3] (cash flows)\n"
    "types: Long Single Double Currency Boolean Text Date\n"
    "conversions: Long(x) Single(x) Double(x) Currency(x) Boolean(x) Text(x) Date(x) Convert(x)\n"
    "slots by name: Add Subtract Multiply Divide IntDivide Modulo Power Equal NotEqual LessThan\n"
    "  LessOrEqual GreaterThan GreaterOrEqual TextToNumber NumberToText(x[, padded]) BooleanToNumber\n"
    "  DateToNumber NumberToDate Absolute Negate Sign Sine Cosine Tangent ArcTangent NaturalLog\n"
    "  Exponential SquareRoot NextRandom() SeedRandomFromClock() SeedRandom(n) Truncate Floor\n"
    "  Round(x[, digits]) RenderCurrency RenderPercent RenderNumber (x[, digits[, leadingZero[,\n"
    "  parentheses[, grouping]]]]) NumberToBoolean TextIsNumber AddToDate SubtractFromDate\n"
    "  DoubleDecliningBalance(cost, salvage, life, period[, factor]) FutureValue(rate, nper, pmt[, pv[, type]])\n"
    "  InterestPayment(rate, per, nper, pv[, fv[, type]]) InternalRateOfReturn([flows][, estimate])\n"
    "  ModifiedInternalRateOfReturn([flows], financeRate, reinvestRate) PeriodCount(rate, pmt, pv[, fv[, type]])\n"
    "  NetPresentValue(rate, [flows]) Payment(rate, nper, pv[, fv[, type]])\n"
    "  PrincipalPayment(rate, per, nper, pv[, fv[, type]]) PresentValue(rate, nper, pmt[, fv[, type]])\n"
    "  RatePerPeriod(nper, pmt, pv[, fv[, type[, estimate]]]) StraightLineDepreciation(cost, salvage, life)\n"
    "  SumOfYearsDepreciation(cost, salvage, life, period) IsDigitOfBase(character, base)\n"
    "short names: abs sgn sin cos tan atan ln exp sqrt trunc rnd seed fv pv pmt ipmt ppmt nper rate\n"
    "  npv irr mirr ddb sln syd\n";

struct Options {
  bool explain = false, type = false, bits = false, noLocale = false;
  std::string library;
  std::vector<std::string> words;
  numrt::refhost::LocaleSettings locale;
};

void ShowExpressionError(const std::string& where, const std::string& text, const ExpressionError& e) {
  std::cerr << "numrt: " << where << "column " << e.column << ": " << e.message << "\n";
  // The expression with a caret under the column; a long one is cut to a
  // window around it.
  const size_t at = static_cast<size_t>(e.column > 0 ? e.column - 1 : 0);
  size_t from = at > 40 ? at - 40 : 0;
  std::string shown = text.substr(from, 80);
  std::string prefix = from > 0 ? "..." : "";
  if (from + 80 < text.size()) shown += "...";
  std::cerr << "  " << prefix << shown << "\n  " << std::string(prefix.size() + at - from, ' ') << "^\n";
}

void ShowRuntimeError(const std::string& where, const RuntimeError& e) {
  std::cerr << "error " << e.number << ": " << ErrorDescription(e.number);
  std::cerr << " (" << where << e.context;
  if (e.column > 0) std::cerr << ", column " << e.column;
  std::cerr << ")\n";
}

// Evaluates one expression and prints its value; false on any error.
bool RunExpression(Session& session, const Options& o, const std::string& text, const std::string& where) {
  Evaluator evaluator(session);
  try {
    const NodePtr tree = ParseExpression(text);
    const Value v = evaluator.Evaluate(*tree);
    std::string shown;
    if (o.bits && v.kind != Kind::kText && v.kind != Kind::kDate && v.kind != Kind::kEmpty &&
        v.kind != Kind::kArray) {
      shown = BitsText(v);
    } else {
      shown = evaluator.Render(v);
    }
    if (o.type) shown += (shown.empty() ? "" : " ") + std::string("as ") + KindName(v.kind);
    // A call without a value (SeedRandom) prints nothing.
    if (v.kind != Kind::kEmpty || o.type) std::cout << shown << "\n";
  } catch (const ExpressionError& e) {
    ShowExpressionError(where, text, e);
    return false;
  } catch (const RuntimeError& e) {
    std::cout.flush();
    ShowRuntimeError(where, e);
    return false;
  } catch (const std::exception& e) {
    std::cout.flush();
    std::cerr << "numrt: " << where << "cannot evaluate: " << e.what() << "\n";
    return false;
  }
  std::cout.flush();
  return true;
}

bool TakeValue(int argc, char** argv, int* i, std::string* value) {
  const std::string arg = argv[*i];
  const size_t eq = arg.find('=');
  if (eq != std::string::npos) {
    *value = arg.substr(eq + 1);
    return true;
  }
  if (*i + 1 >= argc) return false;
  *value = argv[++*i];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments as UTF-8 on every platform (on Windows the narrow argv would
  // carry the console's code page).
  std::vector<std::string> arguments = numrt::loader::Utf8Arguments(argc, argv);
  std::vector<char*> utf8Argv;
  for (std::string& a : arguments) utf8Argv.push_back(a.data());
  utf8Argv.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = utf8Argv.data();

  Options o;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::string name = arg.substr(0, arg.find('='));
    if (optionsDone || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && !std::isalpha(static_cast<unsigned char>(arg[1])))) {
      o.words.push_back(arg);
      continue;
    }
    std::string value;
    if (arg == "--") {
      optionsDone = true;
    } else if (arg == "-x" || arg == "--explain") {
      o.explain = true;
    } else if (arg == "-t" || arg == "--type") {
      o.type = true;
    } else if (arg == "-b" || arg == "--bits") {
      o.bits = true;
    } else if (arg == "-h" || arg == "--help") {
      std::cout << kUsage << "\n" << kOperations;
      return 0;
    } else if (arg == "--no-locale") {
      o.noLocale = true;
    } else if (name == "--library" || name == "--decimal" || name == "--grouping" ||
               name == "--currency-symbol" || name == "--currency-digits") {
      if (!TakeValue(argc, argv, &i, &value)) {
        std::cerr << "numrt: " << name << " needs a value\n";
        return 2;
      }
      if (name == "--library") {
        o.library = value;
      } else if (name == "--decimal") {
        o.locale.decimalSeparator = FromUtf8(value);
      } else if (name == "--grouping") {
        o.locale.thousandsSeparator = FromUtf8(value);
      } else if (name == "--currency-symbol") {
        o.locale.currencySymbol = FromUtf8(value);
      } else {
        char* end = nullptr;
        const long n = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != 0) {
          std::cerr << "numrt: --currency-digits needs a number\n";
          return 2;
        }
        o.locale.currencyDigits = static_cast<int32_t>(n);
      }
    } else {
      // A negative number as the expression ("numrt -5 + 2") is not an option.
      if (std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.') {
        o.words.push_back(arg);
        continue;
      }
      std::cerr << "numrt: unknown option " << arg << "\n" << kUsage;
      return 2;
    }
  }

  Library library;
  std::string message;
  if (!library.Load(o.library, argv[0], &message)) {
    std::cerr << "numrt: " << message << "\n";
    return 2;
  }
  auto makeHost = [&] {
    auto host = std::make_unique<numrt::refhost::ReferenceHost>();
    host->locale = o.locale;
    host->fail.createObject = o.noLocale;
    return host;
  };

  if (!o.words.empty() && o.words[0] == "check") {
    if (o.words.size() < 2) {
      std::cerr << "numrt: check needs a vector file\n";
      return 2;
    }
    int failed = 0;
    for (size_t f = 1; f < o.words.size(); ++f) {
      // Each file gets a host and an instance of its own.
      auto host = makeHost();
      int mismatches;
      {
        Session session(library, *host);
        if (!session.ok()) {
          std::cerr << "numrt: _libConstructor gave no instance\n";
          return 2;
        }
        if (o.explain) session.explain = &std::cout;
        mismatches = CheckFile(o.words[f], session, std::cout);
      }
      if (mismatches != 0) ++failed;
      if (!host->faults.empty()) {
        std::cout << o.words[f] << ": host fault: " << host->faults.front() << "\n";
        ++failed;
      }
    }
    return failed == 0 ? 0 : 1;
  }

  auto host = makeHost();
  bool ok = true;
  {
    Session session(library, *host);
    if (!session.ok()) {
      std::cerr << "numrt: _libConstructor gave no instance\n";
      return 2;
    }
    if (o.explain) session.explain = &std::cout;
    if (!o.words.empty()) {
      std::string text;
      for (const std::string& w : o.words) text += (text.empty() ? "" : " ") + w;
      ok = RunExpression(session, o, text, "");
    } else {
      // One session for all lines: the random generator and the locale
      // objects live on from line to line as in a host program.
      std::string line;
      int number = 0;
      while (std::getline(std::cin, line)) {
        ++number;
        size_t a = line.find_first_not_of(" \t\r");
        if (a == std::string::npos) continue;
        line = line.substr(a);
        if (IsCommentLine(line)) continue;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const std::string where = "line " + std::to_string(number) + ", ";
        if (line[0] == '@') {
          std::string problem;
          if (!ApplyDirective(line, *host, &problem)) {
            std::cerr << "numrt: " << where << problem << "\n";
            ok = false;
          }
          continue;
        }
        if (!RunExpression(session, o, line, where)) ok = false;
        host->Collect();
      }
    }
  }
  if (!host->faults.empty()) {
    std::cerr << "numrt: the host saw a misuse of its objects: " << host->faults.front() << "\n";
    ok = false;
  }
  return ok ? 0 : 1;
}
