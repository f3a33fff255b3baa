#include "interactive.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <cstdlib>
#include <cstring>
#include <iostream>

#include "expression/vectors.h"
#include "usage.h"

#ifdef NUMRT_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace numrt::cli {
namespace {

const char kPrompt[] = "numrt> ";

const char kInteractiveHelp[] =
    "Type an expression and press Enter: 3 + 0.5, Sine(1) as Single,\n"
    "RenderCurrency(-1234.5), #2000-01-01# + 1.5.  Let x = 2.5@ (or x = 2.5@)\n"
    "assigns; ans is the last result.  @locale decimal=\",\" grouping=\".\" sets\n"
    "the locale.  quit, exit or Ctrl-D leaves; numrt --help lists every\n"
    "operation, option and error number.\n";

// $XDG_STATE_HOME/numrt/history, the directories made as needed; empty
// when there is no home to keep it in.
void MakeDirectory(const std::string& path) {
#ifdef _WIN32
  _mkdir(path.c_str());
#else
  mkdir(path.c_str(), 0700);
#endif
}

std::string HistoryPath() {
  std::string base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && state[0] == '/') {
    base = state;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != 0) {
    base = std::string(home) + "/.local/state";
  } else {
    return "";
  }
  std::string dir = base + "/numrt";
  for (size_t slash = 1; slash != std::string::npos; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash == std::string::npos ? dir.size() : slash);
    if (!part.empty()) MakeDirectory(part);
  }
  MakeDirectory(dir);
  return dir + "/history";
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b + 1 - a);
}

#ifdef NUMRT_HAVE_LIBEDIT
class LineSource {
 public:
  LineSource() : history_(HistoryPath()) {
    using_history();
    stifle_history(1000);
    if (!history_.empty()) read_history(history_.c_str());
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  bool Next(std::string* line) {
    char* text = readline(kPrompt);
    if (text == nullptr) return false;
    *line = text;
    std::free(text);
    if (!Trimmed(*line).empty()) {
      add_history(line->c_str());
      // Written at once, so that a session ended by a signal keeps it too.
      if (!history_.empty()) write_history(history_.c_str());
    }
    return true;
  }

 private:
  std::string history_;
};
#else
// Without libedit: a prompt and plain reading.
class LineSource {
 public:
  bool Next(std::string* line) {
    std::cout << kPrompt << std::flush;
    return ReadLine(std::cin, line, kMaxLineLength) != ReadStatus::kEnd;
  }
};
#endif

}  // namespace

bool RunInteractive(const std::string& libraryPath,
                    const std::function<bool(const std::string&, int)>& run) {
  std::cout << "numrt " << kVersion << " with " << libraryPath << "\n"
            << "Type help for help, quit or Ctrl-D to leave.\n"
            << std::flush;
  LineSource source;
  std::string line;
  int number = 0;
  while (source.Next(&line)) {
    ++number;
    const std::string word = Trimmed(line);
    if (word == "quit" || word == "exit") break;
    if (word == "help") {
      std::cout << kInteractiveHelp << std::flush;
      continue;
    }
    run(line, number);
    std::cout.flush();
  }
  std::cout << "\n" << std::flush;
  return true;
}

}  // namespace numrt::cli
