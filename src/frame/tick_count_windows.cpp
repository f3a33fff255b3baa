// The Windows tick counter: kernel32's own millisecond count since the
// system started, a 32-bit count that wraps after about 49.7 days,
// so the library imports nothing beyond kernel32 for it.
#include "frame/float_semantics.h"

#ifdef _WIN32
#include "frame/tick_count.h"

#include <windows.h>

namespace numrt {

uint32_t GetTickCount() { return static_cast<uint32_t>(::GetTickCount()); }

}  // namespace numrt
#endif
