// Text as a user types it, under several locales, through slots 23, 24, 64
// and 80.  Invariants: the text is neither changed nor kept; TextIsNumber
// is -1 or 0 and agrees with the Double parse (a number parses without
// error 13, a text that raises nothing is a number); IsDigitOfBase is 1 or
// 0; only errors 6 and 13 are raised.  Values: the Double and Currency
// results and their errors are those of the grammar written out rule by rule
// (tests/text/written_steps.h) with the separators the instance loaded.
#include <string>
#include <vector>

#include "frame/lib_instance.h"
#include "fuzz_support.h"
#include "text/written_steps.h"

using namespace numrt::fuzz;
namespace written = numrt::written;

namespace {

std::string Shown(const std::u16string& text) {
  std::string shown;
  for (char16_t c : text) {
    if (c >= 0x20 && c < 0x7F) {
      shown += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "\\u%04X", static_cast<unsigned>(c));
      shown += hex;
    }
  }
  return "[" + shown + "]";
}

// The Currency steps hold their value, scaled by 10^4, in 64 bits: texts of
// up to 14 digits.
bool FewDigits(const std::u16string& text) {
  int digits = 0;
  for (char16_t c : text) digits += c >= '0' && c <= '9';
  return digits <= 14;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The last byte picks the locale, the one before it the host's failure
  // schedule (none for a zero), the one before that says whether the text
  // is 8-bit or UTF-16; the text is the rest, in order, so that a seed is
  // the text itself followed by three bytes.
  FuzzedDataProvider in(data, size);
  Harness h(in);
  const bool wide = in.ConsumeBool();
  const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(1024);
  std::u16string text;
  for (size_t i = 0; i < bytes.size(); i += wide ? 2 : 1) {
    text.push_back(wide && i + 1 < bytes.size()
                       ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                       : static_cast<char16_t>(bytes[i]));
  }

  NumrtHostString* s = h.host().NewString(text);
  h.Hold(1);
  // The text is lent: an edit or a release of it is a fault.
  h.host().Guard(s);
  auto* self = h.self();
  const uint32_t parseErrors = Errors({5, 6, 13});

  uint64_t value = 0xA5A5A5A5A5A5A5A5u;
  h.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(
      self, s, NUMRT_TYPEWORD(0, 0, kDouble), &value);
  bool raised13 = false, raisedAny = !h.host().errors.empty();
  const bool parserBuilt = !OnlyNotBuilt(h.host());
  for (int32_t e : h.host().errors) raised13 |= e == 13;
  if (parserBuilt && h.HostSucceeded()) {
    const written::Expected want =
        written::WideDoubleSteps(self, text, self->decimalSeparator, self->thousandsSeparator);
    Check(value == want.bits, "the Double parse follows the grammar", Shown(text));
    Check(h.host().errors == want.errors, "the Double parse raises what the grammar says",
          Shown(text));
  }
  h.AfterCall("TextToNumber Double", parseErrors);
  h.host().ClearErrors();

  const int32_t isNumber = h.Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(self, s);
  Check(IsBoolean(isNumber), "TextIsNumber is -1 or 0");
  const bool testBuilt = !OnlyNotBuilt(h.host());
  if (testBuilt) Check(h.host().errors.empty(), "TextIsNumber raises nothing");
  const bool succeeded = h.HostSucceeded();
  h.AfterCall("TextIsNumber", Errors({5}));
  h.host().ClearErrors();
  if (parserBuilt && testBuilt && succeeded) {
    if (isNumber == -1) Check(!raised13, "a number parses without error 13");
    if (!raisedAny) Check(isNumber == -1, "a text that parses without error is a number");
  }

  uint64_t currency = 0;
  h.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(
      self, s, NUMRT_TYPEWORD(0, 0, kCurrency), &currency);
  if (FewDigits(text) && !OnlyNotBuilt(h.host()) && h.HostSucceeded()) {
    const written::Expected want =
        written::CurrencyParseSteps(text, self->decimalSeparator, self->thousandsSeparator);
    Check(currency == want.bits, "the Currency parse follows the grammar", Shown(text));
    Check(h.host().errors == want.errors, "the Currency parse raises what the grammar says",
          Shown(text));
  }
  h.AfterCall("TextToNumber Currency", parseErrors);
  h.host().ClearErrors();
  for (uint32_t result : {kLong, kSingle}) {
    h.Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(
        self, s, NUMRT_TYPEWORD(0, 0, result));
    h.AfterCall("TextToNumber narrow", parseErrors);
    h.host().ClearErrors();
  }
  // Result types the slots do nothing for.
  h.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(self, s, NUMRT_TYPEWORD(0, 0, 7),
                                                                  &value);
  h.AfterCall("TextToNumber other", parseErrors);
  h.host().ClearErrors();

  for (size_t i = 0; i < text.size() && i < 32; ++i) {
    const uint32_t character = text[i] | (static_cast<uint32_t>(text[text.size() - 1 - i]) << 16);
    const int32_t base = static_cast<int32_t>(static_cast<int8_t>(text[i] >> 8));
    const int32_t digit =
        h.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(self, character, base);
    Check(digit == 0 || digit == 1, "IsDigitOfBase is 1 or 0");
    // Only the low 16 bits of the character count.
    Check(digit == h.Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(
                       self, character & 0xFFFFu, base),
          "IsDigitOfBase reads only the low 16 bits");
    h.AfterCall("IsDigitOfBase", Errors({5}));
    h.host().ClearErrors();
  }

  Check(ReferenceHost::Text(s) == text, "the input text is unchanged");
  Check(ReferenceHost::RefCount(s) == 1, "the input text keeps its one reference");
  h.host().Unguard(s);
  s->methods->Release(s);
  h.Hold(-1);
  h.AfterCall("release", 0);
  // A null text: error 13, nothing else.
  h.Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(self, nullptr,
                                                                      NUMRT_TYPEWORD(0, 0, kLong));
  h.AfterCall("TextToNumber null", Errors({5, 13}));
  return 0;
}
