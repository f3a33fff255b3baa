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

#include <histedit.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#endif

namespace numrt::cli {
using namespace numrt::expression;
namespace {

const char kInteractiveHelp[] =
    "Type an expression and press Enter: 3 + 0.5, Sine(1) as Single,\n"
    "RenderCurrency(-1234.5), #2000-01-01# + 1.5.  Let rate = 0.05 (or\n"
    "rate = 0.05) assigns; a name followed by ( is an operation, any other a\n"
    "variable; ans is the last result.  @locale decimal=\",\" grouping=\".\" sets\n"
    "the locale.  Tab completes names; help NAME tells what an operation, an\n"
    "operator (help ^) or a word (help as, help @) does; Ctrl-C drops the line\n"
    "or stops the evaluation.  quit, exit or Ctrl-D leaves; numrt --help lists\n"
    "every operation, option and error number.\n";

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
  // A variable as it was written: Tab keeps totalAmount's capital A.
  for (const auto& [key, v] : session.variables) words.insert(v.name.empty() ? key : v.name);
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
// Ctrl-Z while a line is typed: noted here, and the stop made once the
// terminal is given back its own mode (Suspend).
volatile sig_atomic_t suspended = 0;
void OnSuspend(int) { suspended = 1; }
// A change of the terminal's size while a line is typed: the line is laid
// out again for the new width.
volatile sig_atomic_t resized = 0;
void OnResize(int) { resized = 1; }

// Characters that end the word Tab completes.
bool BreaksWord(wchar_t c) {
  return c < 0x80 && std::strchr(" \t\n\"+-*/\\^=<>(),[]", c) != nullptr;
}

std::string Utf8(const wchar_t* from, const wchar_t* to) {
  std::string out;
  for (const wchar_t* p = from; p < to; ++p) {
    const auto c = static_cast<uint32_t>(static_cast<int32_t>(*p));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring Wide(const std::string& utf8) {
  std::wstring out;
  for (size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    const size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
    for (size_t k = 1; k < n && i + k < utf8.size(); ++k) {
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += static_cast<wchar_t>(c);
    i += n;
  }
  return out;
}

// The line editor: libedit's own interface (el_wgets), one whole line per
// call.  Its readline emulation is not used: in callback mode it keeps a
// pointer to the line's conversion buffer after libedit has grown that
// buffer, and writes through it once a line passes 1 KiB (a write into
// freed memory that corrupted the heap).  Keys are read here, not by
// libedit (EL_GETCFN), so that Ctrl-C can end the wait for a key and drop
// the line, and so that a pasted line is read in large blocks.
class LineSource {
 public:
  explicit LineSource(Session& session) : session_(session), history_(HistoryPath()) {
    // The terminal's character set, for showing what is typed; the line
    // itself is taken as UTF-8 whatever the locale says.
    std::setlocale(LC_CTYPE, "");
    hist_ = history_winit();
    HistEventW event;
    history_w(hist_, &event, H_SETSIZE, 1000);
    if (!history_.empty()) history_w(hist_, &event, H_LOAD, history_.c_str());
    el_ = el_init("numrt", stdin, stdout, stderr);
    el_wset(el_, EL_CLIENTDATA, this);
    el_wset(el_, EL_EDITOR, L"emacs");
    el_wset(el_, EL_PROMPT, &LineSource::Prompt);
    el_wset(el_, EL_HIST, history_w, hist_);
    el_wset(el_, EL_GETCFN, &LineSource::ReadKey);
    el_wset(el_, EL_ADDFN, L"numrt-complete", L"complete a name", &LineSource::Complete);
    el_wset(el_, EL_BIND, L"^I", L"numrt-complete", nullptr);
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
    el_end(el_);
    history_wend(hist_);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  enum class Got { kLine, kTooLong, kEnd };

  Got Next(std::string* line) {
    words_ = CompletionWords(session_);
    // Ctrl-C is held back while a key is handled and let through only
    // while waiting for the next one (pselect), so none is missed.
    // Ctrl-Z the same way, while the line is typed (during an evaluation
    // it stops the command at once, as it always does).
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGINT);
    sigaddset(&held, SIGTSTP);
    sigaddset(&held, SIGWINCH);
    sigprocmask(SIG_BLOCK, &held, &before_);
    struct sigaction suspend {};
    suspend.sa_handler = OnSuspend;
    sigemptyset(&suspend.sa_mask);
    sigaction(SIGTSTP, &suspend, &previousStop_);
    struct sigaction resize {};
    resize.sa_handler = OnResize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, &previousResize_);
    suspended = 0;
    resized = 0;
    const wchar_t* text = nullptr;
    int count = 0;
    for (;;) {
      interrupted = 0;
      text = el_wgets(el_, &count);
      if (text != nullptr || !interrupted) break;
      // Ctrl-C: drop the line (libedit starts each line afresh) and the
      // keys read ahead with it; a fresh prompt on a fresh line.
      pending_.clear();
      at_ = 0;
      std::fputs("\n", stdout);
      std::fflush(stdout);
    }
    sigaction(SIGTSTP, &previousStop_, nullptr);
    sigaction(SIGWINCH, &previousResize_, nullptr);
    sigprocmask(SIG_SETMASK, &before_, nullptr);
    // From here on a Ctrl-C (even one typed with the Enter) stops the
    // line's evaluation.
    interrupted = 0;
    if (text == nullptr) return Got::kEnd;
    const wchar_t* end = text + count;
    while (end > text && (end[-1] == L'\n' || end[-1] == L'\r')) --end;
    *line = Utf8(text, end);
    if (!Trimmed(*line).empty()) {
      HistEventW event;
      history_w(hist_, &event, H_ENTER, std::wstring(text, end).c_str());
      // Written at once, so that a session ended by a signal keeps it too.
      if (!history_.empty()) history_w(hist_, &event, H_SAVE, history_.c_str());
    }
    return line->size() > kMaxLineLength ? Got::kTooLong : Got::kLine;
  }

 private:
  static LineSource* Of(EditLine* el) {
    void* self = nullptr;
    el_wget(el, EL_CLIENTDATA, &self);
    return static_cast<LineSource*>(self);
  }

  static const wchar_t* Prompt(EditLine*) { return L"numrt> "; }  // as kPrompt below

  // One key as a wide character: 1, 0 at the end of input, -1 when Ctrl-C
  // ends the wait (or the terminal fails).
  static int ReadKey(EditLine* el, wchar_t* key) {
    LineSource* self = Of(el);
    const auto byte = [self](unsigned char* b) {
      if (self->at_ == self->pending_.size() && !self->Fill()) return false;
      *b = static_cast<unsigned char>(self->pending_[self->at_++]);
      return true;
    };
    unsigned char b = 0;
    if (!byte(&b)) return self->ended_ ? 0 : -1;
    // UTF-8: a lead byte and its continuation bytes; a byte that cannot
    // start a character stands for itself.
    const int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t c = more == 0 ? b : b & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
      unsigned char next = 0;
      if (!byte(&next)) return self->ended_ ? 0 : -1;
      c = (c << 6) | (next & 0x3F);
    }
    *key = static_cast<wchar_t>(c);
    return 1;
  }

  // Reads what the terminal has (up to 64 KiB), waiting for it with Ctrl-C
  // let through; false at the end of input, on an error or on Ctrl-C.
  bool Fill() {
    pending_.resize(1 << 16);
    at_ = 0;
    sigset_t waiting = before_;
    sigdelset(&waiting, SIGINT);
    sigdelset(&waiting, SIGTSTP);
    sigdelset(&waiting, SIGWINCH);
    for (;;) {
      if (interrupted) break;
      if (suspended) {
        Suspend();
        continue;
      }
      if (resized) {
        resized = 0;
        el_resize(el_);
        el_wset(el_, EL_REFRESH);
        continue;
      }
      fd_set in;
      FD_ZERO(&in);
      FD_SET(STDIN_FILENO, &in);
      const int ready = pselect(STDIN_FILENO + 1, &in, nullptr, nullptr, nullptr, &waiting);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) break;
      const ssize_t n = read(STDIN_FILENO, pending_.data(), pending_.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ended_ = n == 0;
        break;
      }
      pending_.resize(static_cast<size_t>(n));
      return true;
    }
    pending_.clear();
    errno = EINTR;
    return false;
  }

  // Ctrl-Z: the terminal in the mode it had before the editor took it, the
  // stop itself (SIGTSTP as the shell expects it), and on the way back the
  // editor's mode and the line as it was.
  void Suspend() {
    suspended = 0;
    el_wset(el_, EL_PREP_TERM, 0);
    struct sigaction stop {
    }, ours{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(SIGTSTP);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    sigaction(SIGTSTP, &ours, nullptr);
    el_wset(el_, EL_PREP_TERM, 1);
    el_wset(el_, EL_REFRESH);
  }

  // Tab: the word before the cursor completed to the one name that starts
  // with it (in any case, spelled as the name is), or to the longest start
  // the names share; when that adds nothing, the names are listed.
  static unsigned char Complete(EditLine* el, int) {
    LineSource* self = Of(el);
    const LineInfoW* info = el_wline(el);
    const wchar_t* start = info->cursor;
    while (start > info->buffer && !BreaksWord(start[-1])) --start;
    const std::string typed = Lower(Utf8(start, info->cursor));
    if (typed.empty()) return CC_ERROR;
    std::vector<const std::string*> matches;
    for (const std::string& w : self->words_) {
      if (Lower(w).rfind(typed, 0) == 0) matches.push_back(&w);
    }
    if (matches.empty()) return CC_ERROR;
    std::string shared = *matches.front();
    for (const std::string* m : matches) {
      size_t n = 0;
      while (n < shared.size() && n < m->size() &&
             std::tolower(static_cast<unsigned char>(shared[n])) ==
                 std::tolower(static_cast<unsigned char>((*m)[n]))) {
        ++n;
      }
      shared.resize(n);
    }
    if (shared.size() > typed.size() || matches.size() == 1) {
      el_wdeletestr(el, static_cast<int>(info->cursor - start));
      el_winsertstr(el, Wide(shared).c_str());
      return CC_REFRESH;
    }
    std::string list = "\n";
    size_t column = 0;
    for (const std::string* m : matches) {
      if (column > 0 && column + 2 + m->size() > 78) {
        list += "\n";
        column = 0;
      }
      list += (column > 0 ? "  " : "") + *m;
      column += (column > 0 ? 2 : 0) + m->size();
    }
    std::fputs((list + "\n").c_str(), stdout);
    return CC_REDISPLAY;
  }

  Session& session_;
  std::string history_;
  HistoryW* hist_ = nullptr;
  EditLine* el_ = nullptr;
  std::vector<std::string> words_;
  struct sigaction previous_ {};
  struct sigaction previousStop_ {};
  struct sigaction previousResize_ {};
  sigset_t before_{};
  std::string pending_;  // keys read from the terminal and not yet handed on
  size_t at_ = 0;
  bool ended_ = false;
};
#else
// Without libedit: a prompt and plain reading; Ctrl-C ends the command.
const char kPrompt[] = "numrt> ";
class LineSource {
 public:
  explicit LineSource(Session&) {}
  enum class Got { kLine, kTooLong, kEnd };
  Got Next(std::string* line) {
    std::cout << kPrompt << std::flush;
    switch (ReadLine(std::cin, line, kMaxLineLength)) {
      case ReadStatus::kLine: return Got::kLine;
      case ReadStatus::kEnd: return Got::kEnd;
      case ReadStatus::kTooLong: SkipRestOfLine(std::cin); return Got::kTooLong;
    }
    return Got::kEnd;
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
  for (LineSource::Got got; (got = source.Next(&line)) != LineSource::Got::kEnd;) {
    ++number;
    if (got == LineSource::Got::kTooLong) {
      std::cout.flush();
      std::cerr << "numrt: line " << number << ": a line longer than " << kMaxLineLength
                << " bytes is skipped\n";
      continue;
    }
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
