// Emscripten 3.1.6's C++ library has <bit> without std::bit_cast.  Its clang
// has the builtin that bit_cast is made of, so the one missing function is
// supplied from it: the same semantics, constexpr and all.  Forced into every
// C++ file of the wasm build (cmake/toolchains/wasm32-emscripten.cmake);
// where the library has bit_cast this header adds nothing.
#pragma once

#include <bit>
#include <type_traits>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
         is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
