// A C++ program that links libnumrt and the installed reference host, makes
// an instance through _libConstructor and converts a number and a date.
#include <numrt/numrt.h>
#include <numrt/reference_host.h>

#include <cstdio>

int main() {
  numrt::refhost::ReferenceHost host;
  double converted = 0.0;
  numrt::refhost::DateParts parts;
  {
    numrt::refhost::Instance instance(host, &_libConstructor);
    if (!instance) {
      std::puts("no instance");
      return 2;
    }
    // Slot 21: the Long 3 as a Double.
    instance.Slot<NumrtUnaryWideFn>(NUMRT_SLOT_CONVERT_WIDE)(
        instance.get(), 3, NUMRT_TYPEWORD(NUMRT_TYPE_LONG, 0, NUMRT_TYPE_DOUBLE), &converted);
    // Slot 30: the Double 36526.5 as a date, which the host then releases.
    const double serial = 36526.5;
    NumrtHostDate* date = nullptr;
    instance.Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
        instance.get(), reinterpret_cast<NumrtOperandWord>(&serial),
        NUMRT_TYPEWORD(NUMRT_TYPE_DOUBLE, 0, NUMRT_TYPE_DATE), &date);
    if (date != nullptr) {
      parts = numrt::refhost::ReferenceHost::Parts(date);
      date->methods->Release(date);
    }
  }
  std::printf("convert: 3 -> %.17g\n", converted);
  std::printf("date: 36526.5 -> %04d-%02d-%02d %02d:%02d:%02d\n", parts.year, parts.month,
              parts.day, parts.hour, parts.minute, parts.second);
  std::printf("reference host: %d errors, %d faults, %d objects, %d blocks alive\n",
              static_cast<int>(host.errors.size()), static_cast<int>(host.faults.size()),
              host.LiveObjects(), host.LiveBlocks());
  return 0;
}
