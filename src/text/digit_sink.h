// A small staging area for digit text in the renderer's own frame.  It hands
// its characters to the host whenever it fills up and once more at the end,
// so a rendering of any length (the largest Double with many decimals) goes
// through a fixed 128-unit area without ever overflowing it.
#pragma once

#include <cstdint>

#include "frame/host_interface.h"

namespace numrt {

struct DigitSink {
  static constexpr int32_t kCapacity = 128;
  HostString* text;
  bool replaceFirst;  // the first hand-over assigns instead of appending
  bool refused;       // the host refused a hand-over: nothing more goes to it
  int32_t length;
  uint16_t units[kCapacity];
};

// replace: the sink's characters replace the text's content; otherwise they
// are appended to it.
// The units are left unset: only the first `length` are ever read.
inline DigitSink OpenSink(HostString* text, bool replace) {
  DigitSink sink;
  sink.text = text;
  sink.replaceFirst = replace;
  sink.refused = false;
  sink.length = 0;
  return sink;
}

// True while every hand-over went through.  Once the host refuses one the
// sink drops what it is given, and the digit loops stop at their next check
// of `refused` (a host that caps its texts ends an endless rendering there).
inline bool FlushSink(DigitSink* sink) {
  if (sink->refused) {
    sink->length = 0;  // dropped: the next SinkPut must find room again
    return false;
  }
  int32_t status = 0;
  if (sink->replaceFirst) {
    status = host::Assign(sink->text, sink->units, 0, sink->length, host::kWide);
    sink->replaceFirst = false;
  } else if (sink->length > 0) {
    status = host::Append(sink->text, sink->units, 0, sink->length, host::kWide);
  }
  sink->length = 0;
  sink->refused = status < 0;
  return !sink->refused;
}

inline void SinkPut(DigitSink* sink, uint16_t unit) {
  if (sink->length == DigitSink::kCapacity) FlushSink(sink);
  sink->units[sink->length++] = unit;
}

}  // namespace numrt
