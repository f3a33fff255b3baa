// The side module, read as a WebAssembly binary: it exports _libConstructor
// and, beside it, only the initializer that the loader runs at load (which
// fills the function table); it imports its memory, its table and their
// bases from the main module, and beyond them only block copies, the clock
// of the tick counter and the compiler's 128-bit multiply.  Read from the
// module's import and export sections.
#ifdef __EMSCRIPTEN__
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "numrt/numrt.h"

#ifndef NUMRT_LIBRARY_PATH
#error "NUMRT_LIBRARY_PATH must name the built libnumrt.wasm"
#endif

namespace {

struct WasmImage {
  bool valid = false;
  std::vector<std::string> exports;
  std::vector<std::string> imports;  // "module.name"
};

// A cursor over the bytes; every read past the end leaves it failed.
class Reader {
 public:
  Reader(const std::vector<uint8_t>& bytes, size_t from, size_t to)
      : bytes_(bytes), at_(from), end_(to) {}
  bool ok() const { return ok_; }
  bool done() const { return !ok_ || at_ >= end_; }
  size_t at() const { return at_; }

  uint8_t Byte() {
    if (at_ >= end_) {
      ok_ = false;
      return 0;
    }
    return bytes_[at_++];
  }
  uint32_t Leb() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const uint8_t b = Byte();
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return value;
    }
    ok_ = false;
    return 0;
  }
  std::string Name() {
    const uint32_t n = Leb();
    std::string s;
    for (uint32_t i = 0; i < n && ok_; ++i) s.push_back(static_cast<char>(Byte()));
    return s;
  }
  void Limits() {
    const uint8_t flags = Byte();
    Leb();
    if (flags & 1) Leb();
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_, end_;
  bool ok_ = true;
};

WasmImage ReadWasmImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  WasmImage image;
  const uint8_t header[8] = {0x00, 0x61, 0x73, 0x6D, 0x01, 0x00, 0x00, 0x00};  // "\0asm", 1
  if (bytes.size() < 8 || !std::equal(header, header + 8, bytes.begin())) return image;
  Reader sections(bytes, 8, bytes.size());
  while (!sections.done()) {
    const uint8_t id = sections.Byte();
    const uint32_t size = sections.Leb();
    const size_t start = sections.at();
    if (!sections.ok() || size > bytes.size() - start) return image;
    Reader r(bytes, start, start + size);
    if (id == 2) {  // imports
      for (uint32_t n = r.Leb(); n > 0 && r.ok(); --n) {
        const std::string module = r.Name();
        const std::string name = r.Name();
        switch (r.Byte()) {
          case 0: r.Leb(); break;  // function: type index
          case 1:
            r.Byte();
            r.Limits();
            break;                    // table: element type, limits
          case 2: r.Limits(); break;  // memory
          case 3:
            r.Byte();
            r.Byte();
            break;  // global: type, mutability
          default: return image;
        }
        image.imports.push_back(module + "." + name);
      }
    } else if (id == 7) {  // exports
      for (uint32_t n = r.Leb(); n > 0 && r.ok(); --n) {
        image.exports.push_back(r.Name());
        r.Byte();
        r.Leb();
      }
    }
    if (!r.ok()) return image;
    for (uint32_t i = 0; i < size; ++i) sections.Byte();
  }
  image.valid = sections.ok();
  return image;
}

TEST(WasmImage, ExportsOnlyTheConstructorAndTheInitializer) {
  const WasmImage image = ReadWasmImage(NUMRT_LIBRARY_PATH);
  ASSERT_TRUE(image.valid) << "cannot read " << NUMRT_LIBRARY_PATH;
  const std::set<std::string> exports(image.exports.begin(), image.exports.end());
  EXPECT_EQ(exports, (std::set<std::string>{NUMRT_CONSTRUCTOR_NAME, "__wasm_call_ctors"}));
  EXPECT_EQ(image.exports.size(), exports.size());
}

TEST(WasmImage, ImportsOnlyTheMainModulesBasics) {
  const WasmImage image = ReadWasmImage(NUMRT_LIBRARY_PATH);
  ASSERT_TRUE(image.valid);
  const std::set<std::string> allowed = {"env.memory",          "env.__indirect_function_table",
                                         "env.__stack_pointer", "env.__memory_base",
                                         "env.__table_base",    "env.memcpy",
                                         "env.memmove",         "env.memset",
                                         "env.memcmp",          "env.clock_gettime",
                                         "env.__multi3"};
  EXPECT_FALSE(image.imports.empty());
  for (const std::string& import : image.imports) {
    EXPECT_TRUE(allowed.count(import) != 0) << "the side module imports " << import;
  }
}

}  // namespace
#endif
