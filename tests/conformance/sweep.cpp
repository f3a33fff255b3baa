/*
 * Calls the library's slots with seeded random and boundary operands on a reference host, and
 * writes the outcomes as lines of text that can be hashed and compared bit for bit. Run keeps one
 * random stream for the whole run and builds a new Sweep, with its own host and instance, for each
 * locale. Each record takes the same path: draw the operands, open it with Line, add the
 * arguments, call the slot, add the result and errors, release the objects and close it with
 * EndLine, which checks for leaks and faults. Because the stream is shared, adding, removing or
 * moving a single draw changes the operands that follow it.
 */
#include "conformance/sweep.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frame/type_word.h"
#include "numrt/numrt.h"
#include "numrt/reference_host.h"

namespace numrt::sweep {
namespace {

using refhost::DateParts;
using refhost::ObjectKind;
using refhost::ReferenceHost;

// splitmix64: the same stream on every architecture.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  // The state moves on by a fixed odd step and wraps modulo 2^64, which is well defined for
  // unsigned values. The shifts and multiplications only mix the output and never feed back into
  // the state.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  // Takes one draw; n must not be 0, since it is a divisor.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  int32_t Between(int32_t lo, int32_t hi) {
    // Both ends are included: Between(-2, 7) takes Below(10) and subtracts 2. The span hi - lo + 1
    // must itself fit in an int32_t.
    return lo + static_cast<int32_t>(Below(static_cast<uint32_t>(hi - lo + 1)));
  }
  template <typename T, size_t N>
  T Pick(const T (&pool)[N]) {
    // The array length comes from the argument, so adding an entry to a pool changes the modulus
    // and with it the choice made by each draw.
    return pool[Below(N)];
  }

 private:
  uint64_t state_;
};

// Operand values.  Special values come from bit patterns; the rest from
// integer conversions and correctly rounded divisions, which give the same
// bits on every IEEE-754 target.

const uint32_t kSpecialLongs[] = {0u,          1u,          0xFFFFFFFFu, 2u,          0xFFFFFFFEu,
                                  3u,          7u,          10u,         100u,        255u,
                                  1000u,       32767u,      32768u,      0xFFFF8000u, 65535u,
                                  0x7FFFFFFFu, 0x80000000u, 0x80000001u, 1000000u,    0xFFF0BDC0u};

// Kept as bit patterns, not float values, so an entry reaches the operand without any conversion
// that could alter it.
const uint32_t kSpecialSingles[] = {
    0x00000000u, 0x80000000u, 0x3F800000u, 0xBF800000u, 0x3F000000u, 0xBF000000u,
    0x40200000u, 0x40600000u, 0xC0200000u, 0xC0600000u, 0x7F800000u, 0xFF800000u,
    0x7FC00000u, 0xFFC00000u, 0x7F800001u, 0x00000001u, 0x807FFFFFu, 0x00800000u,
    0x7F7FFFFFu, 0xFF7FFFFFu, 0x4B000000u, 0x4B7FFFFFu, 0x4EFFFFFFu, 0x4F000000u,
    0xCF000000u, 0xCF000001u, 0x5F000000u, 0xDF000000u, 0x3DCCCCCDu, 0x40490FDBu,
    0x4CBEBC20u, 0x38D1B717u, 0x3EAAAAABu, 0x41200000u, 0x4479C000u, 0x3FC00000u};

const uint64_t kSpecialDoubles[] = {
    0x0000000000000000u, 0x8000000000000000u, 0x3FF0000000000000u, 0xBFF0000000000000u,
    0x3FE0000000000000u, 0xBFE0000000000000u, 0x4004000000000000u, 0x400C000000000000u,
    0xC004000000000000u, 0xC00C000000000000u, 0x7FF0000000000000u, 0xFFF0000000000000u,
    0x7FF8000000000000u, 0xFFF8000000000000u, 0x7FF0000000000001u, 0x0000000000000001u,
    0x800FFFFFFFFFFFFFu, 0x0010000000000000u, 0x7FEFFFFFFFFFFFFFu, 0xFFEFFFFFFFFFFFFFu,
    0x4330000000000000u, 0x433FFFFFFFFFFFFFu, 0x41DFFFFFFFC00000u, 0x41E0000000000000u,
    0xC1E0000000000000u, 0xC1E0000000200000u, 0x41DFFFFFFFE00000u, 0x43E0000000000000u,
    0xC3E0000000000000u, 0x430A36E2EB1C432Cu, 0x430A36E2EB1C432Du, 0xC30A36E2EB1C432Du,
    0x3FB999999999999Au, 0x400921FB54442D18u, 0x401921FB54442D18u, 0x3FF921FB54442D18u,
    0x4005BF0A8B145769u, 0x3F1A36E2EB1C432Du, 0x3F0A36E2EB1C432Du, 0xBF0A36E2EB1C432Du,
    0x3FF3C0C9539B8887u, 0xBFF3C0C9539B8887u, 0x4005666666666666u, 0x3FD5555555555555u,
    0x430C6BF526340000u, 0x3EE4F8B588E368F1u, 0x81F0000000000000u, 0x4415AF1D78B58C40u,
    0x7E37E43C8800759Cu, 0x0000000000000002u, 0x40862E42FEFA39EFu, 0xC0874385446D71C3u,
    0x4086232BDD7ABCD2u, 0xC086232BDD7ABCD2u, 0x4340000000000000u, 0x3CB0000000000000u};

// In ten-thousandths, so 15000 is 1.5 and 25000 is 2.5, the ties that rounding has to settle.
// 21474836475000 is 2147483647.5, half a unit above the largest Long, and the entries next to
// INT64_MAX and INT64_MIN sit where adding a half would overflow.
const int64_t kSpecialCurrencies[] = {0,
                                      1,
                                      -1,
                                      5000,
                                      -5000,
                                      10000,
                                      -10000,
                                      15000,
                                      -15000,
                                      25000,
                                      -25000,
                                      35000,
                                      -35000,
                                      12345,
                                      -12345,
                                      99999,
                                      -99999,
                                      5,
                                      -5,
                                      50,
                                      -50,
                                      500,
                                      -500,
                                      INT64_MAX,
                                      INT64_MIN,
                                      INT64_MAX - 1,
                                      INT64_MIN + 1,
                                      INT64_MAX - 4999,
                                      INT64_MIN + 5000,
                                      21474836470000,
                                      -21474836480000,
                                      21474836475000,
                                      -21474836485000,
                                      10000000000000000};

uint32_t TypeWord(uint32_t left, uint32_t right, uint32_t result) {
  return NUMRT_TYPEWORD(left, right, result);
}

// One draw picks the kind of value and a second one the value itself, so special values make up
// about a quarter of the Longs.
uint32_t RandomLong(Random& r) {
  switch (r.Below(4)) {
    case 0: return r.Pick(kSpecialLongs);
    case 1: return static_cast<uint32_t>(r.Between(-1000, 1000));
    case 2: return static_cast<uint32_t>(r.Next());
    // The shift leaves 24 bits, and taking off 2^23 centres them on zero: -8388608 to 8388607.
    default: return static_cast<uint32_t>(static_cast<int32_t>(r.Next() >> 40) - (1 << 23));
  }
}

