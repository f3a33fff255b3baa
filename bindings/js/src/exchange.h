// What the npm package's host shares between its two files (numrt_js.cpp,
// built without C++ exceptions, and evaluate.cpp, the expression engine's
// entry, built with them): the runtime record and its exchange with the
// package's JavaScript, at the offsets that lib/layout.js repeats.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expression/session.h"
#include "frame/type_word.h"
#include "numrt/host_array.h"
#include "numrt/reference_host.h"

namespace numrt::js {

using refhost::DateParts;

// A date as JavaScript writes and reads it: present (0: the null date),
// then year, month, day, hour, minute, second.
struct DateSlot {
  int32_t present;
  int32_t parts[6];
};

struct Exchange {
  uint64_t operand[8];  // operands: Long and Single in the low word, else the 8 bytes
  uint64_t result;
  DateSlot leftDate;
  DateSlot rightDate;
  DateSlot resultDate;
  uint32_t textAddress;  // a text handed back: UTF-16 code units
  uint32_t textLength;
  int32_t column;  // of an expression fault
  int32_t kind;    // of an evaluated value
  int32_t raised;  // errors raised by numrt_js_doubles
};
static_assert(offsetof(Exchange, result) == 64);
static_assert(offsetof(Exchange, leftDate) == 72);
static_assert(offsetof(Exchange, rightDate) == 100);
static_assert(offsetof(Exchange, resultDate) == 128);
static_assert(offsetof(Exchange, textAddress) == 156);
static_assert(offsetof(Exchange, kind) == 168);
static_assert(offsetof(Exchange, raised) == 172);

struct Runtime {
  Exchange exchange{};
  refhost::ReferenceHost host;
  std::unique_ptr<expression::Session> session;
  std::u16string textIn;
  std::u16string textOut;
  refhost::HostArray flows;  // a host cash-flow array: header words, then the Doubles
  std::vector<double> arrayOut;
  std::vector<uint64_t> arena;  // the typed arrays' operands and results
  // The session's instance and the address of each slot's function, read
  // from its table once at creation (the library writes the table once, at
  // load): a scalar call then finds its function in one load, not four.
  NumrtLibInstance* instance = nullptr;
  std::array<uintptr_t, NUMRT_SLOT_COUNT> slotAddress{};
};

inline bool IsWide(uint32_t type) { return type == numrt::kDouble || type == numrt::kCurrency; }

inline void Begin(Runtime* rt) { rt->host.ClearErrors(); }

inline int32_t Raised(Runtime* rt) { return static_cast<int32_t>(rt->host.errors.size()); }

inline  // Hands a text to JavaScript through the exchange (valid until the next call).
    void
    Hand(Runtime* rt, std::u16string text) {
  rt->textOut = std::move(text);
  rt->exchange.textAddress = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(rt->textOut.data()));
  rt->exchange.textLength = static_cast<uint32_t>(rt->textOut.size());
}

inline void PutDate(DateSlot& slot, const std::optional<DateParts>& p) {
  slot = DateSlot{};
  if (!p) return;
  slot = {1, {p->year, p->month, p->day, p->hour, p->minute, p->second}};
}

}  // namespace numrt::js
