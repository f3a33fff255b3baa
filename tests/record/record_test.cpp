// The recorder and the replay of its recordings: what the host gets through
// the recorder is what it gets without it, a recording replays with no
// difference, a wrong host shows exactly the calls its difference changed,
// and the recording survives threads, a file that cannot be written and
// damage.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "expression/session.h"
#include "expression/vectors.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "record/recording.h"

namespace numrt::testing {
namespace {

using expression::Session;
using refhost::HostCall;
using refhost::ReferenceHost;

// The recording the constructor below writes into.
std::shared_ptr<record::Sink> gSink;

// Takes the same arguments as the library's own constructor, so a Session or an Instance can be
// given either one. It reads gSink at the moment of the call, so a test must have its sink in
// place before it constructs anything.
NumrtLibInstance* RecordingConstructor(NumrtHostContext* context, NumrtLibInstance** out) {
  return record::Construct(&_libConstructor, gSink, context, out);
}

// A recording kept in memory.
struct MemoryRecording {
  // The callback holds this object's address, so the recording must stay where it was made: a
  // copy's text would stay as it was while the lines went on to the original. Opening the sink
  // replaces whatever gSink held, so one recording is active at a time.
  MemoryRecording() {
    record::SinkOptions options;
    options.lines = [this](std::string_view lines) { text += lines; };
    gSink = record::OpenSink(options);
  }
  // Members outlive the destructor's body, so lines handed over while the reference is dropped
  // still find text alive.
  ~MemoryRecording() { gSink.reset(); }
  std::string text;
};

// Runs a recording against a plain library instance and returns the report; *failures receives
// what CheckStream counted. Without the reference host the replay must agree with the recording;
// with it, calls differ wherever the recorded host answered differently from the reference host.
std::string Replay(const std::string& recording, bool withReferenceHost, int* failures) {
  ReferenceHost host;
  Session session(&_libConstructor, host);
  session.replayWithReferenceHost = withReferenceHost;
  std::istringstream in(recording);
  std::ostringstream out;
  *failures = expression::CheckStream(in, "run.rec", session, out);
  // The macro evaluates the streamed part only when the check fails, so front() is not reached on
  // an empty list.
  EXPECT_TRUE(host.faults.empty()) << host.faults.front();
  return out.str();
}

// The line numbers the replay reports as differing ("run.rec:12: instance").
std::set<int> DifferingLines(const std::string& report) {
  // A set, so a call reported with several differences still counts once.
  std::set<int> lines;
  // The name is the one Replay passes to CheckStream. The pattern needs a line number followed by
  // "instance", which keeps out the closing summary ("run.rec: 9 calls, ...") and the reports of
  // damaged lines.
  static const std::regex kDiffers(R"(^run\.rec:(\d+): instance)");
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kDiffers)) lines.insert(std::stoi(m[1]));
  }
  return lines;
}

// A newline at the end of the text adds no empty entry, so entry i is line i + 1 of the recording,
// the number the replay reports.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each vector file runs twice, on the plain constructor and on the recording one, and the two
// reports must match as text. The recording of the second run is then replayed by itself.
TEST(Recorder, TheVectorSuiteGivesTheSameResultsAndItsRecordingReplays) {
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(NUMRT_VECTOR_DIR)) {
    if (entry.path().extension() != ".txt") continue;
    ++files;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    std::string plain, recorded;
    int plainFailures, recordedFailures;
    {
      ReferenceHost host;
      Session session(&_libConstructor, host);
      std::ostringstream out;
      plainFailures = expression::CheckFile(path, session, out);
      plain = out.str();
    }
    // Declared outside the block below, so that calls made while the session and its host go away
    // are in the text before it is replayed.
    MemoryRecording recording;
    {
      ReferenceHost host;
      Session session(&RecordingConstructor, host);
      std::ostringstream out;
      recordedFailures = expression::CheckFile(path, session, out);
      recorded = out.str();
      EXPECT_TRUE(host.faults.empty()) << host.faults.front();
    }
    EXPECT_EQ(recorded, plain);
    EXPECT_EQ(recordedFailures, plainFailures);
    EXPECT_EQ(plainFailures, 0) << plain;
    int failures = 0;
    const std::string report = Replay(recording.text, false, &failures);
    EXPECT_EQ(failures, 0) << report;
    // The comma before the 0 matters: without it "10 differ" would match as well.
    EXPECT_NE(report.find(" calls, 0 differ"), std::string::npos) << report;
  }
  // Guards against a wrong or empty directory, where the loop would check nothing and the test
  // would still pass.
  EXPECT_GT(files, 5);
}

