// The recorder: an instance that stands between a host and the library,
// forwards every slot call to the library's own instance and writes one line
// per call, which `numrt check` replays (the raw line form, docs/porting.md).
//
// What the host gets is what the library gives: the same results, errors,
// objects and references, and the library's host calls in the same order.
// The only host calls the recorder adds are its reads of what a call is
// lent or hands over (HostString.Length, GetChars and CharAt, HostDate.GetDate
// and GetTime, on the operands, the result texts and dates, and the locale
// texts the library obtains); while it makes them, NumrtRecordIsReading()
// answers 1 on that thread, so a host that counts its calls can leave them
// out.  It never takes or releases a reference.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "numrt/numrt.h"

#if defined(_WIN32)
#define NUMRT_RECORD_API __declspec(dllexport)
#else
#define NUMRT_RECORD_API __attribute__((visibility("default")))
#endif

extern "C" {
// 1 while the recorder reads an object on the calling thread, else 0.
NUMRT_RECORD_API int NumrtRecordIsReading(void);
}

namespace numrt::record {

// Where the lines go: a file, or a callback that receives whole lines.
struct SinkOptions {
  std::string path;
  // Writes each line as the call returns (a crash then loses nothing)
  // instead of buffering until Destroy, a full buffer or the process's exit.
  bool eachLine = false;
  // Instead of a file: called with one or more whole lines at a time.
  std::function<void(std::string_view)> lines;
};

// A recording shared by the instances that write to it; separate instances
// on separate threads write whole lines, never interleaved.  A file that
// cannot be opened or written is reported once on standard error, and the
// calls go on unrecorded.
class Sink;
std::shared_ptr<Sink> OpenSink(const SinkOptions& options);
// Writes out what is buffered.
void Flush(Sink& sink);

// Creates a library instance through `real` with a context that sees every
// error raised, and hands back a recording instance in its place (null, as
// the library gives, when the library gives none).  Slot 0 of the recording
// instance destroys both.
NumrtLibInstance* Construct(NumrtConstructorFn real, const std::shared_ptr<Sink>& sink,
                            NumrtHostContext* context, NumrtLibInstance** out);

}  // namespace numrt::record
