#include "expression/host_clock.h"

#include <ctime>

namespace numrt::expression {

refhost::DateParts LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  refhost::DateParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  // A leap second (60) is shown as the last second of its minute.
  p.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  return p;
}

}  // namespace numrt::expression