// A host program's calls, made through the table of whatever instance the
// constructor gives: parses, renderings, arithmetic, and a TypeWord with
// its top byte set, which no expression can pass.
void HostProgram(ReferenceHost& host, NumrtConstructorFn constructor, int rounds) {
  // A round makes 15 calls: five parses, three calls for each of three values, and one sine. The
  // instance adds its construction and its destruction, so two rounds record 32 calls.
  refhost::Instance instance(host, constructor);
  // Leaves only this function; the test that called it goes on.
  ASSERT_TRUE(instance);
  NumrtLibInstance* n = instance.get();
  const uint32_t D = NUMRT_TYPE_DOUBLE, L = NUMRT_TYPE_LONG;
  for (int round = 0; round < rounds; ++round) {
    // The first three texts read differently when comma and point change places, while "2" and "x"
    // do not. The separator test needs both kinds.
    for (const char16_t* text : {u"1.5", u"1,5", u"1,234.5", u"2", u"x"}) {
      NumrtHostString* s = host.NewString(std::u16string_view(text));
      double out = 0;
      instance.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(
          n, s, NUMRT_TYPEWORD(0, 0, D), &out);
      s->methods->Release(s);
    }
    // The last value depends on the round (1000000, then 1000001), so the rounds do not merely
    // repeat each other.
    for (double v : {1234.5, -0.25, 1e6 + round}) {
      // A Double operand travels as its address, so v must live until the last of the three calls
      // that use w.
      const NumrtOperandWord w = reinterpret_cast<NumrtOperandWord>(&v);
      NumrtHostString* text = nullptr;
      instance.Slot<NumrtRenderFn>(NUMRT_SLOT_RENDER_NUMBER)(n, w, 2, -2, -2, -2,
                                                             NUMRT_TYPEWORD(D, 0, 0), &text);
      // The text stays null when the host's CreateString made nothing, which one of the tests
      // arranges.
      if (text != nullptr) text->methods->Release(text);
      text = nullptr;
      instance.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(n, w, NUMRT_TYPEWORD(D, 0, 0),
                                                                    &text);
      if (text != nullptr) text->methods->Release(text);
      double sum = 0;
      instance.Slot<NumrtBinaryWideFn>(NUMRT_SLOT_ADD_WIDE)(n, w, 3, NUMRT_TYPEWORD(D, L, D), &sum);
    }
    double out = 0;
    // Static: with its top byte set the left type is unknown and the word
    // itself is recorded, so its address must be the same in every run (under
    // AddressSanitizer a local lives on a fake stack that moves).
    static const double half = 0.5;
    instance.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_SINE_WIDE)(
        n, reinterpret_cast<NumrtOperandWord>(&half), 0x01000000u | NUMRT_TYPEWORD(D, 0, D), &out);
  }
}

// Keeps the lines that start with "% " and drops the others, such as the @locale line, so entry i
// is the i-th call of the recording.
std::vector<std::string> CallLines(const std::string& recording) {
  std::vector<std::string> calls;
  for (const std::string& line : Lines(recording))
    if (line.rfind("% ", 0) == 0) calls.push_back(line);
  return calls;
}

// The line numbers (from 1) of the recording's call lines, in order.
std::vector<int> CallLineNumbers(const std::string& recording) {
  std::vector<int> numbers;
  const std::vector<std::string> lines = Lines(recording);
  // The same filter as in CallLines, so entry i of both lists belongs to the same call.
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind("% ", 0) == 0) numbers.push_back(static_cast<int>(i) + 1);
  return numbers;
}