uint32_t RandomSingle(Random& r) {
  switch (r.Below(6)) {
    case 0: return r.Pick(kSpecialSingles);
    case 1: return static_cast<uint32_t>(r.Next());
    case 2: return std::bit_cast<uint32_t>(static_cast<float>(r.Between(-100000, 100000)));
    case 3: {
      const float divisors[] = {2.0f, 4.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 3.0f, 7.0f};
      // Up to a million in magnitude, which a Single holds exactly, so the division is the only
      // step that rounds.
      const float numerator = static_cast<float>(r.Between(-1000000, 1000000));
      return std::bit_cast<uint32_t>(numerator / r.Pick(divisors));
    }
    case 4: {
      // Moderate magnitudes: exponent within about 2^-30 to 2^40.
      uint32_t bits = static_cast<uint32_t>(r.Next());
      // The biased exponent runs from 97 to 166, which is 2^-30 to 2^39 once 127 is taken off. The
      // mask on the next line keeps the random sign and fraction and clears the exponent field for
      // it.
      uint32_t exponent = 97u + r.Below(70);
      return (bits & 0x807FFFFFu) | (exponent << 23);
    }
    // Halves from -10 to 10, so exact ties come up often.
    default: return std::bit_cast<uint32_t>(static_cast<float>(r.Between(-20, 20)) * 0.5f);
  }
}

uint64_t RandomDouble(Random& r) {
  switch (r.Below(7)) {
    case 0: return r.Pick(kSpecialDoubles);
    case 1: return r.Next();
    // Keeps the low 32 bits of the draw as a signed whole number, which a Double holds exactly.
    case 2: return std::bit_cast<uint64_t>(static_cast<double>(static_cast<int32_t>(r.Next())));
    case 3: {
      const double divisors[] = {2.0,      4.0, 10.0, 100.0, 1000.0, 10000.0,
                                 100000.0, 3.0, 7.0,  1e8,   1e15};
      // 52 random bits less 2^51 stay within 2^51 in magnitude, so the conversion to Double is
      // exact and only the division rounds.
      const double numerator =
          static_cast<double>(static_cast<int64_t>(r.Next() >> 12) - (int64_t{1} << 51));
      return std::bit_cast<uint64_t>(numerator / r.Pick(divisors));
    }
    case 4: {
      // Moderate magnitudes: exponent within about 2^-40 to 2^60.
      uint64_t bits = r.Next();
      // The biased exponent runs from 983 to 1082, which is 2^-40 to 2^59 once 1023 is taken off.
      uint64_t exponent = 983u + r.Below(100);
      return (bits & 0x800FFFFFFFFFFFFFu) | (exponent << 52);
    }
    // Quarters from -10 to 10, which include every half in that range.
    case 5: return std::bit_cast<uint64_t>(static_cast<double>(r.Between(-40, 40)) * 0.25);
    default: return std::bit_cast<uint64_t>(static_cast<double>(r.Between(-99999, 99999)) / 1000.0);
  }
}

int64_t RandomCurrency(Random& r) {
  switch (r.Below(5)) {
    case 0: return r.Pick(kSpecialCurrencies);
    case 1: return static_cast<int64_t>(r.Next());
    case 2: return static_cast<int64_t>(r.Between(-1000000, 1000000));
    case 3:
      return static_cast<int64_t>(r.Between(-100000, 100000)) * 10000 +
             static_cast<int64_t>(r.Between(-2, 2)) * 5000;
    // 50 random bits less 2^49, so the raw value stays far from the int64_t limits that the
    // full-width case can reach.
    default: return static_cast<int64_t>(r.Next() >> 14) - (int64_t{1} << 49);
  }
}

// A value of some numeric type: its operand word and its text for the line.
struct Operand {
  uint32_t type = kLong;
  uint64_t bits = 0;  // Long and Single: low 32 bits; Double and Currency: 64 bits
  NumrtOperandWord word = 0;
  // The cell whose address is passed for a wide operand. It belongs to this object, so a copied
  // Operand needs its own call to Word before use.
  uint64_t storage = 0;
};

// Narrow values are stored zero-extended, so a negative Long has a clear upper half and prints as
// eight digits. Each type code other than the first three is filled as a Currency.
void Fill(Operand& op, uint32_t type, Random& r) {
  op.type = type;
  switch (type) {
    case kLong: op.bits = RandomLong(r); break;
    case kSingle: op.bits = RandomSingle(r); break;
    case kDouble: op.bits = RandomDouble(r); break;
    default: op.bits = static_cast<uint64_t>(RandomCurrency(r)); break;
  }
}

// Word for a filled operand; Double and Currency point at its storage, so
// the operand must not move between this and the call.
NumrtOperandWord Word(Operand& op) {
  // A wide operand travels as the address of its bits and a narrow one as the bits themselves,
  // which is why op must also outlive the call.
  if (op.type == kDouble || op.type == kCurrency) {
    op.storage = op.bits;
    return reinterpret_cast<NumrtOperandWord>(&op.storage);
  }
  return static_cast<NumrtOperandWord>(static_cast<uint32_t>(op.bits));
}

struct Locale {
  const char16_t* name;
  refhost::LocaleSettings settings;
};

// The order is part of the output: it decides both the order of the blocks and which stretch of
// the shared random stream each locale is tested with.
std::vector<Locale> Locales() {
  std::vector<Locale> all;
  all.push_back({u"en", {}});
  all.push_back({u"de", {u",", u".", u"\u20AC", 2}});
  all.push_back({u"fr", {u",", u"\u00A0", u"F", 3}});
  all.push_back({u"odd", {u"", std::nullopt, std::nullopt, std::nullopt}});
  all.push_back({u"ch", {u".", u"'", u"Fr.", -1}});
  return all;
}

class Sweep {
 public:
  Sweep(Result& result, Random& random, const Locale& locale)
      : result_(result), r_(random), instance_(host_, &_libConstructor) {
    // Set before the first slot call, so everything this object records uses the one locale.
    host_.locale = locale.settings;
    // The heading goes through Line and EndLine like any call, so it too counts in the number of
    // calls.
    Line("locale ");
    AppendText(locale.name);
    EndLine();
  }

  // The order fixes both the layout of the output and the draws each group sees. The last two
  // groups take no draws and ignore the scale.
  void Everything(int scale) {
    Operators(scale);
    Comparisons(scale);
    Conversions(scale);
    Rounding(scale);
    OneOperand(scale);
    Booleans(scale);
    TextParsing(scale);
    NumberText(scale);
    Renderings(scale);
    Dates(scale);
    Finance(scale);
    RandomNumbers();
    DigitsOfBase();
  }

