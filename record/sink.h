// The recording's writer, shared by the instances that record into it.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "recording.h"

namespace numrt::record {

// The four locale settings, as one call saw the library obtain them.
enum LocaleSetting { kDecimal, kGrouping, kSymbol, kDigits, kLocaleSettings };
struct SeenSetting {
  bool seen = false;
  bool none = false;    // the host handed back no text
  std::u16string text;  // a text setting
  int32_t digits = 0;   // the currency digits
  bool operator==(const SeenSetting&) const = default;
};
using SeenLocale = SeenSetting[kLocaleSettings];

class Sink {
 public:
  explicit Sink(const SinkOptions& options);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  uint32_t NextId() { return ids_.fetch_add(1) + 1; }
  // One call's line (ending in a newline), after an @locale line for the
  // settings it saw that differ from the ones written last.
  void Write(const SeenLocale& seen, std::string_view line);
  void Flush();

  // The open sinks' list, which the process's exit flushes.
  Sink* next = nullptr;
  Sink* previous = nullptr;

 private:
  void Emit(std::string_view text);  // with the lock held
  void Fail(const char* what, int error);

  std::mutex mutex_;
  std::atomic<uint32_t> ids_{0};
  std::string path_;
  std::FILE* file_ = nullptr;
  std::function<void(std::string_view)> lines_;
  bool eachLine_ = false;
  bool failed_ = false;
  std::string buffer_;
  SeenLocale written_;
};

// Appends a text as the vector files write one: "..." with every code unit
// outside the printable ASCII range, the quote, the backslash and the space
// as \uXXXX, so that a token holds no blank.
void AppendQuoted(std::string& out, std::u16string_view text);

}  // namespace numrt::record