// The same program is recorded under two locales, and the lines that differ between the recordings
// predict which calls the replay on the reference host must report.
TEST(RecordedHost, AnotherDecimalSeparatorShowsExactlyTheChangedCalls) {
  std::string comma, plain;
  {
    MemoryRecording recording;
    ReferenceHost host;
    // Both separators change, so that the comma does not stand for decimals and grouping at once.
    host.locale.decimalSeparator = u",";
    host.locale.thousandsSeparator = u".";
    HostProgram(host, &RecordingConstructor, 2);
    comma = recording.text;
  }
  {
    MemoryRecording recording;
    ReferenceHost host;
    HostProgram(host, &RecordingConstructor, 2);
    plain = recording.text;
  }
  EXPECT_NE(comma.find("@locale decimal=\",\" grouping=\".\""), std::string::npos);
  // The calls the comma changed: those whose recorded line differs from the
  // one the reference host gave.
  const std::vector<std::string> a = CallLines(comma), b = CallLines(plain);
  // Calls are compared by position, so both runs must have made equally many; going on otherwise
  // could index past the end of b.
  ASSERT_EQ(a.size(), b.size());
  const std::vector<int> numbers = CallLineNumbers(comma);
  std::set<int> changed;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) changed.insert(numbers[i]);
  // An empty set would let the comparison pass with nothing tested, and a full one would not show
  // that unaffected calls stay equal.
  ASSERT_FALSE(changed.empty());
  ASSERT_LT(changed.size(), a.size());

  int failures = 0;
  std::string report = Replay(comma, false, &failures);
  EXPECT_EQ(failures, 0) << report;
  report = Replay(comma, true, &failures);
  EXPECT_EQ(DifferingLines(report), changed) << report;
  EXPECT_EQ(failures, static_cast<int>(changed.size()));
  EXPECT_NE(report.find(std::to_string(a.size()) + " calls, " + std::to_string(changed.size()) +
                        " differ"),
            std::string::npos)
      << report;
}

// The failures are part of the recording, so it replays without a difference by itself. The
// reference host does not fail, so it makes a text where the recording has null, and only those
// calls differ.
TEST(RecordedHost, FailingCreateStringShowsExactlyItsCalls) {
  std::string recorded;
  {
    MemoryRecording recording;
    ReferenceHost host;
    // Every 100th CreateString makes nothing.
    std::vector<std::pair<HostCall, int64_t>> points;
    // The points are 100, 200 and so on up to 10000, counted over CreateString calls alone; points
    // past the last call made have no effect.
    for (int64_t n = 100; n <= 10000; n += 100) points.emplace_back(HostCall::kCreateString, n);
    host.SetFailurePoints(points);
    HostProgram(host, &RecordingConstructor, 100);
    EXPECT_TRUE(host.faults.empty()) << host.faults.front();
    recorded = recording.text;
  }
  std::set<int> failed;
  const std::vector<std::string> lines = Lines(recorded);
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" x:createString/") != std::string::npos)
      failed.insert(static_cast<int>(i) + 1);
  ASSERT_GE(failed.size(), 3u);

  int failures = 0;
  std::string report = Replay(recorded, false, &failures);
  EXPECT_EQ(failures, 0) << report;
  report = Replay(recorded, true, &failures);
  EXPECT_EQ(DifferingLines(report), failed) << report;
  EXPECT_NE(report.find("recorded null, replayed Text"), std::string::npos) << report;
}

// The clock has moved on by the time of the replay, so the results can only match if the recording
// carries the seed that was taken.
TEST(Recorder, ClockSeedingsReplay) {
  MemoryRecording recording;
  {
    ReferenceHost host;
    refhost::Instance instance(host, &RecordingConstructor);
    auto next = instance.Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM);
    for (int i = 0; i < 3; ++i) next(instance.get());  // seeded from the clock by the first
    instance.Slot<NumrtSeedRandomFromClockFn>(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(instance.get());
    for (int i = 0; i < 3; ++i) next(instance.get());
  }
  EXPECT_NE(recording.text.find(" s:"), std::string::npos) << recording.text;
  int failures = 0;
  const std::string report = Replay(recording.text, false, &failures);
  EXPECT_EQ(failures, 0) << report;
  // The nine are the construction, three numbers, the clock seeding, three more numbers and the
  // destruction.
  EXPECT_NE(report.find("run.rec: 9 calls, 0 differ"), std::string::npos) << report;
}

