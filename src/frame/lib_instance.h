// The library instance record and the two entry points that create and
// destroy it.
#pragma once

#include <cstdint>

#include "numrt/numrt.h"

// The host sees this record as opaque except for its first word.  Fields in
// this order; the comment gives each value at creation.
struct NumrtLibInstance {
  const int32_t* table;               // the one function table
  NumrtHostContext* host;             // the context given at creation
  int32_t randomSeed;                 // left as allocated until seeded
  uint8_t randomSeeded;               // 0 until the generator is seeded
  NumrtLocaleService* localeService;  // null; created on first need
  NumrtLocaleInfo* localeInfo;        // null; obtained on first need
  uint16_t thousandsSeparator;        // 0
  uint16_t decimalSeparator;          // 0
  uint16_t currencySymbol;            // 0
  int32_t currencyDigits;             // -1
  uint8_t digitRounding;              // the processor's, see ProcessorHasDigitRounding
};

namespace numrt {

using LibInstance = ::NumrtLibInstance;
using HostContext = ::NumrtHostContext;
using HostServices = ::NumrtHostServices;
using HostString = ::NumrtHostString;
using HostDate = ::NumrtHostDate;
using LocaleService = ::NumrtLocaleService;
using LocaleInfo = ::NumrtLocaleInfo;
using Guid = ::NumrtGuid;
using OperandWord = ::NumrtOperandWord;

// Slot 0: releases the locale objects (LocaleInfo first) and gives the
// instance back to the host; returns the status of HostServices.Free.
int32_t Destroy(LibInstance* self);

}  // namespace numrt
