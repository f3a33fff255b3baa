#include "interactive.h"

#include <sys/stat.h>
#ifdef _WIN32
#include <direct.h>
#endif

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <vector>

#include "expression/operations.h"
#include "expression/vectors.h"
#include "help.h"
#include "usage.h"

#ifdef NUMRT_HAVE_LIBEDIT
#include <signal.h>
#include <sys/select.h>
#include <unistd.h>

#include <cerrno>

#include <editline/readline.h>
#endif

namespace numrt::cli {
using namespace numrt::expression;
namespace {

const char kPrompt[] = "numrt> ";

const char kInteractiveHelp[] =
    "Type an expression and press Enter: 3 + 0.5, Sine(1) as Single,\n"
    "RenderCurrency(-1234.5), #2000-01-01# + 1.5.  Let rate = 0.05 (or\n"
    "rate = 0.05) assigns; a name followed by ( is an operation, any other a\n"
    "variable; ans is the last result.  @locale decimal=\",\" grouping=\".\" sets\n"
    "the locale.  Tab completes names; help NAME tells what an operation does;\n"
    "Ctrl-C drops the line or stops the evaluation.  quit, exit or Ctrl-D leaves;\n"
    "numrt --help lists every operation, option and error number.\n";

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

// help, or help NAME; false for any other line.
bool Help(const std::string& line) {
  const std::string word = Trimmed(line);
  if (word == "help") {
    std::cout << kInteractiveHelp << std::flush;
    return true;
  }
  if (word.rfind("help ", 0) != 0) return false;
  const std::string name = Trimmed(word.substr(5));
  if (const auto text = HelpFor(name)) {
    std::cout << *text << std::flush;
  } else {
    std::cout << "no help for '" << EscapeForDisplay(name) << "'" << HelpHint(name) << "\n"
              << std::flush;
  }
  return true;
}

// What Tab offers: every operation (with its "("), short name, constant,
// variable and word of the grammar, and the REPL's own commands.
std::vector<std::string> CompletionWords(const Session& session) {
  std::set<std::string> words;
  for (const auto& [key, op] : OperationTable()) {
    words.insert((Lower(op.Name()) == key ? op.Name() : key) + "(");
  }
  for (const Constant& c : Constants()) words.insert(c.name);
  for (const auto& [name, v] : session.variables) words.insert(name);
  for (const char* w : {"Let", "as", "mod", "True", "False", "Long", "Single", "Double", "Currency",
                        "Boolean", "Text", "Date", "help", "quit", "exit"}) {
    words.insert(w);
  }
  return {words.begin(), words.end()};
}

#ifdef NUMRT_HAVE_LIBEDIT
// Ctrl-C: the one thing a signal handler may touch.  While a line is typed
// it drops the line; while a line runs it is the session's interrupt flag,
// which stops the evaluation at its next slot call.
volatile sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

// The completion's words for the line being completed, set before each line
// is read (libedit's completion functions take no context).
std::vector<std::string>* completionWords = nullptr;

char* NextCompletion(const char* text, int state) {
  static size_t next = 0;
  if (state == 0) next = 0;
  const std::string prefix = Lower(text);
  while (completionWords != nullptr && next < completionWords->size()) {
    const std::string& w = (*completionWords)[next++];
    if (Lower(w).rfind(prefix, 0) == 0) return strdup(w.c_str());
  }
  return nullptr;
}

char** Complete(const char* text, int, int) {
  rl_attempted_completion_over = 1;  // no file names
  return rl_completion_matches(text, NextCompletion);
}

// The line editor, driven a character at a time (libedit's callback
// interface) so that Ctrl-C can drop a half-typed line and prompt again.
class LineSource {
 public:
  explicit LineSource(Session& session) : session_(session), history_(HistoryPath()) {
    using_history();
    stifle_history(1000);
    if (!history_.empty()) read_history(history_.c_str());
    rl_attempted_completion_function = Complete;
    rl_basic_word_break_characters = " \t\n\"+-*/\\^=<>(),[]";
    rl_completion_append_character = '\0';
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: a Ctrl-C ends the wait for a key
    sigaction(SIGINT, &action, &previous_);
    session_.interrupt = &interrupted;
  }
  ~LineSource() {
    session_.interrupt = nullptr;
    sigaction(SIGINT, &previous_, nullptr);
    completionWords = nullptr;
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  bool Next(std::string* line) {
    words_ = CompletionWords(session_);
    completionWords = &words_;
    done_ = false;
    ended_ = false;
    current_ = this;
    interrupted = 0;
    // Ctrl-C is held back while a key is handled and let through only
    // while waiting for the next one (pselect), so none is missed.
    sigset_t held, waiting;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigprocmask(SIG_BLOCK, &held, &waiting);
    const sigset_t before = waiting;
    sigdelset(&waiting, SIGINT);
    rl_callback_handler_install(kPrompt, &LineSource::Take);
    while (!done_) {
      if (interrupted) {
        // Drop the line: a fresh prompt on a fresh line.
        interrupted = 0;
        rl_callback_handler_remove();
        std::cout << "\n" << std::flush;
        rl_callback_handler_install(kPrompt, &LineSource::Take);
      }
      fd_set in;
      FD_ZERO(&in);
      FD_SET(STDIN_FILENO, &in);
      const int ready = pselect(STDIN_FILENO + 1, &in, nullptr, nullptr, nullptr, &waiting);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) {
        ended_ = true;
        break;
      }
      rl_callback_read_char();
    }
    rl_callback_handler_remove();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    current_ = nullptr;
    // From here on a Ctrl-C (even one typed with the Enter) stops the
    // line's evaluation.
    if (ended_) return false;
    *line = taken_;
    if (!Trimmed(*line).empty()) {
      add_history(line->c_str());
      // Written at once, so that a session ended by a signal keeps it too.
      if (!history_.empty()) write_history(history_.c_str());
    }
    return true;
  }

 private:
  static void Take(char* text) {
    LineSource* self = current_;
    if (self == nullptr) return;
    self->done_ = true;
    self->ended_ = text == nullptr;
    self->taken_ = text != nullptr ? text : "";
    std::free(text);
    rl_callback_handler_remove();
  }

  static inline LineSource* current_ = nullptr;
  Session& session_;
  std::string history_;
  std::vector<std::string> words_;
  struct sigaction previous_ {};
  bool done_ = false, ended_ = false;
  std::string taken_;
};
#else
// Without libedit: a prompt and plain reading; Ctrl-C ends the command.
class LineSource {
 public:
  explicit LineSource(Session&) {}
  bool Next(std::string* line) {
    std::cout << kPrompt << std::flush;
    return ReadLine(std::cin, line, kMaxLineLength) != ReadStatus::kEnd;
  }
};
#endif

}  // namespace

bool RunInteractive(const std::string& libraryPath, Session& session,
                    const std::function<bool(const std::string&, int)>& run) {
  std::cout << "numrt " << kVersion << " with " << libraryPath << "\n"
            << "Type help for help, quit or Ctrl-D to leave.\n"
            << std::flush;
  LineSource source(session);
  std::string line;
  int number = 0;
  while (source.Next(&line)) {
    ++number;
    const std::string word = Trimmed(line);
    if (word == "quit" || word == "exit") break;
    if (Help(line)) continue;
    run(line, number);
    std::cout.flush();
  }
  std::cout << "\n" << std::flush;
  return true;
}

}  // namespace numrt::cli
