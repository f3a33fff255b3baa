// The numrt command on a terminal, driven through a pseudo-terminal: the
// prompt, line editing, history kept across sessions under
// $XDG_STATE_HOME, help, errors, and Ctrl-D.  Every read has a deadline, so
// a command that stops answering fails the test instead of hanging it.
#include <gtest/gtest.h>

#if defined(NUMRT_CLI_PATH) && defined(__linux__)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

class Terminal {
 public:
  explicit Terminal(const std::string& stateHome) {
    pid_ = forkpty(&fd_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
      setenv("TERM", "dumb", 1);
      execl(NUMRT_CLI_PATH, NUMRT_CLI_PATH, "--library", NUMRT_TOOLS_LIBRARY_PATH,
            static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  bool started() const { return pid_ > 0 && fd_ >= 0; }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads until the text has appeared since the last wait, or 10 s pass.
  bool WaitFor(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      const size_t at = seen_.find(text, mark_);
      if (at != std::string::npos) {
        mark_ = at + text.size();
        return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return seen_.find(text, mark_) != std::string::npos;
      seen_.append(buf, static_cast<size_t>(n));
    }
  }
  // Writes keys of any amount, reading what the command prints meanwhile
  // (a pasted line is echoed as it arrives, and a command that cannot write
  // its echo stops reading); false when it is not all taken within 120 s.
  bool Paste(const std::string& keys) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    size_t sent = 0;
    while (sent < keys.size()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{fd_, POLLIN | POLLOUT, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if ((p.revents & POLLIN) != 0) {
        char buf[65536];
        const ssize_t n = read(fd_, buf, sizeof buf);
        if (n > 0) seen_.append(buf, static_cast<size_t>(n));
      }
      if ((p.revents & POLLOUT) != 0) {
        const ssize_t n =
            write(fd_, keys.data() + sent, std::min<size_t>(keys.size() - sent, 4096));
        if (n > 0) sent += static_cast<size_t>(n);
      }
      if ((p.revents & (POLLERR | POLLHUP)) != 0) return false;
    }
    return true;
  }
  // Gives the terminal a new size (the command gets SIGWINCH).
  void Resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    ioctl(fd_, TIOCSWINSZ, &size);
  }
  // Waits up to 10 s for the line editor to take the terminal out of its
  // cooked mode (the master side reads the terminal's settings).
  bool WaitForEditing() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      termios mode{};
      if (tcgetattr(fd_, &mode) == 0 && (mode.c_lflag & ICANON) == 0) return true;
      usleep(1000);
    }
    return false;
  }
  // The exit status, or -1 when the command has not ended within 10 s.
  int Exit() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      // Keep the terminal drained so the command never blocks on output;
      // once the command has closed its side, reads fail at once, so wait
      // a little between tries.
      pollfd p{fd_, POLLIN, 0};
      char buf[4096];
      if (poll(&p, 1, 10) > 0 && read(fd_, buf, sizeof buf) > 0) continue;
      usleep(1000);
    }
    return -1;
  }
  const std::string& seen() const { return seen_; }
  // The end of what was seen, for a failure message.
  std::string Tail() const {
    return seen_.substr(seen_.size() - std::min<size_t>(seen_.size(), 300));
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::string seen_;
  size_t mark_ = 0;
};

TEST(Terminal, PromptEditingHistoryAndCtrlD) {
  const std::filesystem::path state =
      std::filesystem::temp_directory_path() / ("numrt-terminal-" + std::to_string(getpid()));
  std::filesystem::remove_all(state);
  {
    Terminal t(state.string());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
    t.Type("Let x = 20\r");
    ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
    t.Type("x + 1\r");
    EXPECT_TRUE(t.WaitFor("21")) << t.seen();
    // Ctrl-A goes to the start of the line: "2 * 4" becomes "1 + 2 * 4".
    t.Type(
        "2 * 4\x01"
        "1 + \r");
    EXPECT_TRUE(t.WaitFor("9")) << t.seen();
    t.Type("1 +\r");
    EXPECT_TRUE(t.WaitFor("expected a value, found end of expression")) << t.seen();
    t.Type("help\r");
    EXPECT_TRUE(t.WaitFor("quit, exit or Ctrl-D leaves")) << t.seen();
    t.Type("6 * 7\r");
    EXPECT_TRUE(t.WaitFor("42")) << t.seen();
    // Ctrl-D only once the line editor has the terminal again: between
    // lines the terminal is in its cooked mode, where it takes Ctrl-D itself
    // as the end of a read and the editor never sees the key.
    ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
    ASSERT_TRUE(t.WaitForEditing()) << t.seen();
    t.Type("\x04");
    EXPECT_EQ(t.Exit(), 0) << t.seen();
  }
  std::ifstream history(state / "numrt" / "history");
  std::stringstream kept;
  kept << history.rdbuf();
  // libedit writes a blank as \040.
  EXPECT_NE(kept.str().find("6\\040*\\0407"), std::string::npos) << kept.str();
  {
    // The next session starts with the history: Ctrl-P brings "6 * 7" back.
    Terminal t(state.string());
    ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
    ASSERT_TRUE(t.WaitForEditing()) << t.seen();
    t.Type("\x10\r");
    EXPECT_TRUE(t.WaitFor("42")) << t.seen();
    t.Type("quit\r");
    EXPECT_EQ(t.Exit(), 0) << t.seen();
  }
  std::filesystem::remove_all(state);
}

