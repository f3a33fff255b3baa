// libnumrt_record.so (numrt_record.dll): the recorder as a library file that
// a host loads in place of the library, with no change of its own code.
//
//   NUMRT_RECORD            the file the recording is written to
//   NUMRT_RECORD_LIBRARY    the library to forward to (default: the library
//                           file beside the recorder)
//   NUMRT_RECORD_EACH_LINE  1: write each line as its call returns
//
// The library itself reads no environment; only the recorder does.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "numrt/library_loader.h"
#include "recording.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#if defined(_WIN32)
#define NUMRT_RECORD_EXPORT extern "C" __declspec(dllexport)
#else
#define NUMRT_RECORD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

NUMRT_RECORD_EXPORT NumrtLibInstance* _libConstructor(NumrtHostContext* context,
                                                      NumrtLibInstance** out);

namespace {

using numrt::loader::SharedLibrary;

std::string OwnPath() {
#if defined(_WIN32)
  HMODULE self = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&_libConstructor), &self)) {
    return std::string();
  }
  wchar_t wide[32768];
  const DWORD n = GetModuleFileNameW(self, wide, 32768);
  if (n == 0 || n >= 32768) return std::string();
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string path(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, path.data(), bytes, nullptr, nullptr);
  path.resize(static_cast<size_t>(bytes) - 1);
  return path;
#else
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&_libConstructor), &info) == 0 || info.dli_fname == nullptr)
    return std::string();
  return info.dli_fname;
#endif
}

const char* Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != 0 ? value : nullptr;
}

struct Recorder {
  SharedLibrary library;
  std::shared_ptr<numrt::record::Sink> sink;
};

// Loads the library and opens the recording once, at the first instance;
// the recording is written out and closed when the process exits or the
// recorder is unloaded.
Recorder* Start() {
  static Recorder recorder;
  Recorder* r = &recorder;
  std::string message;
  std::string path;
  if (const char* named = Setting("NUMRT_RECORD_LIBRARY")) {
    path = named;
    if (!r->library.Open(path, &message)) path.clear();
  } else {
    const std::string dir = numrt::loader::DirectoryOf(OwnPath());
    const std::string sep = dir.empty() || dir.back() == '/' || dir.back() == '\\' ? "" : "/";
    for (const std::string& name :
         {std::string(numrt::loader::LibraryFileName()),
          std::string(numrt::loader::LibraryFileName()) + "." NUMRT_SOVERSION}) {
      path = dir + sep + name;
      if (numrt::loader::FileExists(path) && r->library.Open(path, &message)) break;
      path.clear();
    }
    if (path.empty() && message.empty()) {
      message = "no " + std::string(numrt::loader::LibraryFileName()) + " beside the recorder in " +
                dir + " (NUMRT_RECORD_LIBRARY names one)";
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "numrt_record: cannot load the library: %s\n", message.c_str());
    return r;
  }
  numrt::record::SinkOptions options;
  if (const char* file = Setting("NUMRT_RECORD")) {
    options.path = file;
  } else {
    std::fprintf(stderr, "numrt_record: NUMRT_RECORD names no file; the calls go on unrecorded\n");
    options.lines = [](std::string_view) {};
  }
  const char* each = Setting("NUMRT_RECORD_EACH_LINE");
  options.eachLine = each != nullptr && std::string(each) != "0";
  r->sink = numrt::record::OpenSink(options);
  return r;
}

}  // namespace

NUMRT_RECORD_EXPORT NumrtLibInstance* _libConstructor(NumrtHostContext* context,
                                                      NumrtLibInstance** out) {
  static Recorder* recorder = Start();
  if (recorder->library.constructor() == nullptr) {
    *out = nullptr;
    return nullptr;
  }
  return numrt::record::Construct(recorder->library.constructor(), recorder->sink, context, out);
}