std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The threads share only the sink. gSink is set before the first thread starts and reset after the
// last is joined, so meanwhile they only read the pointer.
TEST(Recorder, SeparateInstancesOnSeparateThreadsWriteWholeLines) {
  const std::string path = TempPath("numrt_record_threads.rec");
  constexpr int kThreads = 8, kCalls = 400;
  {
    record::SinkOptions options;
    options.path = path;
    gSink = record::OpenSink(options);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t] {
        ReferenceHost host;
        refhost::Instance instance(host, &RecordingConstructor);
        auto add = instance.Slot<NumrtBinaryNarrowFn>(NUMRT_SLOT_ADD_NARROW);
        for (int k = 0; k < kCalls; ++k)
          add(instance.get(), static_cast<uint32_t>(t * 100000 + k), 1, 0);
      });
    }
    for (std::thread& thread : threads) thread.join();
    gSink.reset();
  }
  // Accepts the three kinds of line this test can produce: a construction, an addition through
  // slot 2 and a destruction through slot 0. The whole line must match, so two lines mixed
  // together fail.
  static const std::regex kCall(
      R"(^% (\d+) (new => ok|2 l:([0-9A-F]{8}) l:00000001 tw:00000000 => r:[0-9A-F]{8}|0 =>) ;$)");
  std::map<int, std::vector<uint32_t>> byInstance;
  int calls = 0;
  for (const std::string& line : Lines(ReadAll(path))) {
    if (line.rfind("# ", 0) == 0) continue;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, kCall)) << line;
    ++calls;
    // Only additions fill the third group; constructions and destructions leave it unmatched.
    if (m[3].matched) byInstance[std::stoi(m[1])].push_back(std::stoul(m[3], nullptr, 16));
  }
  // The 2 stands for each instance's construction and destruction: 8 * 402 = 3216 lines.
  EXPECT_EQ(calls, kThreads * (kCalls + 2));
  ASSERT_EQ(byInstance.size(), static_cast<size_t>(kThreads));
  for (const auto& [id, operands] : byInstance) {
    // One thread's calls, in their order.
    ASSERT_EQ(operands.size(), static_cast<size_t>(kCalls));
    // Thread 3 adds to 300000, 300001 and so on to 300399. Checking against the first operand
    // proves order and completeness without knowing which thread got which instance number.
    for (int k = 0; k < kCalls; ++k) EXPECT_EQ(operands[k], operands[0] + k);
  }
  int failures = 0;
  const std::string report = Replay(ReadAll(path), false, &failures);
  EXPECT_EQ(failures, 0) << report;
  std::filesystem::remove(path);
}

TEST(Recorder, BufferedLinesReachTheFileAtDestroyEachLineAtOnce) {
  for (bool eachLine : {false, true}) {
    SCOPED_TRACE(eachLine ? "each line" : "buffered");
    const std::string path = TempPath("numrt_record_flush.rec");
    record::SinkOptions options;
    options.path = path;
    options.eachLine = eachLine;
    gSink = record::OpenSink(options);
    {
      ReferenceHost host;
      refhost::Instance instance(host, &RecordingConstructor);
      instance.Slot<NumrtBinaryNarrowFn>(NUMRT_SLOT_ADD_NARROW)(instance.get(), 2, 3, 0);
      const std::string before = ReadAll(path);
      // An equality, so it checks both ways: the line must be in the file already when each line
      // is written at once, and must not be there yet when lines are buffered.
      EXPECT_EQ(before.find("% 1 2 l:00000002 l:00000003") != std::string::npos, eachLine)
          << before;
      // Destroyed by hand so that the file can be read while the sink is still open; the
      // destruction line must not depend on the reset below.
      instance.Destroy();
      EXPECT_NE(ReadAll(path).find("% 1 0 =>"), std::string::npos);
    }
    gSink.reset();
    std::filesystem::remove(path);
  }
}

