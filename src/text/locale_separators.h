// The locale's decimal and grouping separators.  The locale objects are
// obtained lazily and kept by the instance; the separator characters are
// reloaded at the start of every operation that needs them.
#pragma once

#include "frame/host_interface.h"

namespace numrt {

// Makes sure localeService and localeInfo are set, as far as the host
// allows; a failed creation is retried by the next operation.
void EnsureLocale(LibInstance* self);
// Set decimalSeparator / thousandsSeparator: the default ('.' / ','), then
// the first code unit of the locale's text when there is one.
void LoadDecimalSeparator(LibInstance* self);
void LoadThousandsSeparator(LibInstance* self);

// The scope-exit release for temporary host objects: releases the object
// the variable points to, if any.  It does not clear the variable.
template <typename Object>
void ReleaseIfSet(Object** object) {
  if (*object != nullptr) host::Release(*object);
}

}  // namespace numrt
