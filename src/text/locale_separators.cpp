// The locale's decimal and grouping separators.
//
// The locale objects are created on first need and kept by the instance
// until teardown; a host that cannot supply them is asked again by the next
// operation.  The separator characters are reloaded at every operation, so a
// change of the host's locale settings shows at the next call.  Only the first
// UTF-16 code unit of a separator text is kept: a longer text is cut, an
// empty or missing one leaves the default.  A separator outside 7-bit ASCII
// is kept as its whole code unit; the parsers compare whole code units and
// the digit renderers hand digit text to the host in UTF-16, so such a
// separator travels through unchanged (a separator beyond the 16-bit range
// keeps only its leading surrogate, like any longer text).
#include "frame/float_semantics.h"

#include "text/locale_separators.h"

namespace numrt {
namespace {

const Guid kLocaleClassId = NUMRT_LOCALE_CLASS_ID_INIT;
const Guid kLocaleInterfaceId = NUMRT_LOCALE_INTERFACE_ID_INIT;

constexpr uint16_t kDefaultDecimal = '.';
constexpr uint16_t kDefaultThousands = ',';

using SeparatorGetter = int32_t (*)(LocaleInfo*, HostString**);

// Sets *field to the default, then to the first code unit of the locale's
// text when it has one.  The text object is released before returning.
// (The getter is a template argument so that each loader calls its host
// method directly.)
template <SeparatorGetter get>
void LoadSeparator(LibInstance* self, uint16_t* field, uint16_t fallback) {
  *field = fallback;
  if (self->localeInfo == nullptr) return;
  HostString* text = nullptr;
  get(self->localeInfo, &text);
  int32_t length = 0;
  if (text != nullptr && TextLength(text, &length) && length > 0) *field = CodeUnitAt(text, 0);
  ReleaseIfSet(&text);
}

}  // namespace

void EnsureLocale(LibInstance* self) {
  // The statuses are not examined: an object the host could not supply
  // leaves its field null.
  if (self->localeService == nullptr) {
    host::CreateObject(Services(self), &kLocaleClassId, &kLocaleInterfaceId,
                       reinterpret_cast<void**>(&self->localeService));
  }
  if (self->localeInfo == nullptr && self->localeService != nullptr) {
    host::GetLocaleInfo(self->localeService, &self->localeInfo);
  }
}

void LoadDecimalSeparator(LibInstance* self) {
  LoadSeparator<&host::GetDecimalSeparator>(self, &self->decimalSeparator, kDefaultDecimal);
}

void LoadThousandsSeparator(LibInstance* self) {
  LoadSeparator<&host::GetThousandsSeparator>(self, &self->thousandsSeparator, kDefaultThousands);
}

}  // namespace numrt