TEST(Recorder, AnUnwritableRecordingIsReportedOnceAndTheCallsGoOn) {
  struct Case {
    const char* path;
    bool eachLine;
  };
  std::vector<Case> cases = {{"/no-such-directory/run.rec", false}};
  // On Linux this device opens normally and fails each write for lack of space, so it tests
  // failing writes where the missing directory tests a failing open.
  if (std::filesystem::exists("/dev/full")) {
    cases.push_back({"/dev/full", true});
    cases.push_back({"/dev/full", false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    record::SinkOptions options;
    options.path = c.path;
    options.eachLine = c.eachLine;
    ::testing::internal::CaptureStderr();
    // Standard error is already captured here, so a message about the failed open is counted too.
    gSink = record::OpenSink(options);
    {
      ReferenceHost host;
      refhost::Instance recorded(host, &RecordingConstructor);
      refhost::Instance plain(host, &_libConstructor);
      // Past the buffer, so that the buffered case writes too.
      for (int k = 0; k < 3000; ++k) {
        const double v = k + 0.5;
        double a = 0, b = 0;
        const auto w = reinterpret_cast<NumrtOperandWord>(&v);
        recorded.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_SQUARE_ROOT_WIDE)(
            recorded.get(), w, NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, NUMRT_TYPE_DOUBLE), &a);
        plain.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_SQUARE_ROOT_WIDE)(
            plain.get(), w, NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, NUMRT_TYPE_DOUBLE), &b);
        // Compares bits, so even a different zero or NaN would show.
        ASSERT_EQ(std::bit_cast<uint64_t>(a), std::bit_cast<uint64_t>(b));
      }
      EXPECT_EQ(recorded.Destroy(), 0);
    }
    // Released before the capture ends, so that a second message at closing would be counted.
    gSink.reset();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    size_t count = 0;
    for (size_t at = errors.find("numrt_record:"); at != std::string::npos;
         at = errors.find("numrt_record:", at + 1)) {
      ++count;
    }
    EXPECT_EQ(count, 1u) << errors;
    EXPECT_NE(errors.find("the calls go on unrecorded"), std::string::npos) << errors;
  }
}

TEST(Replay, ADamagedLineIsRefusedWithItsNumber) {
  // Long 3 plus Double 0.5 gives 3.5, whose bits are 400C000000000000.
  const std::string good =
      "% 1 1 l:00000003 d:3FE0000000000000 tw:00000202 o:0000000000000000 "
      "=> w:400C000000000000 ;";
  struct Case {
    std::string line;
    std::string message;
  };
  // Each case spoils one thing. The first drops the last two characters, the closing " ;"; slot 81
  // is refused because the 81 slots are numbered from 0.
  const std::vector<Case> cases = {
      {good.substr(0, good.size() - 2), "the line is cut"},
      {"% 1 1 l:00000003 d:3FE0000000000000 tw:00000202 o:0000000000000000 => w:400C00 ;",
       "expected the result"},
      {"% 1 1 l:0003 d:3FE0000000000000 tw:00000202 o:0000000000000000 => w:400C000000000000 ;",
       "cannot read 'l:0003'"},
      {"% 1 1 l:00000003 tw:00000202 o:0000000000000000 => w:400C000000000000 ;",
       "cannot read 'tw:00000202' here"},
      {"% 1 81 => ;", "no slot 81"},
      {"% x 1 => ;", "the instance is not a number"},
      {"% 1 2 l:00000001 l:00000001 tw:00000000 => r:00000002 e:z ;", "cannot read the errors"},
      {"% 1 2 l:00000001 l:00000001 tw:00000000 r:00000002 ;", "expected '=>'"},
      {"% 1 78 d:null d:0000000000000000 d:0000000000000000 o:0000000000000000 => "
       "w:0000000000000000 ;",
       "a null pointer where the slot reads 8 bytes"},
      {"% 1 73 d:3FB999999999999A a:1/0/2/3FF0000000000000 o:0000000000000000 => "
       "w:0000000000000000 ;",
       "the array's bounds and its elements disagree"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    int failures = 0;
    // The damaged line stands second, hence run.rec:2. The sound call after it must still be
    // replayed, so the summary counts two calls, the construction and that one, next to one
    // damaged line.
    const std::string report =
        Replay("% 1 new => ok ;\n" + c.line + "\n" + good + "\n", false, &failures);
    EXPECT_NE(report.find("run.rec:2: a damaged recorded call, column "), std::string::npos)
        << report;
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_NE(report.find("2 calls, 0 differ, 1 damaged"), std::string::npos) << report;
    EXPECT_GT(failures, 0);
  }
}

}  // namespace
}  // namespace numrt::testing
