// The npm package's host, compiled to wasm: one library instance created
// through _libConstructor with the reference host, and a flat C interface
// for the package's JavaScript (the expression engine's entry is in
// evaluate.cpp, the one file built with C++ exceptions: a call from code
// built with them goes through a JavaScript trampoline, which would cost
// every slot call here several times the slot).  JavaScript and this file meet in one
// Exchange record per runtime (operands in, results out, at fixed offsets
// that lib/layout.js repeats), so that a scalar call passes only small
// integers and the operands never cross as BigInts.  Every function that
// calls slots returns how many runtime errors the call raised (their
// numbers stay readable through numrt_js_errors until the next call); the
// array loops return the index of the first element that raised one, or -1.
#include <emscripten.h>
#include <malloc.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "exchange.h"
#include "expression/conversion_range.h"
#include "expression/session.h"
#include "expression/vectors.h"
#include "frame/error_numbers.h"
#include "frame/type_word.h"
#include "numrt/host_kit.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"
#include "record/recording.h"

namespace {

using numrt::js::Begin;
using numrt::js::DateSlot;
using numrt::js::Exchange;
using numrt::js::Hand;
using numrt::js::IsWide;
using numrt::js::PutDate;
using numrt::js::Raised;
using numrt::js::Runtime;
using numrt::refhost::DateParts;
using numrt::refhost::LentDate;
using numrt::refhost::LentText;
using numrt::refhost::PairShape;
using numrt::refhost::ReferenceHost;
using numrt::refhost::SlotCall;
using numrt::refhost::SlotPair;

// An operand word: a 32-bit value by value, an 8-byte one by address.
NumrtOperandWord Word(uint32_t type, const uint64_t* bits) {
  return IsWide(type) ? reinterpret_cast<NumrtOperandWord>(bits)
                      : static_cast<NumrtOperandWord>(static_cast<uint32_t>(*bits));
}

template <typename Fn>
Fn Slot(Runtime* rt, int slot) {
  return reinterpret_cast<Fn>(rt->slotAddress[static_cast<size_t>(slot)]);
}

NumrtLibInstance* Instance(Runtime* rt) { return rt->instance; }

// A date as the exchange carries it, as date parts (none: the null date).
std::optional<DateParts> PartsOf(const DateSlot& slot) {
  if (slot.present == 0) return std::nullopt;
  return DateParts{slot.parts[0], slot.parts[1], slot.parts[2],
                   slot.parts[3], slot.parts[4], slot.parts[5]};
}

// The text JavaScript wrote through numrt_js_text_input.
std::u16string_view TextIn(Runtime* rt, uint32_t length) { return {rt->textIn.data(), length}; }

uint32_t ResultOf(uint32_t typeWord) { return NUMRT_TYPEWORD_RESULT(typeWord); }

// One binary operator call: the result's 8 bytes (a narrow one zero-extended).
uint64_t Binary(Runtime* rt, int wideSlot, uint32_t tw, const uint64_t* l, const uint64_t* r) {
  return SlotCall<PairShape::kBinary>(Instance(rt), wideSlot, tw, Word(NUMRT_TYPEWORD_LEFT(tw), l),
                                      Word(NUMRT_TYPEWORD_RIGHT(tw), r));
}

uint64_t Compare(Runtime* rt, int slot, uint32_t tw, const uint64_t* l, const uint64_t* r) {
  const int32_t b = Slot<NumrtCompareFn>(rt, slot)(Instance(rt), Word(NUMRT_TYPEWORD_LEFT(tw), l),
                                                   Word(NUMRT_TYPEWORD_RIGHT(tw), r), tw);
  return static_cast<uint32_t>(b);
}

uint64_t Unary(Runtime* rt, int wideSlot, uint32_t tw, const uint64_t* x) {
  return SlotCall<PairShape::kUnary>(Instance(rt), wideSlot, tw, Word(NUMRT_TYPEWORD_LEFT(tw), x));
}

uint64_t Round(Runtime* rt, int32_t digits, uint32_t tw, const uint64_t* x) {
  return SlotCall<NUMRT_SLOT_ROUND_WIDE>(Instance(rt), tw, Word(NUMRT_TYPEWORD_LEFT(tw), x),
                                         digits);
}

// The typed arrays' elements: 4 bytes for Long and Single, 8 for the others.
size_t ElementSize(uint32_t type) { return IsWide(type) ? 8 : 4; }

// An array operand in the arena: element i as its operand word, an 8-byte
// one by its address in the array itself (no copy), a 4-byte one by value;
// a step of 0 gives one value for every i.
struct Elements {
  const unsigned char* base;
  size_t step;
  bool wide;
  Elements(const unsigned char* p, uint32_t type, uint32_t stride)
      : base(p), step(stride * ElementSize(type)), wide(IsWide(type)) {}
  NumrtOperandWord Word(uint32_t i) const {
    const unsigned char* p = base + i * step;
    if (wide) return reinterpret_cast<NumrtOperandWord>(p);
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};

// The loops of the typed arrays: one slot call per element, the slot
// resolved once, stopping at the first element whose call raised an error.
template <typename Call>
int32_t Loop(Runtime* rt, uint32_t n, Call&& call) {
  rt->host.ClearErrors();
  const std::vector<int32_t>& errors = rt->host.errors;
  for (uint32_t i = 0; i < n; ++i) {
    call(i);
    if (!errors.empty()) return static_cast<int32_t>(i);
  }
  return -1;
}

// A result loop for the slot pairs: the wide slot writes each 8-byte result
// straight into the output array, the narrow one returns the 4 bytes.
template <PairShape S, typename... Args>
int32_t PairLoop(Runtime* rt, int wideSlot, uint32_t tw, unsigned char* out, uint32_t n,
                 const Elements& x, Args... args) {
  const SlotPair<S> pair(Instance(rt), wideSlot);
  if (IsWide(ResultOf(tw))) {
    return Loop(rt, n, [&](uint32_t i) {
      pair.template Into<true>(out + size_t{8} * i, tw, x.Word(i), args...);
    });
  }
  return Loop(rt, n, [&](uint32_t i) {
    pair.template Into<false>(out + size_t{4} * i, tw, x.Word(i), args...);
  });
}

const uint64_t* Operand(Runtime* rt, int i) { return &rt->exchange.operand[i]; }

double OperandDouble(Runtime* rt, int i) { return std::bit_cast<double>(rt->exchange.operand[i]); }

}  // namespace

extern "C" {

// The runtime: an instance for the reference host, which recycles released
// objects at their last release (a long-running program must not
// accumulate them).  Null when the library gives no instance.
Runtime* Create(NumrtConstructorFn constructor) {
  auto* rt = new (std::nothrow) Runtime;
  if (rt == nullptr) return nullptr;
  rt->host.keepReleasedObjects = false;
  rt->session = std::make_unique<numrt::expression::Session>(constructor, rt->host);
  if (!rt->session->ok()) {
    rt->session.reset();
    delete rt;
    return nullptr;
  }
  rt->instance = rt->session->instance();
  for (int slot = 0; slot < NUMRT_SLOT_COUNT; ++slot) {
    rt->slotAddress[static_cast<size_t>(slot)] = NumrtResolveSlotAddress(rt->instance, slot);
  }
  return rt;
}

EMSCRIPTEN_KEEPALIVE Runtime* numrt_js_create() { return Create(&_libConstructor); }

// Hands the package's JavaScript the lines a recording runtime wrote
// (lib/wasm.js gives them to the runtime's record option).
EM_JS(void, numrt_js_recorded, (const Runtime* rt, const char* lines, uint32_t length),
      { Module["numrtRecorded"](rt, lines, length); });

// The recording the next runtime is made with (the session takes a plain
// constructor); wasm here has one thread.
std::shared_ptr<numrt::record::Sink>* gRecording = nullptr;

NumrtLibInstance* RecordingConstructor(NumrtHostContext* context, NumrtLibInstance** out) {
  return numrt::record::Construct(&_libConstructor, *gRecording, context, out);
}

// A runtime that records every slot call in the recorder's format
// (docs/porting.md): Runtime.create({ record }).
EMSCRIPTEN_KEEPALIVE Runtime* numrt_js_create_recording() {
  // The runtime the lines are whose: none yet while it is being made.
  auto owner = std::make_shared<const Runtime*>(nullptr);
  numrt::record::SinkOptions options;
  options.lines = [owner](std::string_view lines) {
    numrt_js_recorded(*owner, lines.data(), static_cast<uint32_t>(lines.size()));
  };
  std::shared_ptr<numrt::record::Sink> sink = numrt::record::OpenSink(options);
  gRecording = &sink;
  Runtime* rt = Create(&RecordingConstructor);
  gRecording = nullptr;
  *owner = rt;
  return rt;
}

// Destroys the instance (slot 0, through the session) and the host.
EMSCRIPTEN_KEEPALIVE void numrt_js_destroy(Runtime* rt) { delete rt; }

EMSCRIPTEN_KEEPALIVE Exchange* numrt_js_exchange(Runtime* rt) { return &rt->exchange; }

EMSCRIPTEN_KEEPALIVE const int32_t* numrt_js_errors(Runtime* rt) { return rt->host.errors.data(); }
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_error_count(Runtime* rt) { return Raised(rt); }

// The promotion tables as masks, in the order of lib/layout.js.
EMSCRIPTEN_KEEPALIVE const uint32_t* numrt_js_promotion_masks() {
  static const uint32_t masks[] = {numrt::kAddSubtractMask, numrt::kMultiplyMask,
                                   numrt::kDivideMask,      numrt::kIntegerDivideMask,
                                   numrt::kPowerMask,       numrt::kComparisonMask};
  return masks;
}

// The slots the package's methods call, in the order of SLOT_NAMES in
// lib/layout.js (the wide slot of a pair), ended by -1.
EMSCRIPTEN_KEEPALIVE const int32_t* numrt_js_slots() {
  static const int32_t slots[] = {NUMRT_SLOT_ADD_WIDE,
                                  NUMRT_SLOT_SUBTRACT_WIDE,
                                  NUMRT_SLOT_MULTIPLY_WIDE,
                                  NUMRT_SLOT_DIVIDE_WIDE,
                                  NUMRT_SLOT_INT_DIVIDE_WIDE,
                                  NUMRT_SLOT_MODULO_WIDE,
                                  NUMRT_SLOT_POWER_WIDE,
                                  NUMRT_SLOT_EQUAL,
                                  NUMRT_SLOT_NOT_EQUAL,
                                  NUMRT_SLOT_LESS_THAN,
                                  NUMRT_SLOT_LESS_OR_EQUAL,
                                  NUMRT_SLOT_GREATER_THAN,
                                  NUMRT_SLOT_GREATER_OR_EQUAL,
                                  NUMRT_SLOT_CONVERT_WIDE,
                                  NUMRT_SLOT_ABSOLUTE_WIDE,
                                  NUMRT_SLOT_NEGATE_WIDE,
                                  NUMRT_SLOT_SIGN_WIDE,
                                  NUMRT_SLOT_SINE_WIDE,
                                  NUMRT_SLOT_COSINE_WIDE,
                                  NUMRT_SLOT_TANGENT_WIDE,
                                  NUMRT_SLOT_ARC_TANGENT_WIDE,
                                  NUMRT_SLOT_NATURAL_LOG_WIDE,
                                  NUMRT_SLOT_EXPONENTIAL_WIDE,
                                  NUMRT_SLOT_SQUARE_ROOT_WIDE,
                                  NUMRT_SLOT_TRUNCATE_WIDE,
                                  NUMRT_SLOT_FLOOR_WIDE,
                                  NUMRT_SLOT_RENDER_CURRENCY,
                                  NUMRT_SLOT_RENDER_PERCENT,
                                  NUMRT_SLOT_RENDER_NUMBER,
                                  NUMRT_SLOT_FUTURE_VALUE,
                                  NUMRT_SLOT_PRESENT_VALUE,
                                  NUMRT_SLOT_PAYMENT,
                                  NUMRT_SLOT_PERIOD_COUNT,
                                  NUMRT_SLOT_INTEREST_PAYMENT,
                                  NUMRT_SLOT_PRINCIPAL_PAYMENT,
                                  NUMRT_SLOT_RATE_PER_PERIOD,
                                  NUMRT_SLOT_NET_PRESENT_VALUE,
                                  NUMRT_SLOT_INTERNAL_RATE_OF_RETURN,
                                  NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN,
                                  NUMRT_SLOT_DOUBLE_DECLINING_BALANCE,
                                  NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION,
                                  NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION,
                                  -1};
  return slots;
}

// The runtime error numbers the library raises, ended by 0: those of the
// one table of their descriptions (frame/error_numbers.h).
EMSCRIPTEN_KEEPALIVE const int32_t* numrt_js_error_numbers() {
  static const auto numbers = [] {
    constexpr size_t kCount = std::size(numrt::kErrorDescriptions);
    std::array<int32_t, kCount + 1> list{};
    for (size_t i = 0; i < kCount; ++i) list[i] = numrt::ToInt(numrt::kErrorDescriptions[i].number);
    return list;
  }();
  return numbers.data();
}

// The one wording of an error number, from the same table.
EMSCRIPTEN_KEEPALIVE const char* numrt_js_error_description(int32_t number) {
  return numrt::ErrorDescription(number);
}

// Room for a text of `length` UTF-16 code units that JavaScript writes
// before the call that reads it.
EMSCRIPTEN_KEEPALIVE char16_t* numrt_js_text_input(Runtime* rt, uint32_t length) {
  rt->textIn.assign(length + 1, u'\0');
  return rt->textIn.data();
}

// Room for a cash-flow array of n Doubles, which JavaScript writes in
// place; the three header words stand before the first one.
EMSCRIPTEN_KEEPALIVE double* numrt_js_flows(Runtime* rt, uint32_t n) { return rt->flows.Reset(n); }

// Room for the typed arrays of one call (8-byte aligned, kept for the next).
EMSCRIPTEN_KEEPALIVE void* numrt_js_arena(Runtime* rt, uint32_t bytes) {
  const size_t words = (static_cast<size_t>(bytes) + 7) / 8;
  if (rt->arena.size() < words) rt->arena.resize(words);
  return rt->arena.data();
}

// The locale the host reports: which 0 decimal, 1 grouping, 2 currency
// symbol (the text JavaScript wrote), 3 currency digits (the number);
// absent: the locale reports nothing for it.
EMSCRIPTEN_KEEPALIVE void numrt_js_set_locale(Runtime* rt, int32_t which, int32_t present,
                                              uint32_t lengthOrDigits) {
  numrt::refhost::LocaleSettings& l = rt->host.locale;
  if (which == 3) {
    // None reports kCurrencyDigitsNone: the library would keep the digits
    // it read last if the host reported nothing.
    l.currencyDigits = present != 0 ? static_cast<int32_t>(lengthOrDigits)
                                    : numrt::expression::kCurrencyDigitsNone;
    return;
  }
  std::optional<std::u16string> text;
  if (present != 0) text = std::u16string(rt->textIn.data(), lengthOrDigits);
  if (which == 0) l.decimalSeparator = text;
  if (which == 1) l.thousandsSeparator = text;
  if (which == 2) l.currencySymbol = text;
}

// What the locale reports now (a directive line may have changed it):
// 0 when it reports nothing for that setting, else 1 with the text handed
// (0, 1, 2) or the digits in result (3).
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_get_locale(Runtime* rt, int32_t which) {
  const numrt::refhost::LocaleSettings& l = rt->host.locale;
  if (which == 3) {
    if (!l.currencyDigits || *l.currencyDigits == numrt::expression::kCurrencyDigitsNone) return 0;
    rt->exchange.result = static_cast<uint32_t>(*l.currencyDigits);
    return 1;
  }
  const std::optional<std::u16string>& text = which == 0   ? l.decimalSeparator
                                              : which == 1 ? l.thousandsSeparator
                                                           : l.currencySymbol;
  if (!text) return 0;
  Hand(rt, *text);
  return 1;
}

// Scalar calls: operands in operand[0] and operand[1], result in result.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_binary(Runtime* rt, int32_t wideSlot, uint32_t tw) {
  Begin(rt);
  rt->exchange.result = Binary(rt, wideSlot, tw, Operand(rt, 0), Operand(rt, 1));
  return Raised(rt);
}

// The common case of the operators, Double with Double for a Double: the
// operands and the result cross as wasm f64 values.  The number of errors
// raised goes to the exchange's `raised`, and a call that raised any returns
// NaN, so that JavaScript reads `raised` only after a NaN (a successful
// operator gives none: the frames turn a non-finite result into error 6).
// The operands wait in the exchange record for the slot, which takes them by
// address: no frame on the wasm stack.
EMSCRIPTEN_KEEPALIVE double numrt_js_doubles(Runtime* rt, int32_t wideSlot, double a, double b) {
  Begin(rt);
  constexpr uint32_t tw = NUMRT_TYPEWORD(numrt::kDouble, numrt::kDouble, numrt::kDouble);
  Exchange& x = rt->exchange;
  x.operand[0] = std::bit_cast<uint64_t>(a);
  x.operand[1] = std::bit_cast<uint64_t>(b);
  Slot<NumrtBinaryWideFn>(rt, wideSlot)(
      Instance(rt), reinterpret_cast<NumrtOperandWord>(&x.operand[0]),
      reinterpret_cast<NumrtOperandWord>(&x.operand[1]), tw, &x.result);
  x.raised = Raised(rt);
  return x.raised == 0 ? std::bit_cast<double>(x.result) : std::numeric_limits<double>::quiet_NaN();
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_compare(Runtime* rt, int32_t slot, uint32_t tw) {
  Begin(rt);
  rt->exchange.result = Compare(rt, slot, tw, Operand(rt, 0), Operand(rt, 1));
  return Raised(rt);
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_unary(Runtime* rt, int32_t wideSlot, uint32_t tw) {
  Begin(rt);
  rt->exchange.result = Unary(rt, wideSlot, tw, Operand(rt, 0));
  return Raised(rt);
}

// Whether the checked conversion of operand 0 (its type in the TypeWord's
// left field) to the result type holds its value: the command's rule for
// Long(x), Single(x) and Currency(x).  No slot is called.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_conversion_fits(Runtime* rt, uint32_t tw) {
  namespace ex = numrt::expression;
  const uint64_t bits = rt->exchange.operand[0];
  const uint32_t from = (tw >> 16) & 0xff;
  ex::Value v;
  switch (from) {
    case numrt::kLong:
      v = ex::Value::Long(static_cast<int32_t>(static_cast<uint32_t>(bits)));
      break;
    case numrt::kSingle: v = ex::Value::Single(static_cast<uint32_t>(bits)); break;
    case numrt::kCurrency: v = ex::Value::Currency(static_cast<int64_t>(bits)); break;
    default: v = ex::Value::Double(bits); break;
  }
  return ex::ConversionFits(v, ex::KindOfTypeCode(tw & 0xff)) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_round(Runtime* rt, int32_t digits, uint32_t tw) {
  Begin(rt);
  rt->exchange.result = Round(rt, digits, tw, Operand(rt, 0));
  return Raised(rt);
}

// Slot 25: the operand's text (a padded one when the result field is 1).
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_number_to_text(Runtime* rt, uint32_t tw) {
  Begin(rt);
  NumrtHostString* out = nullptr;
  Slot<NumrtNumberToTextFn>(rt, NUMRT_SLOT_NUMBER_TO_TEXT)(
      Instance(rt), Word(NUMRT_TYPEWORD_LEFT(tw), Operand(rt, 0)), tw, &out);
  Hand(rt, ReferenceHost::TakeText(out));
  return Raised(rt);
}

// Slots 60, 61, 63: digits and the three flags (NUMRT_FLAG_DEFAULT: the
// slot's default).
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_render(Runtime* rt, int32_t slot, int32_t digits,
                                             int32_t leadingZero, int32_t parentheses,
                                             int32_t grouping, uint32_t tw) {
  Begin(rt);
  NumrtHostString* out = nullptr;
  Slot<NumrtRenderFn>(rt, slot)(Instance(rt), Word(NUMRT_TYPEWORD_LEFT(tw), Operand(rt, 0)), digits,
                                leadingZero, parentheses, grouping, tw, &out);
  Hand(rt, ReferenceHost::TakeText(out));
  return Raised(rt);
}

// Slots 23, 24 on the text written through numrt_js_text_input.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_text_to_number(Runtime* rt, uint32_t length, uint32_t tw) {
  Begin(rt);
  const LentText t(rt->host, TextIn(rt, length));
  rt->exchange.result = SlotCall<NUMRT_SLOT_TEXT_TO_NUMBER_WIDE>(Instance(rt), tw, t.get());
  return Raised(rt);
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_text_is_number(Runtime* rt, uint32_t length) {
  Begin(rt);
  const LentText t(rt->host, TextIn(rt, length));
  rt->exchange.result = static_cast<uint32_t>(
      Slot<NumrtTextIsNumberFn>(rt, NUMRT_SLOT_TEXT_IS_NUMBER)(Instance(rt), t.get()));
  return Raised(rt);
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_number_to_boolean(Runtime* rt, uint32_t tw) {
  Begin(rt);
  rt->exchange.result =
      static_cast<uint32_t>(Slot<NumrtNumberToBooleanFn>(rt, NUMRT_SLOT_NUMBER_TO_BOOLEAN)(
          Instance(rt), Word(NUMRT_TYPEWORD_LEFT(tw), Operand(rt, 0)), tw));
  return Raised(rt);
}

// Slots 26, 27: the truth word in operand[0]; the narrow form gives a Single.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_boolean_to_number(Runtime* rt, uint32_t result) {
  Begin(rt);
  const auto word = static_cast<int32_t>(static_cast<uint32_t>(rt->exchange.operand[0]));
  uint64_t out = 0;
  if (result == numrt::kSingle) {
    out = static_cast<uint32_t>(Slot<NumrtBooleanToNumberNarrowFn>(
        rt, NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(Instance(rt), word));
  } else {
    Slot<NumrtBooleanToNumberWideFn>(rt, NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(
        Instance(rt), word, NUMRT_TYPEWORD(numrt::kBoolean, 0, result), &out);
  }
  rt->exchange.result = out;
  return Raised(rt);
}

// Slots 28, 29: the date in leftDate.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_date_to_number(Runtime* rt, uint32_t result) {
  Begin(rt);
  const LentDate d(rt->host, PartsOf(rt->exchange.leftDate));
  const uint32_t tw = NUMRT_TYPEWORD(numrt::kDateObject, 0, result);
  rt->exchange.result = SlotCall<NUMRT_SLOT_DATE_TO_NUMBER_WIDE>(Instance(rt), tw, d.get());
  return Raised(rt);
}

// Slot 30: the date into resultDate.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_number_to_date(Runtime* rt, uint32_t type) {
  Begin(rt);
  NumrtHostDate* out = nullptr;
  Slot<NumrtNumberToDateFn>(rt, NUMRT_SLOT_NUMBER_TO_DATE)(
      Instance(rt), Word(type, Operand(rt, 0)), NUMRT_TYPEWORD(type, 0, numrt::kDateObject), &out);
  PutDate(rt->exchange.resultDate, ReferenceHost::TakeDate(out));
  return Raised(rt);
}

// Slot 65: each operand a date (type 7, in leftDate or rightDate) or a
// number (operand[0] or operand[1]).
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_add_to_date(Runtime* rt, uint32_t tw) {
  Begin(rt);
  const uint32_t lt = NUMRT_TYPEWORD_LEFT(tw), rtype = NUMRT_TYPEWORD_RIGHT(tw);
  const LentDate ld(rt->host,
                    lt == numrt::kDateObject ? PartsOf(rt->exchange.leftDate) : std::nullopt);
  const LentDate rd(rt->host,
                    rtype == numrt::kDateObject ? PartsOf(rt->exchange.rightDate) : std::nullopt);
  const NumrtOperandWord l = lt == numrt::kDateObject ? reinterpret_cast<NumrtOperandWord>(ld.get())
                                                      : Word(lt, Operand(rt, 0));
  const NumrtOperandWord r = rtype == numrt::kDateObject
                                 ? reinterpret_cast<NumrtOperandWord>(rd.get())
                                 : Word(rtype, Operand(rt, 1));
  NumrtHostDate* out = nullptr;
  Slot<NumrtAddToDateFn>(rt, NUMRT_SLOT_ADD_TO_DATE)(Instance(rt), l, r, tw, &out);
  PutDate(rt->exchange.resultDate, ReferenceHost::TakeDate(out));
  return Raised(rt);
}

// Slot 66: leftDate minus a date (rightDate; the days between in result) or
// minus a number (operand[1]; the date in resultDate).
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_subtract_from_date(Runtime* rt, uint32_t tw) {
  Begin(rt);
  const bool difference = NUMRT_TYPEWORD_RIGHT(tw) == numrt::kDateObject;
  const LentDate ld(rt->host, PartsOf(rt->exchange.leftDate));
  const LentDate rd(rt->host, difference ? PartsOf(rt->exchange.rightDate) : std::nullopt);
  const NumrtOperandWord r = difference ? reinterpret_cast<NumrtOperandWord>(rd.get())
                                        : Word(NUMRT_TYPEWORD_RIGHT(tw), Operand(rt, 1));
  NumrtDateOrDouble out;
  out.bits = 0;
  Slot<NumrtSubtractFromDateFn>(rt, NUMRT_SLOT_SUBTRACT_FROM_DATE)(Instance(rt), ld.get(), r, tw,
                                                                   &out);
  if (difference) {
    rt->exchange.result = out.bits;
  } else {
    PutDate(rt->exchange.resultDate, ReferenceHost::TakeDate(out.date));
  }
  return Raised(rt);
}

// Slots 51-53: which 0 next (the Single's bits), 1 seed from the clock (the
// tick), 2 seed with operand[0] as a Long.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_random(Runtime* rt, int32_t which) {
  Begin(rt);
  if (which == 0) {
    rt->exchange.result =
        static_cast<uint32_t>(Slot<NumrtNextRandomFn>(rt, NUMRT_SLOT_NEXT_RANDOM)(Instance(rt)));
  } else if (which == 1) {
    rt->exchange.result =
        Slot<NumrtSeedRandomFromClockFn>(rt, NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(Instance(rt));
  } else {
    Slot<NumrtSeedRandomFn>(rt, NUMRT_SLOT_SEED_RANDOM)(
        Instance(rt), static_cast<int32_t>(static_cast<uint32_t>(rt->exchange.operand[0])));
  }
  return Raised(rt);
}

// The financial slots 67-79: the Doubles in operand[0...], the timing flag
// as given, the cash flows (npv, irr, mirr) from numrt_js_flows; the Double
// result in result.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_finance(Runtime* rt, int32_t slot, int32_t type) {
  Begin(rt);
  double a[6];
  for (int i = 0; i < 6; ++i) a[i] = OperandDouble(rt, i);
  const double* flows = rt->flows.data();  // null before the first numrt_js_flows
  double out = 0;
  NumrtLibInstance* in = Instance(rt);
  switch (slot) {
    case NUMRT_SLOT_FUTURE_VALUE:
    case NUMRT_SLOT_PRESENT_VALUE:
    case NUMRT_SLOT_PAYMENT:
    case NUMRT_SLOT_PERIOD_COUNT:
      Slot<NumrtAnnuityFn>(rt, slot)(in, &a[0], &a[1], &a[2], &a[3], type, &out);
      break;
    case NUMRT_SLOT_INTEREST_PAYMENT:
    case NUMRT_SLOT_PRINCIPAL_PAYMENT:
      Slot<NumrtAnnuityPeriodFn>(rt, slot)(in, &a[0], &a[1], &a[2], &a[3], &a[4], type, &out);
      break;
    case NUMRT_SLOT_RATE_PER_PERIOD:
      Slot<NumrtRatePerPeriodFn>(rt, slot)(in, &a[0], &a[1], &a[2], &a[3], type, &a[4], &out);
      break;
    case NUMRT_SLOT_NET_PRESENT_VALUE:
      Slot<NumrtNetPresentValueFn>(rt, slot)(in, &a[0], flows, &out);
      break;
    case NUMRT_SLOT_INTERNAL_RATE_OF_RETURN:
      Slot<NumrtInternalRateOfReturnFn>(rt, slot)(in, flows, &a[0], &out);
      break;
    case NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN:
      Slot<NumrtModifiedInternalRateOfReturnFn>(rt, slot)(in, flows, &a[0], &a[1], &out);
      break;
    case NUMRT_SLOT_DOUBLE_DECLINING_BALANCE:
      Slot<NumrtDoubleDecliningBalanceFn>(rt, slot)(in, &a[0], &a[1], &a[2], &a[3], &a[4], &out);
      break;
    case NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION:
      Slot<NumrtStraightLineDepreciationFn>(rt, slot)(in, &a[0], &a[1], &a[2], &out);
      break;
    case NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION:
      Slot<NumrtSumOfYearsDepreciationFn>(rt, slot)(in, &a[0], &a[1], &a[2], &a[3], &out);
      break;
    default: return -1;  // not a financial slot: no call made
  }
  rt->exchange.result = std::bit_cast<uint64_t>(out);
  return Raised(rt);
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_is_digit_of_base(Runtime* rt, uint32_t ch, int32_t base) {
  Begin(rt);
  rt->exchange.result = static_cast<uint32_t>(
      Slot<NumrtIsDigitOfBaseFn>(rt, NUMRT_SLOT_IS_DIGIT_OF_BASE)(Instance(rt), ch, base));
  return Raised(rt);
}

// The typed arrays: n elements; an operand of stride 0 is one value for all.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_binary_array(Runtime* rt, int32_t wideSlot, uint32_t tw,
                                                   const unsigned char* a, uint32_t strideA,
                                                   const unsigned char* b, uint32_t strideB,
                                                   unsigned char* out, uint32_t n) {
  const Elements l(a, NUMRT_TYPEWORD_LEFT(tw), strideA), r(b, NUMRT_TYPEWORD_RIGHT(tw), strideB);
  const SlotPair<PairShape::kBinary> pair(Instance(rt), wideSlot);
  if (IsWide(ResultOf(tw))) {
    return Loop(
        rt, n, [&](uint32_t i) { pair.Into<true>(out + size_t{8} * i, tw, l.Word(i), r.Word(i)); });
  }
  return Loop(rt, n,
              [&](uint32_t i) { pair.Into<false>(out + size_t{4} * i, tw, l.Word(i), r.Word(i)); });
}

// Comparisons into one byte per element: 1 true, 0 false.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_compare_array(Runtime* rt, int32_t slot, uint32_t tw,
                                                    const unsigned char* a, uint32_t strideA,
                                                    const unsigned char* b, uint32_t strideB,
                                                    unsigned char* out, uint32_t n) {
  const Elements l(a, NUMRT_TYPEWORD_LEFT(tw), strideA), r(b, NUMRT_TYPEWORD_RIGHT(tw), strideB);
  NumrtLibInstance* in = Instance(rt);
  const auto fn = Slot<NumrtCompareFn>(rt, slot);
  return Loop(rt, n, [&](uint32_t i) { out[i] = fn(in, l.Word(i), r.Word(i), tw) != 0 ? 1 : 0; });
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_unary_array(Runtime* rt, int32_t wideSlot, uint32_t tw,
                                                  const unsigned char* x, unsigned char* out,
                                                  uint32_t n) {
  return PairLoop<PairShape::kUnary>(rt, wideSlot, tw, out, n,
                                     Elements(x, NUMRT_TYPEWORD_LEFT(tw), 1));
}

EMSCRIPTEN_KEEPALIVE int32_t numrt_js_round_array(Runtime* rt, int32_t digits, uint32_t tw,
                                                  const unsigned char* x, unsigned char* out,
                                                  uint32_t n) {
  return PairLoop<PairShape::kRound>(rt, NUMRT_SLOT_ROUND_WIDE, tw, out, n,
                                     Elements(x, NUMRT_TYPEWORD_LEFT(tw), 1), digits);
}

// For the leak test: host objects alive (the locale's two once used) and
// the misuses the reference host recorded.
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_live_host_objects(Runtime* rt) {
  return rt->host.LiveObjects();
}
EMSCRIPTEN_KEEPALIVE int32_t numrt_js_host_faults(Runtime* rt) {
  return static_cast<int32_t>(rt->host.faults.size());
}

// The bytes the wasm heap has handed out and not taken back.
EMSCRIPTEN_KEEPALIVE uint32_t numrt_js_heap_in_use() {
  return static_cast<uint32_t>(mallinfo().uordblks);
}

// The host failure switches the vector files name: 0 createObject,
// 1 getLocaleInfo, 2 createDate.
EMSCRIPTEN_KEEPALIVE void numrt_js_host_failure(Runtime* rt, int32_t which, int32_t on) {
  numrt::refhost::FailureSwitches& f = rt->host.fail;
  if (which == 0) f.createObject = on != 0;
  if (which == 1) f.getLocaleInfo = on != 0;
  if (which == 2) f.createDate = on != 0;
}

}  // extern "C"
