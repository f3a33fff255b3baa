// Writing a recording: whole lines under one lock, buffered or one line at
// a time, flushed at Destroy, at a full buffer and when the process exits.
#include "sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace numrt::record {
namespace {

constexpr size_t kBufferSize = size_t{64} * 1024;

// The open sinks, flushed when the process exits (or the recorder's file is
// unloaded): a list through the sinks themselves, so that nothing of it is
// destroyed before the last sink or the exit handler is done with it.
// Made when the recorder is loaded, before any sink or exit handler, so
// destroyed after them.
std::mutex gOpenMutex;
Sink* gOpen = nullptr;

void FlushAtExit() {
  std::lock_guard<std::mutex> lock(gOpenMutex);
  for (Sink* s = gOpen; s != nullptr; s = s->next) s->Flush();
}

const char* kSettingNames[kLocaleSettings] = {"decimal", "grouping", "symbol", "digits"};

}  // namespace

void AppendQuoted(std::string& out, std::u16string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (char16_t c : text) {
    if (c > 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
  out += '"';
}

Sink::Sink(const SinkOptions& options)
    : path_(options.path), lines_(options.lines), eachLine_(options.eachLine) {
  if (!lines_) {
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) Fail("cannot open", errno);
  }
  Emit("# numrt recording: one line per slot call, replayed by numrt check\n");
  if (!eachLine_) buffer_.reserve(kBufferSize);
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(FlushAtExit); });
  std::lock_guard<std::mutex> lock(gOpenMutex);
  next = gOpen;
  if (gOpen != nullptr) gOpen->previous = this;
  gOpen = this;
}

Sink::~Sink() {
  {
    std::lock_guard<std::mutex> lock(gOpenMutex);
    if (previous != nullptr) previous->next = next;
    if (next != nullptr) next->previous = previous;
    if (gOpen == this) gOpen = next;
  }
  Flush();
  if (file_ != nullptr) std::fclose(file_);
}

void Sink::Fail(const char* what, int error) {
  if (!failed_) {
    std::fprintf(stderr, "numrt_record: %s the recording %s: %s; the calls go on unrecorded\n",
                 what, path_.c_str(), std::strerror(error));
  }
  failed_ = true;
  buffer_.clear();
}

void Sink::Emit(std::string_view text) {
  if (failed_) return;
  if (eachLine_ || lines_) {
    if (lines_) {
      lines_(text);
      return;
    }
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0)
      Fail("cannot write", errno != 0 ? errno : EIO);
    return;
  }
  buffer_ += text;
  if (buffer_.size() >= kBufferSize) {
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      Fail("cannot write", errno != 0 ? errno : EIO);
    buffer_.clear();
  }
}

void Sink::Write(const SeenLocale& seen, std::string_view line) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_) return;
  std::string settings;
  for (int k = 0; k < kLocaleSettings; ++k) {
    if (!seen[k].seen || seen[k] == written_[k]) continue;
    written_[k] = seen[k];
    settings += settings.empty() ? "@locale " : " ";
    settings += kSettingNames[k];
    settings += '=';
    if (seen[k].none) {
      settings += "none";
    } else if (k == kDigits) {
      settings += std::to_string(seen[k].digits);
    } else {
      AppendQuoted(settings, seen[k].text);
    }
  }
  if (!settings.empty()) {
    settings += '\n';
    Emit(settings);
  }
  Emit(line);
}

void Sink::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (failed_ || file_ == nullptr) return;
  errno = 0;
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) {
    Fail("cannot write", errno != 0 ? errno : EIO);
    return;
  }
  buffer_.clear();
  if (std::fflush(file_) != 0) Fail("cannot write", errno != 0 ? errno : EIO);
}

std::shared_ptr<Sink> OpenSink(const SinkOptions& options) {
  return std::make_shared<Sink>(options);
}

void Flush(Sink& sink) { sink.Flush(); }

}  // namespace numrt::record