// What a calculator user takes for granted: finance names as variables
// beside the operations of the same name, help NAME, Tab completion, and
// Ctrl-C that drops the line being typed or stops a running evaluation
// while the session and its variables live on.
TEST(Terminal, NamesHelpCompletionAndCtrlC) {
  const std::filesystem::path state =
      std::filesystem::temp_directory_path() / ("numrt-terminal-c-" + std::to_string(getpid()));
  std::filesystem::remove_all(state);
  Terminal t(state.string());
  ASSERT_TRUE(t.started());
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  t.Type("Let rate = 0.05\r");
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  t.Type("Round(rate(48, -250, 10000) * 12, 4) + rate\r");
  EXPECT_TRUE(t.WaitFor("0.1424")) << t.seen();
  t.Type("help sqrt\r");
  EXPECT_TRUE(t.WaitFor("SquareRoot(x)   (short name: sqrt)")) << t.seen();
  EXPECT_TRUE(t.WaitFor("slots: 49 SquareRootWide, 50 SquareRootNarrow")) << t.seen();
  // Ctrl-C while typing drops the line and prompts again.
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("12345");
  ASSERT_TRUE(t.WaitFor("12345")) << t.seen();
  t.Type("\x03");
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("6 * 7\r");
  EXPECT_TRUE(t.WaitFor("\r\n42\r\n")) << t.seen();
  // Tab completes an operation with its "(" and a variable.
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("SquareR\t");
  ASSERT_TRUE(t.WaitFor("SquareRoot(")) << t.seen();
  t.Type("4) + budg");
  ASSERT_TRUE(t.WaitFor("budg")) << t.seen();
  t.Type("\x03");
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  t.Type("budget = 1000\r");
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("SquareR\t");
  ASSERT_TRUE(t.WaitFor("SquareRoot(")) << t.seen();
  t.Type("4) + budg\t");
  ASSERT_TRUE(t.WaitFor("budget")) << t.seen();
  t.Type("\r");
  EXPECT_TRUE(t.WaitFor("\r\n1002\r\n")) << t.seen();
  // Ctrl-C during a long evaluation (each term a rendering of a million
  // digits) stops it at the next slot call; the variables stay.
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  std::string slow = "TextIsNumber(RenderNumber(1 / 3, 1000000))";
  for (int i = 0; i < 40; ++i) slow += " + TextIsNumber(RenderNumber(1 / 3, 1000000))";
  t.Type(slow + "\r");
  ASSERT_TRUE(t.WaitFor("1000000))\r\n")) << t.seen();
  t.Type("\x03");
  EXPECT_TRUE(t.WaitFor("interrupted: the line is dropped, the variables are kept")) << t.seen();
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  t.Type("rate + budget\r");
  EXPECT_TRUE(t.WaitFor("1000.05")) << t.seen();
  // Tab spells a variable as it was written (it once offered totalamount),
  // and help takes the name Tab completes, "(" and all.
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  t.Type("Let totalAmount = 5\r");
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("2 * tot\t");
  ASSERT_TRUE(t.WaitFor("totalAmount")) << t.Tail();
  t.Type("\r");
  EXPECT_TRUE(t.WaitFor("\r\n10\r\n")) << t.Tail();
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("help SquareR\t");
  ASSERT_TRUE(t.WaitFor("SquareRoot(")) << t.Tail();
  t.Type("\r");
  EXPECT_TRUE(t.WaitFor("slots: 49 SquareRootWide, 50 SquareRootNarrow")) << t.Tail();
  ASSERT_TRUE(t.WaitFor("numrt> ")) << t.seen();
  ASSERT_TRUE(t.WaitForEditing()) << t.seen();
  t.Type("\x04");
  EXPECT_EQ(t.Exit(), 0) << t.seen();
  std::filesystem::remove_all(state);
}

// A line of exactly `size` bytes whose value counts its parts: the net
// present value at rate 0 of a list of ones, blanks between them, is the
// number of ones, so a character lost or read twice shows in the result.
std::pair<std::string, std::string> CountingLine(size_t size) {
  const std::string head = "NetPresentValue(0, [", tail = "1])";
  const std::string chunk = "1," + std::string(30, ' ');
  const size_t body = size - head.size() - tail.size();
  std::string line = head;
  for (size_t i = 0; i < body / chunk.size(); ++i) line += chunk;
  line += std::string(body % chunk.size(), ' ') + tail;
  return {line, std::to_string(body / chunk.size() + 1)};
}

