// The built shared library, read as an ELF file: it exports _libConstructor
// and nothing else, and imports nothing beyond a short list of C runtime
// basics — no maths library, no heap, no environment or file access, no
// C++ runtime.  Read directly from the ELF tables so it works for every
// target the tests run on.
// Windows and WebAssembly images are not ELF files: pe_image_test.cpp reads
// the DLL, and the side module is checked by its own stage.
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "numrt/numrt.h"

#ifndef NUMRT_LIBRARY_PATH
#error "NUMRT_LIBRARY_PATH must name the built libnumrt.so"
#endif

namespace {

struct DynamicSymbol {
  std::string name;
  bool defined;
  bool absolute;
  bool local;
};

struct Image {
  std::vector<DynamicSymbol> symbols;
  std::vector<std::string> needed;
};

template <typename T>
T Read(const std::vector<uint8_t>& file, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= file.size()) std::memcpy(&value, file.data() + offset, sizeof(T));
  return value;
}

std::string ReadString(const std::vector<uint8_t>& file, size_t offset) {
  std::string s;
  while (offset < file.size() && file[offset] != 0) s.push_back(static_cast<char>(file[offset++]));
  return s;
}

// A little-endian ELF file of either class.
Image ReadImage(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Image image;
  if (file.size() < 64 || std::memcmp(file.data(),
                                      "\x7F"
                                      "ELF",
                                      4) != 0)
    return image;
  const bool is64 = file[4] == 2;
  const uint64_t shoff = is64 ? Read<uint64_t>(file, 0x28) : Read<uint32_t>(file, 0x20);
  const uint16_t shentsize = Read<uint16_t>(file, is64 ? 0x3A : 0x2E);
  const uint16_t shnum = Read<uint16_t>(file, is64 ? 0x3C : 0x30);
  struct Section {
    uint32_t type;
    uint64_t offset, size, entsize;
    uint32_t link;
  };
  std::vector<Section> sections;
  for (uint16_t i = 0; i < shnum; ++i) {
    const size_t at = shoff + size_t{i} * shentsize;
    Section s{};
    s.type = Read<uint32_t>(file, at + 4);
    if (is64) {
      s.offset = Read<uint64_t>(file, at + 0x18);
      s.size = Read<uint64_t>(file, at + 0x20);
      s.link = Read<uint32_t>(file, at + 0x28);
      s.entsize = Read<uint64_t>(file, at + 0x38);
    } else {
      s.offset = Read<uint32_t>(file, at + 0x10);
      s.size = Read<uint32_t>(file, at + 0x14);
      s.link = Read<uint32_t>(file, at + 0x18);
      s.entsize = Read<uint32_t>(file, at + 0x24);
    }
    sections.push_back(s);
  }
  constexpr uint32_t kDynsym = 11, kDynamic = 6;
  for (const Section& s : sections) {
    if (s.type == kDynsym && s.entsize != 0 && s.link < sections.size()) {
      const Section& strings = sections[s.link];
      for (uint64_t at = s.offset + s.entsize; at + s.entsize <= s.offset + s.size;
           at += s.entsize) {
        const uint32_t nameOffset = Read<uint32_t>(file, at);
        const uint8_t info = Read<uint8_t>(file, at + (is64 ? 4 : 12));
        const uint16_t shndx = Read<uint16_t>(file, at + (is64 ? 6 : 14));
        image.symbols.push_back({ReadString(file, strings.offset + nameOffset), shndx != 0,
                                 shndx == 0xFFF1, (info >> 4) == 0});
      }
    }
    if (s.type == kDynamic && s.link < sections.size()) {
      const Section& strings = sections[s.link];
      const size_t entry = is64 ? 16 : 8;
      for (uint64_t at = s.offset; at + entry <= s.offset + s.size; at += entry) {
        const int64_t tag = is64 ? Read<int64_t>(file, at) : Read<int32_t>(file, at);
        const uint64_t value = is64 ? Read<uint64_t>(file, at + 8) : Read<uint32_t>(file, at + 4);
        if (tag == 0) break;
        if (tag == 1) image.needed.push_back(ReadString(file, strings.offset + value));
      }
    }
  }
  return image;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// What the library may take from the C runtime: the block-copy routines the
// compiler emits, the monotonic clock of the tick counter, and the loader's
// own hooks.
bool AllowedImport(const std::string& name) {
  static const std::set<std::string> kAllowed = {"memcpy",
                                                 "memmove",
                                                 "memset",
                                                 "memcmp",
                                                 "clock_gettime",
                                                 "__clock_gettime64",
                                                 "__cxa_finalize",
                                                 "__gmon_start__",
                                                 "__stack_chk_fail",
                                                 "__stack_chk_guard",
                                                 "__stack_chk_fail_local"};
  return kAllowed.count(name) != 0 || StartsWith(name, "_ITM_") || StartsWith(name, "__aeabi_");
}

#ifndef NUMRT_SANITIZED
TEST(LibraryImage, ExportsOnlyTheConstructor) {
  const Image image = ReadImage(NUMRT_LIBRARY_PATH);
  ASSERT_FALSE(image.symbols.empty()) << "cannot read " << NUMRT_LIBRARY_PATH;
  std::vector<std::string> exported;
  for (const DynamicSymbol& s : image.symbols) {
    if (s.defined && !s.local && !s.absolute) exported.push_back(s.name);
  }
  EXPECT_EQ(exported, std::vector<std::string>{NUMRT_CONSTRUCTOR_NAME});
}

TEST(LibraryImage, ImportsNoMathsHeapEnvironmentOrFiles) {
  const Image image = ReadImage(NUMRT_LIBRARY_PATH);
  ASSERT_FALSE(image.symbols.empty());
  for (const DynamicSymbol& s : image.symbols) {
    if (!s.defined && !s.name.empty()) {
      EXPECT_TRUE(AllowedImport(s.name)) << "the library imports " << s.name;
    }
  }
  for (const std::string& library : image.needed) {
    EXPECT_TRUE(StartsWith(library, "libc.so") || StartsWith(library, "ld-linux"))
        << "the library needs " << library;
  }
}
#endif

// The self-check of the reader: a symbol it must see in any C program's
// image exists in the library too.
TEST(LibraryImage, ReaderSeesTheDynamicTable) {
  const Image image = ReadImage(NUMRT_LIBRARY_PATH);
  bool found = false;
  for (const DynamicSymbol& s : image.symbols) found |= s.name == NUMRT_CONSTRUCTOR_NAME;
  EXPECT_TRUE(found);
  EXPECT_FALSE(image.needed.empty());
}

}  // namespace
#endif
