// The built DLL, read as a PE file: it exports _libConstructor and nothing
// else, by name and by ordinal, and imports only from DLLs that every
// Windows system has (no C++ runtime, no threads library, no libgcc DLL).
// Read from the export and import directories of the file itself.
#ifdef _WIN32
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "numrt/numrt.h"

#ifndef NUMRT_LIBRARY_PATH
#error "NUMRT_LIBRARY_PATH must name the built numrt.dll"
#endif

namespace {

struct PeImage {
  bool valid = false;
  uint16_t machine = 0;
  uint32_t exportedFunctions = 0;  // entries of the export address table
  std::vector<std::string> exportNames;
  std::vector<std::string> importedDlls;
  std::vector<std::string> delayLoadedDlls;
};

class PeFile {
 public:
  explicit PeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  template <typename T>
  T Read(uint64_t offset) const {
    T value{};
    if (offset <= bytes_.size() && sizeof(T) <= bytes_.size() - offset) {
      std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    }
    return value;
  }

  std::string String(uint64_t offset) const {
    std::string s;
    while (offset < bytes_.size() && bytes_[offset] != 0 && s.size() < 512) {
      s.push_back(static_cast<char>(bytes_[offset++]));
    }
    return s;
  }

  size_t size() const { return bytes_.size(); }

  struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
  };
  std::vector<Section> sections;

  // The file offset of a relative virtual address, or 0 when no section
  // holds it.
  uint64_t Offset(uint32_t rva) const {
    for (const Section& s : sections) {
      const uint32_t span = std::max(s.virtualSize, s.rawSize);
      if (rva >= s.virtualAddress && rva - s.virtualAddress < span) {
        return uint64_t{s.rawOffset} + (rva - s.virtualAddress);
      }
    }
    return 0;
  }

 private:
  std::vector<char> bytes_;
};

std::vector<std::string> ReadImportDescriptors(const PeFile& file, uint32_t rva, size_t size) {
  // Import descriptors are 20 bytes with the name at 12, delay-load
  // descriptors 32 bytes with the name at 4; both lists end in zeros.
  std::vector<std::string> dlls;
  const uint64_t at = file.Offset(rva);
  if (at == 0) return dlls;
  const bool delay = size == 32;
  for (uint64_t entry = at; entry + size <= file.size() && dlls.size() < 256; entry += size) {
    const uint32_t name = file.Read<uint32_t>(entry + (delay ? 4 : 12));
    if (name == 0) break;
    dlls.push_back(file.String(file.Offset(name)));
  }
  return dlls;
}

PeImage ReadPeImage(const std::string& path) {
  PeFile file(path);
  PeImage image;
  if (file.size() < 0x40 || file.Read<uint16_t>(0) != 0x5A4D) return image;  // "MZ"
  const uint32_t pe = file.Read<uint32_t>(0x3C);
  if (file.Read<uint32_t>(pe) != 0x00004550) return image;  // "PE\0\0"
  const uint64_t coff = uint64_t{pe} + 4;
  image.machine = file.Read<uint16_t>(coff);
  const uint16_t sectionCount = file.Read<uint16_t>(coff + 2);
  const uint16_t optionalSize = file.Read<uint16_t>(coff + 16);
  const uint64_t optional = coff + 20;
  const uint16_t magic = file.Read<uint16_t>(optional);
  if (magic != 0x20B && magic != 0x10B) return image;
  // The data directories follow the fixed part of the optional header:
  // 112 bytes in PE32+, 96 in PE32.
  const uint64_t directories = optional + (magic == 0x20B ? 112 : 96);
  const uint32_t directoryCount = file.Read<uint32_t>(directories - 4);
  auto directory = [&](uint32_t index) {
    return index < directoryCount ? file.Read<uint32_t>(directories + 8 * index) : 0u;
  };
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint64_t at = optional + optionalSize + 40u * i;
    file.sections.push_back({file.Read<uint32_t>(at + 12), file.Read<uint32_t>(at + 8),
                             file.Read<uint32_t>(at + 16), file.Read<uint32_t>(at + 20)});
  }

  if (const uint64_t exports = file.Offset(directory(0)); exports != 0) {
    image.exportedFunctions = file.Read<uint32_t>(exports + 20);
    const uint32_t nameCount = file.Read<uint32_t>(exports + 24);
    const uint64_t names = file.Offset(file.Read<uint32_t>(exports + 32));
    for (uint32_t i = 0; i < nameCount && i < 4096 && names != 0; ++i) {
      image.exportNames.push_back(file.String(file.Offset(file.Read<uint32_t>(names + 4u * i))));
    }
  }
  image.importedDlls = ReadImportDescriptors(file, directory(1), 20);
  image.delayLoadedDlls = ReadImportDescriptors(file, directory(13), 32);
  image.valid = true;
  return image;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// DLLs that are part of Windows itself: the kernel's, and the system's
// C runtime that MinGW programs use.
bool IsSystemDll(const std::string& name) {
  const std::string dll = Lower(name);
  return dll == "kernel32.dll" || dll == "msvcrt.dll" || dll == "ntdll.dll" ||
         dll == "ucrtbase.dll" || dll.rfind("api-ms-win-", 0) == 0;
}

TEST(PeImage, ReaderSeesAnX64DllWithImports) {
  const PeImage image = ReadPeImage(NUMRT_LIBRARY_PATH);
  ASSERT_TRUE(image.valid) << "cannot read " << NUMRT_LIBRARY_PATH;
  EXPECT_EQ(image.machine, 0x8664);  // x86-64
  // The tick counter comes from kernel32, so the import list cannot be empty.
  EXPECT_NE(std::find_if(image.importedDlls.begin(), image.importedDlls.end(),
                         [](const std::string& d) { return Lower(d) == "kernel32.dll"; }),
            image.importedDlls.end());
}

TEST(PeImage, ExportsOnlyTheConstructor) {
  const PeImage image = ReadPeImage(NUMRT_LIBRARY_PATH);
  ASSERT_TRUE(image.valid);
  EXPECT_EQ(image.exportNames, std::vector<std::string>{NUMRT_CONSTRUCTOR_NAME});
  // No further entry reachable by ordinal alone.
  EXPECT_EQ(image.exportedFunctions, 1u);
}

TEST(PeImage, ImportsOnlySystemDlls) {
  const PeImage image = ReadPeImage(NUMRT_LIBRARY_PATH);
  ASSERT_TRUE(image.valid);
  for (const std::string& dll : image.importedDlls) {
    EXPECT_TRUE(IsSystemDll(dll)) << "the DLL imports from " << dll;
  }
  EXPECT_TRUE(image.delayLoadedDlls.empty());
}

}  // namespace
#endif