// Pasted lines of 1 KiB to 1 MiB (the longest a line may be), as the first
// line of a session and after lines in the history; Tab and Ctrl-C work on
// afterwards.  (A line past 1 KiB once corrupted the line editor's heap.)
TEST(Terminal, PastedLinesOfAnySize) {
  const std::filesystem::path state =
      std::filesystem::temp_directory_path() / ("numrt-terminal-p-" + std::to_string(getpid()));
  std::filesystem::remove_all(state);
  for (size_t size : {size_t{1024}, size_t{5121}, size_t{1} << 20}) {
    SCOPED_TRACE("first line of " + std::to_string(size) + " bytes");
    Terminal t(state.string());
    ASSERT_TRUE(t.started());
    ASSERT_TRUE(t.WaitFor("numrt> "));
    ASSERT_TRUE(t.WaitForEditing());
    const auto [line, count] = CountingLine(size);
    ASSERT_TRUE(t.Paste(line + "\r"));
    EXPECT_TRUE(t.WaitFor("\r\n" + count + "\r\n")) << t.Tail();
    ASSERT_TRUE(t.WaitFor("numrt> "));
    t.Type("quit\r");
    EXPECT_EQ(t.Exit(), 0);
  }
  Terminal t(state.string());
  ASSERT_TRUE(t.WaitFor("numrt> "));
  t.Type("1+1\r");
  ASSERT_TRUE(t.WaitFor("\r\n2\r\n"));
  for (size_t size : {size_t{1024}, size_t{3800}, size_t{65536}, size_t{1} << 20}) {
    SCOPED_TRACE("after the history, a line of " + std::to_string(size) + " bytes");
    ASSERT_TRUE(t.WaitFor("numrt> "));
    ASSERT_TRUE(t.WaitForEditing());
    const auto [line, count] = CountingLine(size);
    ASSERT_TRUE(t.Paste(line + "\r"));
    EXPECT_TRUE(t.WaitFor("\r\n" + count + "\r\n")) << t.Tail();
  }
  ASSERT_TRUE(t.WaitFor("numrt> "));
  ASSERT_TRUE(t.WaitForEditing());
  t.Type("SquareR\t");
  ASSERT_TRUE(t.WaitFor("SquareRoot(")) << t.Tail();
  t.Type("\x03");
  ASSERT_TRUE(t.WaitFor("numrt> "));
  ASSERT_TRUE(t.WaitForEditing());
  t.Type("SquareRoot(16)\r");
  EXPECT_TRUE(t.WaitFor("\r\n4\r\n")) << t.Tail();
  // Ctrl-Z gives the terminal back and takes it again with the line as it
  // was (the test's command cannot stop: its process group has no shell).
  ASSERT_TRUE(t.WaitFor("numrt> "));
  ASSERT_TRUE(t.WaitForEditing());
  t.Type("1 +");
  ASSERT_TRUE(t.WaitFor("1 +"));
  t.Type("\x1a");
  ASSERT_TRUE(t.WaitFor("numrt> 1 +")) << t.Tail();
  ASSERT_TRUE(t.WaitForEditing());
  t.Type(" 2\r");
  EXPECT_TRUE(t.WaitFor("\r\n3\r\n")) << t.Tail();
  // A new terminal size lays the line out again, and it runs as typed.
  ASSERT_TRUE(t.WaitFor("numrt> "));
  ASSERT_TRUE(t.WaitForEditing());
  t.Type("2 *");
  ASSERT_TRUE(t.WaitFor("2 *"));
  t.Resize(100, 30);
  ASSERT_TRUE(t.WaitFor("numrt> 2 *")) << t.Tail();
  t.Type(" 21\r");
  EXPECT_TRUE(t.WaitFor("\r\n42\r\n")) << t.Tail();
  ASSERT_TRUE(t.WaitFor("numrt> "));
  ASSERT_TRUE(t.WaitForEditing());
  t.Type("\x04");
  EXPECT_EQ(t.Exit(), 0);
  std::filesystem::remove_all(state);
}

}  // namespace
#else
TEST(Terminal, PromptEditingHistoryAndCtrlD) {
  GTEST_SKIP() << "no pseudo-terminal or no command to drive here";
}
TEST(Terminal, NamesHelpCompletionAndCtrlC) {
  GTEST_SKIP() << "no pseudo-terminal or no command to drive here";
}
TEST(Terminal, PastedLinesOfAnySize) {
  GTEST_SKIP() << "no pseudo-terminal or no command to drive here";
}
#endif