 private:
  // Lines ------------------------------------------------------------------
  void Line(const char* head) {
    // Opens a record and takes the snapshots EndLine compares with. Any result object still alive
    // here would be hidden in the baseline, so the record before must have released its own.
    line_.clear();
    line_ += head;
    // Input dates made for this call before its line began are ours.
    baseline_ =
        host_.LiveObjects(ObjectKind::kString) + host_.LiveObjects(ObjectKind::kDate) - inputDates_;
    // Used up by this record. With one input date already made, the live count is 1 and the
    // baseline 0, so releasing the date brings the count level again. Without the subtraction a
    // correct call would read as LEAK-1.
    inputDates_ = 0;
    // Faults are kept for the host's whole life, so the starting index is what ties new ones to
    // this record. Errors are simply cleared.
    faultsBefore_ = host_.faults.size();
    host_.ClearErrors();
  }
  // Writes a space and then at least the given number of digits, padded with zeros. The widest
  // case is a space, 16 digits and the terminator, which fits the buffer.
  void Hex(uint64_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, " %0*llx", digits, static_cast<unsigned long long>(v));
    line_ += buf;
  }
  void Int(int64_t v) {
    char buf[24];
    std::snprintf(buf, sizeof buf, " %lld", static_cast<long long>(v));
    line_ += buf;
  }
  void Word32(uint32_t v) { Hex(v, 8); }
  // Results, NaNs included: every NaN the library delivers has the same bits
  // on every target, so its sign and payload are compared like any other bit.
  void Result32(uint32_t, uint32_t v) { Word32(v); }
  void Result64(uint32_t, uint64_t v) { Hex(v, 16); }
  // A letter for the type and then the raw bits, so a Long of -1 prints as L ffffffff. The mask
  // only knows the four numeric codes; a Boolean has to be relabelled as a Long before it gets
  // here.
  void Arg(const Operand& op) {
    line_ += ' ';
    line_ += "LSDC"[op.type & 3];
    Hex(op.bits, op.type >= kDouble ? 16 : 8);
  }
  void AppendText(std::u16string_view text) {
    line_ += " \"";
    for (char16_t c : text) {
      // Everything outside printable ASCII, and the quote and backslash, becomes an escape of four
      // hex digits. A line break inside a text therefore cannot split a record, and the output
      // does not depend on a character encoding.
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        line_ += static_cast<char>(c);
      } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        line_ += buf;
      }
    }
    line_ += '"';
  }
  // Reads the object's text and reference count, so it must run before the caller releases it.
  void ResultText(NumrtHostString* s) {
    line_ += " ->";
    if (s == nullptr) {
      line_ += " null";
      return;
    }
    AppendText(ReferenceHost::Text(s));
    Refs(s);
  }
  // As with ResultText, the object must still be held, because its parts are read back from the
  // host.
  void ResultDate(NumrtHostDate* d) {
    line_ += " ->";
    if (d == nullptr) {
      line_ += " null";
      return;
    }
    DateParts p = ReferenceHost::Parts(d);
    char buf[80];
    std::snprintf(buf, sizeof buf, " %d-%d-%d %d:%d:%d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    line_ += buf;
    Refs(d);
  }
  // A result object must carry exactly the one reference the caller owns.
  void Refs(const void* object) {
    const int32_t refs = ReferenceHost::RefCount(object);
    // Nothing is written for the right count, so the mark appears only where ownership went wrong.
    if (refs != 1) {
      line_ += " refs=";
      line_ += std::to_string(refs);
    }
  }
  // Writes the codes in the order they were raised, such as E6,11, and clears them. That lets a
  // record with two calls, like a parse line, show the errors of each separately.
  void Errors() {
    if (host_.errors.empty()) return;
    line_ += " E";
    for (size_t i = 0; i < host_.errors.size(); ++i) {
      if (i) line_ += ',';
      line_ += std::to_string(host_.errors[i]);
    }
    host_.ClearErrors();
  }
  // Call after the result has been recorded and every object released.
  void EndLine() {
    const int32_t live =
        host_.LiveObjects(ObjectKind::kString) + host_.LiveObjects(ObjectKind::kDate);
    // The difference is signed: an object kept too long gives a positive number, one released too
    // often a negative one. Each such record adds one to the leaks, however many objects are
    // involved.
    if (live != baseline_) {
      line_ += " LEAK";
      line_ += std::to_string(live - baseline_);
      ++result_.leaks;
    }
    // Only the faults added since Line belong to this record; each is written out and counted.
    for (size_t i = faultsBefore_; i < host_.faults.size(); ++i) {
      line_ += " FAULT(" + host_.faults[i] + ")";
      ++result_.faults;
    }
    line_ += '\n';
    result_.lines += line_;
    // Counts records, not slot calls: a parse line makes two calls and a locale heading none.
    ++result_.calls;
    // Done once every 512 records, after the checks and after the line has been stored, so that it
    // falls between records and not inside one.
    if (++sinceCollect_ == 512) {
      host_.Collect();
      sinceCollect_ = 0;
    }
  }

  template <typename Fn>
  Fn Slot(int slot) {
    // The function type is the caller's word: it must be the signature of that slot number, and
    // nothing here checks that it is.
    return instance_.Slot<Fn>(slot);
  }

  // Calls ------------------------------------------------------------------
  static constexpr uint64_t kUnwritten = 0xA5A5A5A5A5A5A5A5u;

  // Adds the type word, the result and the errors, but does not end the record. The result type is
  // taken from the low byte of the word.
  void Wide(uint32_t tw, uint64_t out) {
    Word32(tw);
    line_ += " ->";
    Result64(tw & 0xFF, out);
    Errors();
  }

  // 1-14: every operand pair with every result type of the slot's width.
  void Operators(int scale) {
    for (int op = 0; op < 7; ++op) {
      // Slots come in pairs, the wide one first and its narrow partner right after it, so seven
      // operators cover fourteen slots.
      const int wide = NUMRT_SLOT_ADD_WIDE + 2 * op;
      for (uint32_t left = 0; left < 4; ++left) {
        for (uint32_t right = 0; right < 4; ++right) {
          // Add, Subtract and Multiply take no pair of two Long operands.
          if (op < 3 && left == kLong && right == kLong) continue;
          for (uint32_t result = 0; result < 4; ++result) {
            // At scale 1 the first three operators give 15 pairs times 4 results times 24, or 1440
            // records each, and the other four 1536, 10464 in all.
            for (int i = 0; i < 24 * scale; ++i) Binary(wide, left, right, result);
          }
        }
      }
    }
  }

  void Binary(int wideSlot, uint32_t left, uint32_t right, uint32_t result) {
    Operand a, b;
    // The operands are drawn as separate statements, left before right, which fixes their order in
    // the stream.
    Fill(a, left, r_);
    Fill(b, right, r_);
    const uint32_t tw = TypeWord(left, right, result);
    // Relies on the order of the type codes: Long and Single come before Double, and Double and
    // Currency are the wide ones.
    const bool wide = result >= kDouble;
    Line("op");
    Int(wide ? wideSlot : wideSlot + 1);
    Word32(tw);
    Arg(a);
    Arg(b);
    if (wide) {
      // Filled with a pattern beforehand, so a call that returns without writing its result shows
      // as a5a5a5a5a5a5a5a5 in the line instead of as stale or random memory.
      uint64_t out = kUnwritten;
      Slot<NumrtBinaryWideFn>(wideSlot)(instance_.get(), Word(a), Word(b), tw, &out);
      line_ += " ->";
      Result64(result, out);
    } else {
      // A narrow result is the return value, a Single as its bits, so there is no out value to
      // prepare.
      const int32_t v =
          Slot<NumrtBinaryNarrowFn>(wideSlot + 1)(instance_.get(), Word(a), Word(b), tw);
      line_ += " ->";
      Result32(result, static_cast<uint32_t>(v));
    }
    Errors();
    EndLine();
  }

  void Comparisons(int scale) {
    // Walks the slot numbers from first to last, which needs the six comparisons to be numbered
    // without a gap.
    for (int slot = NUMRT_SLOT_EQUAL; slot <= NUMRT_SLOT_GREATER_OR_EQUAL; ++slot) {
      for (uint32_t left = 0; left < 4; ++left) {
        for (uint32_t right = 0; right < 4; ++right) {
          for (int i = 0; i < 40 * scale; ++i) {
            Operand a, b;
            Fill(a, left, r_);
            // Equal operands now and then, so that ties are compared too.
            if (left == right && r_.Below(4) == 0) {
              // Copied before Word is called on either operand, so each later points at its own
              // storage and not at the other's.
              b = a;
            } else {
              Fill(b, right, r_);
            }
            // The result byte varies at random and is printed with the word, so a comparison that
            // took notice of it would show in the lines.
            const uint32_t tw = TypeWord(left, right, r_.Below(4));
            Line("cmp");
            Int(slot);
            Word32(tw);
            Arg(a);
            Arg(b);
            const int32_t v = Slot<NumrtCompareFn>(slot)(instance_.get(), Word(a), Word(b), tw);
            line_ += " ->";
            // Printed in decimal, so a truth value reads as 0 or -1 and any other number stands
            // out.
            Int(v);
            Errors();
            EndLine();
          }
        }
      }
    }
  }

  // A one-operand pair of slots over every operand type and result type.
  void Unary(const char* head, int wideSlot, uint32_t source, uint32_t result) {
    // Works like Binary with a single operand: the caller names the wide slot, and a Long or
    // Single result moves on to the slot after it. The right type in the word is left at 0.
    Operand a;
    Fill(a, source, r_);
    const uint32_t tw = TypeWord(source, 0, result);
    Line(head);
    if (result >= kDouble) {
      Int(wideSlot);
      Word32(tw);
      Arg(a);
      uint64_t out = kUnwritten;
      Slot<NumrtUnaryWideFn>(wideSlot)(instance_.get(), Word(a), tw, &out);
      line_ += " ->";
      Result64(result, out);
    } else {
      Int(wideSlot + 1);
      Word32(tw);
      Arg(a);
      const int32_t v = Slot<NumrtUnaryNarrowFn>(wideSlot + 1)(instance_.get(), Word(a), tw);
      line_ += " ->";
      Result32(result, static_cast<uint32_t>(v));
    }
    Errors();
    EndLine();
  }

  void Conversions(int scale) {
    for (uint32_t source = 0; source < 4; ++source) {
      for (uint32_t result = 0; result < 4; ++result) {
        for (int i = 0; i < 150 * scale; ++i) {
          // Every source is paired with every result, its own type included, so conversions that
          // change nothing are recorded too.
          Unary("conv", NUMRT_SLOT_CONVERT_WIDE, source, result);
        }
      }
    }
  }

  void Rounding(int scale) {
    for (uint32_t source = 0; source < 4; ++source) {
      for (uint32_t result = 0; result < 4; ++result) {
        // A Long operand is rounded only to a Long.
        if (source == kLong && result != kLong) continue;
        for (int i = 0; i < 100 * scale; ++i) {
          Operand a;
          Fill(a, source, r_);
          // From -2 to 7, which covers negative counts and counts past the four decimals a
          // Currency holds.
          const int32_t digits = r_.Between(-2, 7);
          const uint32_t tw = TypeWord(source, 0, result);
          Line("round");
          const bool wide = result >= kDouble;
          Int(wide ? NUMRT_SLOT_ROUND_WIDE : NUMRT_SLOT_ROUND_NARROW);
          Word32(tw);
          Arg(a);
          Int(digits);
          line_ += " ->";
          if (wide) {
            uint64_t out = kUnwritten;
            // The digits travel beside the operand as a plain integer and are not described by the
            // type word.
            Slot<NumrtRoundWideFn>(NUMRT_SLOT_ROUND_WIDE)(instance_.get(), Word(a), digits, tw,
                                                          &out);
            Result64(result, out);
          } else {
            const int32_t v = Slot<NumrtRoundNarrowFn>(NUMRT_SLOT_ROUND_NARROW)(
                instance_.get(), Word(a), digits, tw);
            Result32(result, static_cast<uint32_t>(v));
          }
          Errors();
          EndLine();
        }
      }
    }
  }

  // 31-50 and 54-57: absolute, negate, sign, the math functions, truncate
  // and floor.
  void OneOperand(int scale) {
    // Only the wide slot of each pair is listed, because Unary adds one to reach the narrow one.
    const int wideSlots[] = {31, 33, 35, 37, 39, 41, 43, 45, 47, 49, 54, 56};
    for (int slot : wideSlots) {
      for (uint32_t source = 0; source < 4; ++source) {
        for (uint32_t result = 0; result < 4; ++result) {
          for (int i = 0; i < 40 * scale; ++i) Unary("un", slot, source, result);
        }
      }
    }
    // Power with operands that give finite, checkable results.
    for (int i = 0; i < 400 * scale; ++i) {
      // The base runs from -12.5 to 12.5 in quarters. The exponent is a whole number from -20 to
      // 20 or, as a Double, -5 to 5 in eighths. Dividing by 4 and 8 is exact, so the operands
      // carry no rounding of their own.
      Operand a, b;
      a.type = kDouble;
      a.bits = std::bit_cast<uint64_t>(static_cast<double>(r_.Between(-50, 50)) / 4.0);
      // Drawn before the exponent, because the type decides how the next draw is read.
      b.type = r_.Below(2) ? kLong : kDouble;
      b.bits = b.type == kLong
                   ? static_cast<uint32_t>(r_.Between(-20, 20))
                   : std::bit_cast<uint64_t>(static_cast<double>(r_.Between(-40, 40)) / 8.0);
      const uint32_t tw = TypeWord(a.type, b.type, kDouble);
      Line("pow");
      Word32(tw);
      Arg(a);
      Arg(b);
      uint64_t out = kUnwritten;
      Slot<NumrtBinaryWideFn>(NUMRT_SLOT_POWER_WIDE)(instance_.get(), Word(a), Word(b), tw, &out);
      line_ += " ->";
      Result64(kDouble, out);
      Errors();
      EndLine();
    }
  }

  void Booleans(int scale) {
    for (uint32_t source = 0; source < 4; ++source) {
      for (int i = 0; i < 60 * scale; ++i) {
        Operand a;
        Fill(a, source, r_);
        // As with the comparisons, the result byte is random and only the operand type is swept.
        const uint32_t tw = TypeWord(source, 0, r_.Below(4));
        Line("tobool");
        Word32(tw);
        Arg(a);
        const int32_t v = Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(
            instance_.get(), Word(a), tw);
        line_ += " ->";
        Int(v);
        Errors();
        EndLine();
      }
    }
    // Values beyond 0 and -1 show how other nonzero integers are taken. 0x100 is nonzero with a
    // zero low byte, so a test of that byte alone would give a different line.
    const int32_t words[] = {0, 1, -1, 2, INT32_MIN, INT32_MAX, 0x100, -2};
    for (int32_t b : words) {
      // Only the wide slot takes a type word, so it runs once for each wide type. The narrow one
      // is given nothing but the Boolean.
      for (uint32_t result : {kDouble, kCurrency}) {
        Line("fromboolw");
        Int(b);
        uint64_t out = kUnwritten;
        Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(
            instance_.get(), b, TypeWord(kBoolean, 0, result), &out);
        Wide(TypeWord(kBoolean, 0, result), out);
        EndLine();
      }
      Line("frombooln");
      Int(b);
      const int32_t v = Slot<NumrtBooleanToNumberNarrowFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(
          instance_.get(), b);
      line_ += " ->";
      Result32(kSingle, static_cast<uint32_t>(v));
      Errors();
      EndLine();
    }
  }

  // Texts ------------------------------------------------------------------
  std::u16string RandomNumberText() {
    // Room for the longest form: with 17 digits, a sign, a point and a three-digit exponent the
    // text has 24 characters.
    char buf[64];
    const uint32_t kind = r_.Below(6);
    switch (kind) {
      case 0: std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(RandomLong(r_))); break;
      // Every draw is its own statement: the order in which a call's
      // arguments are evaluated differs between compilers and targets.
      case 1: {
        const int precision = r_.Between(1, 17);
        const double value = std::bit_cast<double>(RandomDouble(r_));
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        break;
      }
      case 2: {
        const int decimals = r_.Between(0, 6);
        const double value = static_cast<double>(r_.Between(-1000000, 1000000)) / 1000.0;
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        break;
      }
      case 3:
      case 4: {
        const uint64_t bits = r_.Next();
        // Shifting by 0 to 63 varies how many digits remain, and the cast then keeps the low 32
        // bits, so short and full-length hex and octal numbers both occur.
        const uint32_t shift = r_.Below(64);
        std::snprintf(buf, sizeof buf, kind == 3 ? "&H%X" : "&O%o",
                      static_cast<unsigned>(bits >> shift));
        break;
      }
      default: {
        const long long whole = static_cast<long long>(RandomCurrency(r_) / 10000);
        const int fraction = r_.Between(0, 9999);
        // The fraction is padded to four digits, so 5 is written as .0005 and not as .5.
        std::snprintf(buf, sizeof buf, "%lld.%04d", whole, fraction);
        break;
      }
    }
    std::u16string text;
    // Each character is widened on its own, through unsigned char so that none can turn into a
    // negative code.
    for (const char* p = buf; *p; ++p) text.push_back(static_cast<unsigned char>(*p));
    return text;
  }

  std::u16string RandomTokenText() {
    static constexpr const char16_t* kTokens[] = {
        u"0",        u"1",      u"5",   u"9",   u"12",     u"000",    u".",      u",",
        u"-",        u"+",      u"E",   u"e",   u"D",      u"d",      u"&H",     u"&h",
        u"&O",       u"&o",     u"&",   u"F",   u"f",      u"A",      u" ",      u"\t",
        u"\u00A0",   u"\u3000", u"$",   u"%",   u"(",      u")",      u"x",      u"'",
        u"E+",       u"E-",     u"308", u"309", u"-324",   u"\u0660", u"\uFF11", u"7FFFFFFF",
        u"80000000", u"FFFF",   u"\r",  u"\n",  u"\u20AC", u"Fr."};
    std::u16string text;
    // From none to eight tokens, so the empty text occurs as well. Chained at random, they give
    // misplaced signs, broken exponents, bare prefixes and digits from other scripts.
    const uint32_t n = r_.Below(9);
    for (uint32_t i = 0; i < n; ++i) text += kTokens[r_.Below(sizeof kTokens / sizeof kTokens[0])];
    return text;
  }

  std::u16string RandomText() {
    // About two texts in three start as a written number and the rest as loose tokens. The lines
    // below then damage some of them with blanks at either end or a comma inside.
    std::u16string t = r_.Below(3) ? RandomNumberText() : RandomTokenText();
    if (r_.Below(5) == 0) t.insert(0, r_.Below(2) ? u" " : u"  ");
    if (r_.Below(5) == 0) t += r_.Below(2) ? u" " : u"\t";
    // Overwrites one character, so the length stays the same. The check for an empty text is
    // needed because Below(0) would divide by zero.
    if (r_.Below(8) == 0 && !t.empty()) t[r_.Below(static_cast<uint32_t>(t.size()))] = u',';
    return t;
  }

  void TextParsing(int scale) {
    for (int i = 0; i < 800 * scale; ++i) {
      const std::u16string text = RandomText();
      const uint32_t result = r_.Below(4);
      // The source type in the word is random, since the operand is a text whatever the word says.
      const uint32_t tw = TypeWord(r_.Below(4), 0, result);
      Line("parse");
      Word32(tw);
      AppendText(text);
      // Made after Line, unlike the input dates, so it is not in the baseline and has to be
      // released before EndLine.
      NumrtHostString* s = host_.NewString(text);
      line_ += " ->";
      if (result >= kDouble) {
        uint64_t out = kUnwritten;
        Slot<NumrtTextToNumberWideFn>(NUMRT_SLOT_TEXT_TO_NUMBER_WIDE)(instance_.get(), s, tw, &out);
        Result64(result, out);
      } else {
        const int32_t v = Slot<NumrtTextToNumberNarrowFn>(NUMRT_SLOT_TEXT_TO_NUMBER_NARROW)(
            instance_.get(), s, tw);
        Result32(result, static_cast<uint32_t>(v));
      }
      Errors();
      // Asks about the same string object again, so an answer that disagrees with the parse stands
      // beside it in one record.
      const int32_t isNumber =
          Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(instance_.get(), s);
      line_ += " isnum";
      Int(isNumber);
      Errors();
      // The caller still owns the input: its text must be unchanged and its one reference still
      // there when it is released.
      if (ReferenceHost::Text(s) != text) line_ += " INPUT-CHANGED";
      if (ReferenceHost::RefCount(s) != 1) line_ += " INPUT-REFS";
      s->methods->Release(s);
      EndLine();
    }
  }

  void NumberText(int scale) {
    const uint32_t types[] = {kLong, kSingle, kDouble, kCurrency, kBoolean};
    for (uint32_t type : types) {
      for (int i = 0; i < 300 * scale; ++i) {
        Operand a;
        if (type == kBoolean) {
          // The operand is labelled a Long so that Arg and Word treat it as 32 bits, while the
          // type word below still says Boolean.
          a.type = kLong;
          // Zero half the time, because a random Long alone would nearly always be nonzero.
          a.bits = r_.Below(2) ? 0u : RandomLong(r_);
        } else {
          Fill(a, type, r_);
        }
        // Two records in three use mode 0, the others any value of the byte.
        const uint32_t mode = r_.Below(3) == 0 ? r_.Below(256) : 0;
        const uint32_t tw = NUMRT_TYPEWORD(type, 0, mode);
        Line("totext");
        Word32(tw);
        Arg(a);
        NumrtHostString* out = nullptr;
        Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(instance_.get(), Word(a), tw, &out);
        Errors();
        ResultText(out);
        // Released only after ResultText has read it. A null result is printed as null and has
        // nothing to release.
        if (out != nullptr) out->methods->Release(out);
        EndLine();
      }
    }
  }

  void Renderings(int scale) {
    const int slots[] = {NUMRT_SLOT_RENDER_NUMBER, NUMRT_SLOT_RENDER_CURRENCY,
                         NUMRT_SLOT_RENDER_PERCENT};
    const int32_t flags[] = {0, -2, -1, 1, 2};
    for (int slot : slots) {
      for (uint32_t type = 0; type < 4; ++type) {
        for (int i = 0; i < 120 * scale; ++i) {
          Operand a;
          Fill(a, type, r_);
          // One in eight ranges from -3 to 40, beyond what the usual -1 to 6 reaches, so odd and
          // very long digit counts are tried as well.
          const int32_t digits = r_.Below(8) == 0 ? r_.Between(-3, 40) : r_.Between(-1, 6);
          // The three flags are drawn one statement at a time, which fixes which draw belongs to
          // which flag.
          const int32_t leading = r_.Pick(flags);
          const int32_t parens = r_.Pick(flags);
          const int32_t grouping = r_.Pick(flags);
          const uint32_t tw = TypeWord(type, 0, r_.Below(4));
          Line("render");
          Int(slot);
          Word32(tw);
          Arg(a);
          Int(digits);
          Int(leading);
          Int(parens);
          Int(grouping);
          NumrtHostString* out = nullptr;
          Slot<NumrtRenderFn>(slot)(instance_.get(), Word(a), digits, leading, parens, grouping, tw,
                                    &out);
          Errors();
          ResultText(out);
          if (out != nullptr) out->methods->Release(out);
          EndLine();
        }
      }
    }
  }

  // Dates ------------------------------------------------------------------
  DateParts RandomDateParts() {
    DateParts p;
    switch (r_.Below(4)) {
      case 0:  // anything, mostly invalid
        // The elements of a braced list are evaluated from left to right, so the six draws fall to
        // the same fields with any compiler.
        p = {r_.Between(-10, 10000), r_.Between(-1, 14), r_.Between(-1, 33),
             r_.Between(-1, 25),     r_.Between(-1, 61), r_.Between(-1, 61)};
        break;
      case 1:  // edges of the range
        p = {r_.Pick({100, 101, 1899, 1900, 9999, 99, 2000, 1752}),
             r_.Between(1, 12),
             r_.Pick({1, 28, 29, 30, 31}),
             r_.Pick({0, 12, 23}),
             r_.Pick({0, 59}),
             r_.Pick({0, 30, 59})};
        break;
      default:
        // Days stop at 28, so the date exists in every month and this branch, half of all draws,
        // is always a real date.
        p = {r_.Between(100, 9999), r_.Between(1, 12), r_.Between(1, 28),
             r_.Between(0, 23),     r_.Between(0, 59), r_.Between(0, 59)};
        break;
    }
    return p;
  }

  NumrtHostDate* MaybeDate(DateParts* parts) {
    // One date in twelve is null. It has no object, so it must not be counted as an input.
    if (r_.Below(12) == 0) {
      *parts = {};
      return nullptr;
    }
    *parts = RandomDateParts();
    // The next Line takes this off its baseline, so the date has to be made before the record
    // opens. One made afterwards would be subtracted from the wrong record.
    ++inputDates_;
    return host_.NewDate(*parts);
  }

  void DateArg(NumrtHostDate* d, const DateParts& p) {
    char buf[80];
    if (d == nullptr) {
      // Otherwise prints the parts the date was requested with, not what the object holds, so an
      // out-of-range request stays visible in the line.
      line_ += " Tnull";
    } else {
      std::snprintf(buf, sizeof buf, " T%d-%d-%d_%d:%d:%d", p.year, p.month, p.day, p.hour,
                    p.minute, p.second);
      line_ += buf;
    }
  }

  void ReleaseInput(NumrtHostDate* d) {
    if (d == nullptr) return;
    // The call must have left the caller's one reference alone; the check needs the object alive
    // and so comes before the release.
    if (ReferenceHost::RefCount(d) != 1) line_ += " INPUT-REFS";
    d->methods->Release(d);
  }

  // A serial-like operand: days around the supported range, with fractions.
  void FillSerial(Operand& op, uint32_t type) {
    op.type = type;
    // One day in ten comes from the wider range, so serials well beyond both ends are tried too.
    const int32_t day =
        r_.Below(10) == 0 ? r_.Between(-800000, 3100000) : r_.Between(-700000, 2960000);
    // A whole number of seconds of a day: 43200 gives 0.5. It is added or subtracted whatever the
    // sign of the day, so day -2 with a quarter can be -1.75 or -2.25.
    const double fraction = static_cast<double>(r_.Between(0, 86399)) / 86400.0;
    const double value = static_cast<double>(day) + (r_.Below(2) ? fraction : -fraction);
    switch (type) {
      case kLong: op.bits = static_cast<uint32_t>(day); break;
      case kSingle: op.bits = std::bit_cast<uint32_t>(static_cast<float>(value)); break;
      case kDouble:
        // One Double in sixteen is an arbitrary one instead, which brings in infinities, NaNs and
        // huge values.
        op.bits = r_.Below(16) ? std::bit_cast<uint64_t>(value) : RandomDouble(r_);
        break;
      default:
        // The offset is below one whole day in either direction, so the value never reaches the
        // neighbouring day number.
        op.bits =
            static_cast<uint64_t>(static_cast<int64_t>(day) * 10000 + r_.Between(-9999, 9999));
        break;
    }
  }

  void Dates(int scale) {
    for (int i = 0; i < 400 * scale; ++i) {
      DateParts p;
      // Has to come before Line, which takes the new date out of the baseline.
      NumrtHostDate* d = MaybeDate(&p);
      const uint32_t result = r_.Below(4);
      const uint32_t tw = TypeWord(kDateObject, 0, result);
      Line("datenum");
      Word32(tw);
      DateArg(d, p);
      line_ += " ->";
      if (result >= kDouble) {
        uint64_t out = kUnwritten;
        Slot<NumrtDateToNumberWideFn>(NUMRT_SLOT_DATE_TO_NUMBER_WIDE)(instance_.get(), d, tw, &out);
        Result64(result, out);
      } else {
        const int32_t v = Slot<NumrtDateToNumberNarrowFn>(NUMRT_SLOT_DATE_TO_NUMBER_NARROW)(
            instance_.get(), d, tw);
        Result32(result, static_cast<uint32_t>(v));
      }
      Errors();
      ReleaseInput(d);
      EndLine();
    }
    for (uint32_t type = 0; type < 4; ++type) {
      for (int i = 0; i < 200 * scale; ++i) {
        Operand a;
        FillSerial(a, type);
        const uint32_t tw = TypeWord(type, 0, kDateObject);
        Line("numdate");
        Word32(tw);
        Arg(a);
        // Starts as null, so a call that fails without touching it is recorded as null and nothing
        // is released.
        NumrtHostDate* out = nullptr;
        const int32_t status = Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
            instance_.get(), Word(a), tw, &out);
        Int(status);
        Errors();
        ResultDate(out);
        if (out != nullptr) out->methods->Release(out);
        EndLine();
      }
    }
    // 65 and 66: dates and numbers on either side.
    const uint32_t sides[] = {kLong, kSingle, kDouble, kCurrency, kDateObject};
    for (uint32_t left : sides) {
      // Every pairing is tried, two plain numbers included. The subtraction below keeps a date on
      // the left because its slot takes a date object there.
      for (uint32_t right : sides) {
        for (int i = 0; i < 40 * scale; ++i) AddOrSubtract(NUMRT_SLOT_ADD_TO_DATE, left, right);
      }
    }
    for (uint32_t right : sides) {
      for (int i = 0; i < 120 * scale; ++i)
        AddOrSubtract(NUMRT_SLOT_SUBTRACT_FROM_DATE, kDateObject, right);
    }
  }

  // One side of a date sum: a date object, or a small number of days.
  struct Side {
    Operand number;
    NumrtHostDate* date = nullptr;
    DateParts parts;
    // Kept apart from the pointer because a date side may hold a null date, which must still be
    // passed and printed as a date.
    bool isDate = false;
  };

  void FillSide(Side& s, uint32_t type) {
    s.isDate = type == kDateObject;
    if (s.isDate) {
      // Creates the date, so both sides have to be filled before Line is called.
      s.date = MaybeDate(&s.parts);
      return;
    }
    s.number.type = type;
    if (r_.Below(3) == 0) {
      FillSerial(s.number, type);
      return;
    }
    const int32_t days = r_.Between(-40000, 40000);
    // Steps of 1/1024 are exact in binary, so the Double sum below is exact as well. In a Single,
    // 40000 and ten fraction bits need more than 24 bits, so there the sum can round.
    const double fraction = static_cast<double>(r_.Between(-1000, 1000)) / 1024.0;
    switch (type) {
      case kLong: s.number.bits = static_cast<uint32_t>(days); break;
      case kSingle:
        s.number.bits =
            std::bit_cast<uint32_t>(static_cast<float>(days) + static_cast<float>(fraction));
        break;
      case kDouble:
        s.number.bits = std::bit_cast<uint64_t>(static_cast<double>(days) + fraction);
        break;
      default:
        s.number.bits =
            static_cast<uint64_t>(static_cast<int64_t>(days) * 10000 + r_.Between(-9999, 9999));
        break;
    }
  }

  NumrtOperandWord SideWord(Side& s) {
    // A date goes as its pointer, null included; a number takes the usual path and points into
    // this Side, which must therefore stay in place.
    return s.isDate ? reinterpret_cast<NumrtOperandWord>(s.date) : Word(s.number);
  }

  void SideArg(Side& s) {
    if (s.isDate) {
      DateArg(s.date, s.parts);
    } else {
      Arg(s.number);
    }
  }

  void AddOrSubtract(int slot, uint32_t left, uint32_t right) {
    Side a, b;
    FillSide(a, left);
    FillSide(b, right);
    const uint32_t tw = TypeWord(left, right, kDateObject);
    Line(slot == NUMRT_SLOT_ADD_TO_DATE ? "adddate" : "subdate");
    Word32(tw);
    SideArg(a);
    SideArg(b);
    if (slot == NUMRT_SLOT_ADD_TO_DATE) {
      NumrtHostDate* out = nullptr;
      const int32_t status =
          Slot<NumrtAddToDateFn>(slot)(instance_.get(), SideWord(a), SideWord(b), tw, &out);
      Int(status);
      ResultDate(out);
      if (out != nullptr) out->methods->Release(out);
    } else {
      NumrtDateOrDouble out;
      // The out value holds either a date pointer or the bits of a Double. Clearing all 64 bits
      // makes the date read as null if the call writes nothing.
      out.bits = 0;
      const int32_t status =
          Slot<NumrtSubtractFromDateFn>(slot)(instance_.get(), a.date, SideWord(b), tw, &out);
      // Two dates give a number of days, so the value is read as bits and nothing is released. The
      // status is recorded only on the other path, where the result is a date object.
      if (right == kDateObject) {
        line_ += " ->";
        Hex(out.bits, 16);
      } else {
        Int(status);
        ResultDate(out.date);
        if (out.date != nullptr) out.date->methods->Release(out.date);
      }
    }
    Errors();
    // A side that holds a number has a null date, which ReleaseInput skips.
    ReleaseInput(a.date);
    ReleaseInput(b.date);
    EndLine();
  }

  // Finance ----------------------------------------------------------------
  double FinanceValue(int what) {
    static constexpr double kRates[] = {0.0,  0.01,   0.05, 0.1, 0.125, -0.05, 1e-12,
                                        -1.0, -0.999, 0.5,  2.0, -2.0,  1e-300};
    static constexpr double kPeriods[] = {0.0, 1.0, 2.0, 12.0, 30.0, 360.0, 0.5, -1.0, 1e6, 7.5};
    switch (what) {
      case 0:  // rate
        // Half of the rates come from the table of awkward cases, zero, -1 and tiny values among
        // them; the rest lie between -0.2 and 0.2 in steps of 0.0001.
        if (r_.Below(2)) return kRates[r_.Below(sizeof kRates / sizeof kRates[0])];
        return static_cast<double>(r_.Between(-2000, 2000)) / 10000.0;
      case 1:  // a count of periods
        if (r_.Below(2)) return kPeriods[r_.Below(sizeof kPeriods / sizeof kPeriods[0])];
        return static_cast<double>(r_.Between(1, 480));
      case 2:  // an amount
        if (r_.Below(10) == 0) {
          // One amount in ten is a special Double, so infinities, NaNs and extreme magnitudes
          // reach the formulas too.
          return std::bit_cast<double>(r_.Pick(kSpecialDoubles));
        }
        return static_cast<double>(r_.Between(-2000000, 2000000)) / 4.0;
      default:  // an estimate or factor
        // From -1.0 to 4.0 in tenths.
        return static_cast<double>(r_.Between(-10, 40)) / 10.0;
    }
  }

  void Doubles(int n, const double* v) {
    // Written as bits, because a decimal text could hide a difference in the last place.
    for (int i = 0; i < n; ++i) Hex(std::bit_cast<uint64_t>(v[i]), 16);
  }

  void FinanceResult(double out) {
    // Ends the record as well, so everything else has to be added before this is called.
    line_ += " ->";
    Result64(kDouble, std::bit_cast<uint64_t>(out));
    Errors();
    EndLine();
  }

  // A host cash-flow array: three header words right before the first
  // element.  The elements start on an 8-byte boundary.
  struct CashFlows {
    // Two words come before the elements, and at most 17 elements follow, so the last index used
    // is 18.
    uint64_t block[20] = {};
    const double* first() const { return reinterpret_cast<const double*>(&block[2]); }
  };

  void FillFlows(CashFlows& flows, int32_t* countOut) {
    // An empty array gets an upper bound one below its lower bound: with lower 0 the header says
    // -1.
    const int32_t count = r_.Below(10) == 0 ? 0 : r_.Between(1, 17);
    const int32_t lower = r_.Below(4) == 0 ? r_.Between(-3, 3) : 0;
    int32_t dims = r_.Below(16) == 0 ? 2 : 1;
    // With five elements starting at -2 the upper bound is 2. One array in sixteen claims two
    // dimensions, although its data is still a single row.
    const int32_t header[3] = {lower + count - 1, lower, dims};  // upper, lower, dims
    // The header takes the twelve bytes right before the first element, so it starts four bytes
    // into the block. It is copied by memcpy because those bytes belong to an array of 64-bit
    // words.
    std::memcpy(reinterpret_cast<unsigned char*>(&flows.block[2]) - 12, header, 12);
    const bool mixed = r_.Below(5) != 0;
    for (int32_t i = 0; i < count; ++i) {
      double v = FinanceValue(2);
      // In four arrays of five the first flow is made non-positive, like an outlay. The rest may
      // start with either sign, so series with no change of sign occur too.
      if (mixed && i == 0 && v > 0) v = -v;
      std::memcpy(&flows.block[2 + i], &v, 8);
    }
    *countOut = count;
  }

  void FlowsArg(const CashFlows& flows, int32_t count) {
    // Read back from the block and not passed in, so the line shows the header the library will
    // see, printed as lower:upper/dimensions.
    int32_t header[3];
    std::memcpy(header, reinterpret_cast<const unsigned char*>(&flows.block[2]) - 12, 12);
    line_ += " [";
    line_ += std::to_string(header[1]) + ":" + std::to_string(header[0]) + "/" +
             std::to_string(header[2]);
    for (int32_t i = 0; i < count; ++i) Hex(flows.block[2 + i], 16);
    line_ += " ]";
  }

  void Finance(int scale) {
    const int n = 150 * scale;
    const int32_t types[] = {0, 1, -1, 2};
    NumrtLibInstance* self = instance_.get();
    for (int i = 0; i < n; ++i) {
      // 68 FutureValue, 76 PresentValue, 74 Payment, 72 PeriodCount
      const int slots[] = {NUMRT_SLOT_FUTURE_VALUE, NUMRT_SLOT_PRESENT_VALUE, NUMRT_SLOT_PAYMENT,
                           NUMRT_SLOT_PERIOD_COUNT};
      for (int slot : slots) {
        double v[4];
        v[0] = FinanceValue(0);
        // The second argument of the period count is an amount, where the other three take a
        // number of periods.
        v[1] = FinanceValue(slot == NUMRT_SLOT_PERIOD_COUNT ? 2 : 1);
        v[2] = FinanceValue(2);
        v[3] = FinanceValue(2);
        const int32_t type = r_.Pick(types);
        // The same unwritten pattern as for the other calls, seen as a Double; it is set again
        // before each call, so an earlier result cannot pass for a new one.
        double out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(slot);
        Doubles(4, v);
        Int(type);
        Slot<NumrtAnnuityFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], type, &out);
        FinanceResult(out);
      }
      for (int slot : {NUMRT_SLOT_INTEREST_PAYMENT, NUMRT_SLOT_PRINCIPAL_PAYMENT}) {
        double v[5];
        v[0] = FinanceValue(0);
        v[2] = FinanceValue(1);
        // Three times in four a period from 1 to 40, drawn without regard to the total, so it can
        // also lie past the last period.
        v[1] = r_.Below(4) ? static_cast<double>(r_.Between(1, 40)) : FinanceValue(1);
        v[3] = FinanceValue(2);
        v[4] = FinanceValue(2);
        const int32_t type = r_.Pick(types);
        double out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(slot);
        Doubles(5, v);
        Int(type);
        Slot<NumrtAnnuityPeriodFn>(slot)(self, &v[0], &v[1], &v[2], &v[3], &v[4], type, &out);
        FinanceResult(out);
      }
      {
        double v[5] = {FinanceValue(1), FinanceValue(2), FinanceValue(2), FinanceValue(2),
                       FinanceValue(3)};
        // A tenth of the amount with the opposite sign: 1000 pairs with -100, which gives the
        // search a sensible case to solve. Unrelated random amounts seldom do.
        if (r_.Below(2)) v[1] = -v[2] / 10.0;  // a payment that can repay the loan
        const int32_t type = r_.Pick(types);
        double out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_RATE_PER_PERIOD);
        Doubles(5, v);
        Int(type);
        // The estimate goes in after the type, although the line prints it before, with the other
        // doubles.
        Slot<NumrtRatePerPeriodFn>(NUMRT_SLOT_RATE_PER_PERIOD)(self, &v[0], &v[1], &v[2], &v[3],
                                                               type, &v[4], &out);
        FinanceResult(out);
      }
      {
        double v[5] = {FinanceValue(2), FinanceValue(2), FinanceValue(1), FinanceValue(1),
                       FinanceValue(3)};
        // Half of the records get non-negative amounts and whole lives and periods from 1 to 30;
        // the others keep the arbitrary values, so senseless input is covered too.
        if (r_.Below(2)) {
          v[0] = static_cast<double>(r_.Between(0, 100000));
          v[1] = static_cast<double>(r_.Between(0, 1000));
          v[2] = static_cast<double>(r_.Between(1, 30));
          v[3] = static_cast<double>(r_.Between(1, 30));
        }
        double out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE);
        Doubles(5, v);
        Slot<NumrtDoubleDecliningBalanceFn>(NUMRT_SLOT_DOUBLE_DECLINING_BALANCE)(
            self, &v[0], &v[1], &v[2], &v[3], &v[4], &out);
        FinanceResult(out);

        out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION);
        // The three depreciation calls share one set of values and take the first five, three and
        // four of them, and each line prints only those its call is given.
        Doubles(3, v);
        Slot<NumrtStraightLineDepreciationFn>(NUMRT_SLOT_STRAIGHT_LINE_DEPRECIATION)(
            self, &v[0], &v[1], &v[2], &out);
        FinanceResult(out);

        out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION);
        Doubles(4, v);
        Slot<NumrtSumOfYearsDepreciationFn>(NUMRT_SLOT_SUM_OF_YEARS_DEPRECIATION)(
            self, &v[0], &v[1], &v[2], &v[3], &out);
        FinanceResult(out);
      }
      {
        CashFlows flows;
        int32_t count = 0;
        FillFlows(flows, &count);
        double rates[2] = {FinanceValue(0), FinanceValue(0)};
        // Divided by 4, so the estimate lies between -0.25 and 1.
        double estimate = FinanceValue(3) / 4.0;

        double out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_NET_PRESENT_VALUE);
        Doubles(1, rates);
        FlowsArg(flows, count);
        Slot<NumrtNetPresentValueFn>(NUMRT_SLOT_NET_PRESENT_VALUE)(self, &rates[0], flows.first(),
                                                                   &out);
        FinanceResult(out);

        out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN);
        // The flows are printed again for each of the three calls, so a call that changed the
        // array would show in the line after it.
        FlowsArg(flows, count);
        Doubles(1, &estimate);
        Slot<NumrtInternalRateOfReturnFn>(NUMRT_SLOT_INTERNAL_RATE_OF_RETURN)(self, flows.first(),
                                                                              &estimate, &out);
        FinanceResult(out);

        out = std::bit_cast<double>(kUnwritten);
        Line("fin");
        Int(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN);
        FlowsArg(flows, count);
        Doubles(2, rates);
        Slot<NumrtModifiedInternalRateOfReturnFn>(NUMRT_SLOT_MODIFIED_INTERNAL_RATE_OF_RETURN)(
            self, flows.first(), &rates[0], &rates[1], &out);
        FinanceResult(out);
      }
    }
  }

  // Random numbers and digits ---------------------------------------------
  void RandomNumbers() {
    const int32_t seeds[] = {0, 1, -1, 42, 327680, INT32_MIN, INT32_MAX, 0x12345678, -559038737};
    NumrtLibInstance* self = instance_.get();
    for (int32_t seed : seeds) {
      Line("rnd");
      Int(seed);
      // Seeding and the eight draws share one instance, so the order matters: each draw continues
      // from the state the one before it left.
      Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(self, seed);
      line_ += " ->";
      for (int i = 0; i < 8; ++i) {
        // The raw bits of the returned Single, so the sequence is compared exactly.
        Word32(static_cast<uint32_t>(Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(self)));
      }
      Errors();
      EndLine();
    }
  }

  void DigitsOfBase() {
    const int32_t bases[] = {2, 8, 10, 16, 0, 1, 3, 36, -1, 17, 256};
    for (int32_t base : bases) {
      Line("digit");
      Int(base);
      line_ += " ->";
      // One character for each of the 128 codes, so a whole base fits on one line. The low three
      // bits of the answer are shown: 0 stays 0 and -1 becomes 7.
      for (uint32_t c = 0; c < 0x80; ++c) {
        // The code 0x41 is passed as 0xABCD0041, so the line also shows whether the upper half of
        // the argument plays any part.
        const int32_t v = Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(
            instance_.get(), c | (c == 0x41 ? 0xABCD0000u : 0u), base);
        line_ += static_cast<char>('0' + (v & 7));
      }
      // Digits and a letter from other scripts and widths, and two codes whose low 16 bits are
      // 0x30 and 0x41. The answers are printed in full here.
      for (uint32_t c : {0x0660u, 0xFF10u, 0xFF21u, 0x10030u, 0x10041u, 0xFFFFu}) {
        Int(Slot<NumrtIsDigitOfBaseFn>(NUMRT_SLOT_IS_DIGIT_OF_BASE)(instance_.get(), c, base));
      }
      Errors();
      EndLine();
    }
  }

  // Both references belong to Run and must outlive this object; the lines and the position in the
  // random stream carry on from one locale to the next.
  Result& result_;
  Random& r_;
  // Declared before the instance, which is built on it. Members are built in this order and
  // destroyed in reverse, so the host is there for the instance's whole life.
  ReferenceHost host_;
  refhost::Instance instance_;
  std::string line_;
  // The live strings and dates that EndLine expects to find once the record's own objects are
  // gone.
  int32_t baseline_ = 0;
  int32_t inputDates_ = 0;
  size_t faultsBefore_ = 0;
  int sinceCollect_ = 0;
};

}  // namespace

Result Run(const Options& options) {
  Result result;
  // 16 MiB for each step of scale, reserved up front to spare repeated copying as the text grows.
  // It is no limit; the string can still grow past it.
  result.lines.reserve(static_cast<size_t>(options.scale) * (16u << 20));
  // Made once, outside the loop, so each locale gets different operands and a change in one block
  // shifts those of the blocks after it.
  Random random(options.seed);
  for (const Locale& locale : Locales()) {
    Sweep sweep(result, random, locale);
    sweep.Everything(options.scale);
  }
  return result;
}

// 64-bit FNV-1a: each byte is mixed in by exclusive-or before the multiplication, which wraps
// modulo 2^64. Reading the text as unsigned char keeps bytes above 0x7F from being sign-extended,
// and an empty text gives the starting value.
uint64_t Hash(std::string_view text) {
  uint64_t h = 0xCBF29CE484222325u;
  for (unsigned char c : text) {
    h ^= c;
    h *= 0x100000001B3u;
  }
  return h;
}

}  // namespace numrt::sweep
