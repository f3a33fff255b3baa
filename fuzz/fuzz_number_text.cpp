// Random bit patterns, types, modes, digit counts and flags through slots
// 25, 60, 61 and 63, under several locales.  Invariants: the caller gets
// exactly one new text with one reference (or, for a digit count below -1,
// error 5 and an untouched out location); only errors 5 and 6 are raised;
// a Currency text parses back to the same Currency where the locale's
// decimal separator is a plain 8-bit character.  Values: the Single,
// Double and Currency texts of slot 25 are the digits written out step by
// step (tests/text/written_steps.h: 7 and 15 significant digits, four
// decimals), with the separator the instance loaded as its whole code unit;
// Booleans give True and False; other type codes an empty text.
#include <bit>

#include "frame/lib_instance.h"
#include "fuzz_support.h"
#include "text/number_parsing.h"
#include "text/written_steps.h"

using namespace numrt::fuzz;
namespace refhost = numrt::refhost;
namespace written = numrt::written;

namespace {

std::string Ascii(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  return out;
}

// The steps work in 8-bit characters ending in a NUL; a separator outside
// 7-bit ASCII travels as its whole code unit, so it (and a NUL separator)
// stands in as DEL, which no rendering otherwise contains.
std::u16string Widened(const std::string& text, uint16_t separator) {
  std::u16string out;
  for (char c : text)
    out += c == '\x7F' ? static_cast<char16_t>(separator) : static_cast<char16_t>(c);
  return out;
}

// What slot 25 writes for an operand that raised nothing.
std::u16string ExpectedText(uint32_t type, uint32_t mode, const Operand& op, uint16_t separator) {
  const bool padded = mode != 0;
  const char stand = separator != 0 && separator < 0x80 ? static_cast<char>(separator) : '\x7F';
  bool negative = false;
  std::string text;
  switch (type) {
    case kBoolean: return static_cast<uint32_t>(op.bits) != 0 ? u"True" : u"False";
    case kCurrency: {
      const int64_t raw = static_cast<int64_t>(op.bits);
      text = written::CurrencySteps(raw, !padded, stand);
      negative = raw < 0;
      break;
    }
    case kDouble:
    case kSingle: {
      const double v =
          type == kDouble
              ? std::bit_cast<double>(op.bits)
              : static_cast<double>(std::bit_cast<float>(static_cast<uint32_t>(op.bits)));
      text = written::SignificantSteps(v, type == kDouble ? 15 : 7, stand, !padded);
      negative = v < 0.0;
      break;
    }
    default:  // Long and the codes without a rendering: an empty text
      return u"";
  }
  if (padded && !negative) text = " " + text;
  return Widened(text, separator);
}

// Takes the result text, checks it and releases it.
void TakeText(Harness& h, NumrtHostString* out, NumrtHostString* sentinel, const char* what) {
  if (out == nullptr || out == sentinel) {
    // Only a call that reported an error, or whose host failed, may hand
    // back no text.
    Check(!h.host().errors.empty() || !h.HostSucceeded(), what, "no new text in the out location");
    h.AfterCall(what, Errors({5, 6}));
    return;
  }
  Check(ReferenceHost::RefCount(out) == 1, what, "the result carries one reference");
  h.Hold(1);
  h.AfterCall(what, Errors({5, 6}));
  out->methods->Release(out);
  h.Hold(-1);
  h.AfterCall(what, Errors({5, 6}));
}

bool PlainSeparator(const refhost::LocaleSettings& l) {
  if (!l.decimalSeparator || l.decimalSeparator->size() != 1) return false;
  const char16_t d = (*l.decimalSeparator)[0];
  // A blank as the separator is skipped as a blank when read back (" \n0171"
  // reads as 171), so such a locale promises no round trip.
  const bool sane =
      d < 0x80 && !(d >= '0' && d <= '9') && d != '-' && d != '+' && d != '$' && !numrt::IsBlank(d);
  if (!sane || !l.thousandsSeparator) return sane;
  // A thousands separator that is a digit would change the digits read back.
  for (char16_t t : *l.thousandsSeparator) {
    if (t >= '0' && t <= '9') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  Harness h(in);
  auto* self = h.self();
  // A pointer the library must overwrite (NumberToText does not release it).
  NumrtHostString* const sentinel = reinterpret_cast<NumrtHostString*>(&h);

  while (in.remaining_bytes() > 0) {
    const uint8_t selector = in.ConsumeIntegral<uint8_t>();
    const uint64_t garbage = in.ConsumeIntegral<uint32_t>();
    if (selector % 2 == 0) {
      // NumberToText: any type code, any mode byte.
      const uint32_t types[] = {kLong, kSingle, kDouble, kCurrency, kBoolean, 4, 0x100, 0xFFFF};
      const uint32_t type = types[(selector >> 1) % 8];
      Operand op = TakeOperand(in, type == kDouble || type == kCurrency ? type : kLong);
      const uint32_t mode = in.ConsumeIntegral<uint8_t>();
      const uint32_t tw = (type << 16) | mode;
      NumrtHostString* out = sentinel;
      h.Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(self, op.Word(garbage), tw, &out);
      const bool raised = !h.host().errors.empty();
      const std::u16string text =
          out != nullptr && out != sentinel ? ReferenceHost::Text(out) : u"";
      TakeText(h, out, sentinel, "NumberToText");
      h.host().ClearErrors();
      // A digit as the separator: the steps' trim of a separator left last
      // would take a digit of the same character; the renderer takes only
      // the separator it put there.  Such a locale is left out.
      const uint16_t separator = self->decimalSeparator;
      if (!raised && h.HostSucceeded() && !(separator >= '0' && separator <= '9')) {
        const std::u16string want = ExpectedText(type, mode, op, separator);
        Check(text == want, "NumberToText gives the digits of its steps",
              "got [" + Ascii(text) + "], want [" + Ascii(want) + "]");
      }

      if (type == kCurrency && !raised && h.HostSucceeded() && PlainSeparator(h.host().locale)) {
        NumrtHostString* s = h.host().NewString(text);
        h.Hold(1);
        uint64_t back = ~op.bits;
        h.Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(
            self, s, NUMRT_TYPEWORD(0, 0, kCurrency), &back);
        std::string shown(text.begin(), text.end());
        if (!OnlyNotBuilt(h.host()) && h.HostSucceeded()) {
          Check(h.host().errors.empty(), "a Currency text parses back without error", shown);
          Check(back == op.bits, "a Currency text parses back to the same value", shown);
        }
        s->methods->Release(s);
        h.Hold(-1);
        // Under a host failure the text may read as no number, or with the
        // default separators as another one.
        h.AfterCall("Currency round trip", h.HostSucceeded() ? Errors({5}) : Errors({5, 6, 13}));
        h.host().ClearErrors();
      }
    } else {
      // The three renderings: numeric operand types, digits around the
      // defaults and now and then far beyond them.
      const int slots[] = {NUMRT_SLOT_RENDER_NUMBER, NUMRT_SLOT_RENDER_CURRENCY,
                           NUMRT_SLOT_RENDER_PERCENT};
      const int slot = slots[(selector >> 1) % 3];
      const uint32_t type = (selector >> 3) % 4;
      Operand op = TakeOperand(in, type);
      const uint8_t digitsByte = in.ConsumeIntegral<uint8_t>();
      int32_t digits = static_cast<int32_t>(digitsByte % 24) - 3;
      if (digitsByte >= 250) digits = in.ConsumeIntegralInRange<int32_t>(-1000000, 2000);
      const int32_t flags[] = {0, -2, -1, 1, 2, INT32_MIN};
      const int32_t leading = flags[in.ConsumeIntegral<uint8_t>() % 6];
      const int32_t parens = flags[in.ConsumeIntegral<uint8_t>() % 6];
      const int32_t grouping = flags[in.ConsumeIntegral<uint8_t>() % 6];
      const uint32_t tw =
          NUMRT_TYPEWORD(type, in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>());
      NumrtHostString* out = sentinel;
      h.Slot<NumrtRenderFn>(slot)(self, op.Word(garbage), digits, leading, parens, grouping, tw,
                                  &out);
      if (digits < -1 && !OnlyNotBuilt(h.host())) {
        Check(out == sentinel, "a digit count below -1 leaves the out location alone");
        Check(h.host().errors.size() == 1 && h.host().errors[0] == 5,
              "a digit count below -1 raises 5");
        h.AfterCall("Render", Errors({5}));
      } else if (digits >= -1) {
        TakeText(h, out, sentinel, "Render");
      } else {
        h.AfterCall("Render", Errors({5}));
      }
      h.host().ClearErrors();
    }
  }
  return 0;
}
