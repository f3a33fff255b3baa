/*
 * Replays recorded library calls, one text line at a time, and compares what the slot does now
 * with what the line says it did. Replay::Check splits the line into tokens, turns the operand
 * tokens into argument words whose memory a CallData owns, reads the recorded results, and then
 * makes the call through Invoke, so a slot line it cannot read is refused before the slot runs.
 * Library instances stay in instances_ from line to line under their recorded numbers, and the
 * random generator's state lives on with them, so lines must come in the order they were recorded.
 * The host's error and fault lists also grow across lines; each call looks at the entries added
 * since its own mark.
 */
#include "expression/replay.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

#include "expression/syntax.h"
#include "expression/value.h"
#include "frame/slot_names.h"
#include "numrt/host_array.h"

namespace numrt::expression {
namespace {

using refhost::DateParts;
using refhost::HostCall;
using refhost::ReferenceHost;

struct Token {
  std::string text;
  size_t at;  // byte offset in the line
};

// Splits on spaces, tabs and carriage returns, so a line with a CRLF ending gives the same tokens.
// Quotes do not group: a token must hold no raw blank, even inside a quoted text.
std::vector<Token> Split(const std::string& line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // Blanks at the end of the line lead here; going on would add an empty last token, and Check
    // expects the last token to be ';'.
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tokens.push_back({line.substr(start, i - start), start});
  }
  return tokens;
}

// Takes exactly the given number of digits in either case, so a token that lost a digit is refused
// rather than read as a smaller value. With 8 digits, "0000001F" gives 31 and "1F" gives nothing.
// Each digit shifts the value by 4 bits, so 16 digits fill the result.
std::optional<uint64_t> Hex(std::string_view s, size_t digits) {
  if (s.size() != digits) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else {
      return std::nullopt;
    }
    v = (v << 4) | static_cast<uint64_t>(d);
  }
  return v;
}

// Reads an optional minus and then digits; a plus sign, a blank or a lone "-" gives nothing.
// Callers check the range they need themselves, mostly that of int32_t.
std::optional<int64_t> Decimal(std::string_view s) {
  if (s.empty() || s.size() > 19) return std::nullopt;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return std::nullopt;
    v = v * 10 + (s[i] - '0');
  }
  return s[0] == '-' ? -v : v;
}

// Pads to 16 upper-case digits, the width Hex asks for in a w: token, so a reported value can be
// held against the recorded line digit by digit.
std::string Hex64Text(uint64_t v) {
  char b[24];
  std::snprintf(b, sizeof b, "%016" PRIX64, v);
  return b;
}
std::string Hex32Text(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%08" PRIX32, v);
  return b;
}

// A text token's value: null, unreadable, or the characters.
struct TextValue {
  // kKept is for results: the location still holds the object that was in it before the call.
  enum Kind { kText, kNull, kUnreadable, kKept } kind = kText;
  std::u16string text;
};
// The bare words are markers and a real text stands in quotes, so null is the null pointer while
// "null" in quotes is four characters. An empty optional means a damaged token. Where keptAllowed
// is false, as for operands, kept falls through to the quote test and is refused.
std::optional<TextValue> ParseText(std::string_view body, bool keptAllowed) {
  TextValue v;
  if (body == "null") {
    v.kind = TextValue::kNull;
  } else if (body == "unreadable") {
    v.kind = TextValue::kUnreadable;
  } else if (keptAllowed && body == "kept") {
    v.kind = TextValue::kKept;
  } else {
    // The length test comes first because a single quote character is both front and back of its
    // token.
    if (body.size() < 2 || body.front() != '"' || body.back() != '"') return std::nullopt;
    // ParseLiteral reports a malformed literal by throwing; turning that into an empty optional
    // lets Check report it with the token's column like other damage.
    try {
      const Value literal = ParseLiteral(std::string(body));
      if (literal.kind != Kind::kText) return std::nullopt;
      v.text = literal.text;
    } catch (const ExpressionError&) {
      return std::nullopt;
    }
  }
  return v;
}

struct DateValue {
  enum Kind { kDate, kNull, kUnreadable, kKept } kind = kDate;
  DateParts parts;
};
// Reads a marker word or six numbers parted by slashes, year to second: 2024/2/29/13/5/0 is
// 13:05:00 on 29 February 2024. The numbers need only fit int32_t; the calendar is not checked
// here, so a month of 13 reaches the host as written.
std::optional<DateValue> ParseDate(std::string_view body, bool keptAllowed) {
  DateValue v;
  if (body == "null") {
    v.kind = DateValue::kNull;
    return v;
  }
  if (body == "unreadable") {
    v.kind = DateValue::kUnreadable;
    return v;
  }
  if (keptAllowed && body == "kept") {
    v.kind = DateValue::kKept;
    return v;
  }
  int32_t* fields[6] = {&v.parts.year, &v.parts.month,  &v.parts.day,
                        &v.parts.hour, &v.parts.minute, &v.parts.second};
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    // The last field runs to the end of the token, so a seventh field leaves a slash inside it and
    // Decimal refuses it. A field too few shows as a slash not found.
    const size_t slash = i < 5 ? body.find('/', at) : body.size();
    if (slash == std::string_view::npos) return std::nullopt;
    const auto n = Decimal(body.substr(at, slash - at));
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    *fields[i] = static_cast<int32_t>(*n);
    at = slash + 1;
  }
  return v;
}

// Writes the form ParseDate reads, without padding, so recorded and replayed dates look alike in a
// difference.
std::string DateToken(const DateParts& p) {
  return std::to_string(p.year) + "/" + std::to_string(p.month) + "/" + std::to_string(p.day) +
         "/" + std::to_string(p.hour) + "/" + std::to_string(p.minute) + "/" +
         std::to_string(p.second);
}

// The names are matched with their case; an unknown one makes the failure point unreadable and the
// line damaged.
std::optional<HostCall> MakeCallKind(std::string_view name) {
  if (name == "allocate") return HostCall::kAllocate;
  if (name == "createString") return HostCall::kCreateString;
  if (name == "createDate") return HostCall::kCreateDate;
  if (name == "createObject") return HostCall::kCreateObject;
  if (name == "getLocaleInfo") return HostCall::kGetLocaleInfo;
  return std::nullopt;
}

struct Damaged {
  size_t at;
  std::string message;
};

// Everything one replayed call lends and receives, released at its end.
struct CallData {
  explicit CallData(ReferenceHost& h) : host(h) {}
  // Each lent object is unguarded before its reference is released, the reverse of LentText and
  // LentDate. Running this from the destructor covers the many early returns in Check.
  ~CallData() {
    for (NumrtHostString* s : texts) {
      host.Unguard(s);
      s->methods->Release(s);
    }
    for (NumrtHostDate* d : dates) {
      host.Unguard(d);
      d->methods->Release(d);
    }
  }
  // A copy would release the same texts and dates a second time, and its argument words would
  // still point into the first object.
  CallData(const CallData&) = delete;
  CallData& operator=(const CallData&) = delete;

  // Stores the 8 bytes and returns their address as an argument word. The address must hold until
  // the call is over, while further operands are added.
  uintptr_t Bytes(uint64_t v) {
    bytes.push_back(v);
    return reinterpret_cast<uintptr_t>(&bytes.back());
  }
  // The reference NewString gives belongs to this CallData. The pointer returned is lent, so the
  // caller must not release it.
  NumrtHostString* LentText(const std::u16string& t) {
    NumrtHostString* s = host.NewString(std::u16string_view(t));
    host.Guard(s);
    texts.push_back(s);
    return s;
  }
  NumrtHostDate* LentDate(const DateParts& p) {
    NumrtHostDate* d = host.NewDate(p);
    host.Guard(d);
    dates.push_back(d);
    return d;
  }

  ReferenceHost& host;
  // Deques, because push_back and emplace_back leave the addresses of earlier elements valid; a
  // vector could move them and leave words in args dangling.
  std::deque<uint64_t> bytes;
  std::deque<refhost::HostArray> arrays;
  std::vector<NumrtHostString*> texts;
  std::vector<NumrtHostDate*> dates;
  // One word for each letter of the slot's shape; the longest shapes Invoke knows, such as
  // LiiiiTX, have seven.
  uintptr_t args[8] = {};
  int count = 0;
  // The result locations.
  uint64_t wide = 0;
  // The slot gets the address of text and may replace what it holds. textBefore remembers the
  // pointer put there first, so comparing the two tells a kept text from a new one, even if their
  // characters are equal. The two date fields work the same way.
  NumrtHostString* text = nullptr;
  NumrtHostString* textBefore = nullptr;
  NumrtHostDate* date = nullptr;
  NumrtHostDate* dateBefore = nullptr;
  NumrtDateOrDouble dateOrDouble{};
};

// Goes through 32 bits first, so the upper half of the word is dropped and the sign comes out
// right: l:FFFFFFFF is held as 0x00000000FFFFFFFF and becomes -1.
int32_t I(uintptr_t w) { return static_cast<int32_t>(static_cast<uint32_t>(w)); }
uint32_t U(uintptr_t w) { return static_cast<uint32_t>(w); }
const double* P(uintptr_t w) { return reinterpret_cast<const double*>(w); }

// Calls the slot with the arguments as its function type takes them.
int32_t Invoke(NumrtLibInstance* n, int slot, const uintptr_t* a) {
  // The shape has one letter for each argument after the instance, and a[i] is the word for letter
  // i. It selects the function type to cast the slot to, since calling through a type with other
  // parameters would be undefined.
  const std::string_view s = kSlotArguments[slot];
// The macro returns from Invoke, so the tests below need no else. It puts a comma before the
// arguments and so needs at least one; the slots that take just the instance are called without
// it.
#define NUMRT_CALL(Fn, ...) return NUMRT_SLOT(n, slot, Fn)(n, __VA_ARGS__)
  // These three take no argument that could tell them apart, so they are picked by number. They
  // must also return before the last word is read further down, where an empty shape would index
  // before the array.
  if (slot == NUMRT_SLOT_DESTROY) return NUMRT_SLOT(n, slot, NumrtDestroyFn)(n);
  if (slot == NUMRT_SLOT_NEXT_RANDOM) return NUMRT_SLOT(n, slot, NumrtNextRandomFn)(n);
  if (slot == NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)
    return static_cast<int32_t>(NUMRT_SLOT(n, slot, NumrtSeedRandomFromClockFn)(n));
  // W at the end is the address the result is stored at; the same shape without it has no result
  // location, and its result comes back as the return value.
  if (s == "LRTW")
    NUMRT_CALL(NumrtBinaryWideFn, a[0], a[1], U(a[2]), reinterpret_cast<void*>(a[3]));
  if (s == "LRT") NUMRT_CALL(NumrtBinaryNarrowFn, a[0], a[1], U(a[2]));
  if (s == "LTW") NUMRT_CALL(NumrtUnaryWideFn, a[0], U(a[1]), reinterpret_cast<void*>(a[2]));
  if (s == "LT") NUMRT_CALL(NumrtUnaryNarrowFn, a[0], U(a[1]));
  if (s == "sTW")
    NUMRT_CALL(NumrtTextToNumberWideFn, reinterpret_cast<NumrtHostString*>(a[0]), U(a[1]),
               reinterpret_cast<void*>(a[2]));
  if (s == "sT")
    NUMRT_CALL(NumrtTextToNumberNarrowFn, reinterpret_cast<NumrtHostString*>(a[0]), U(a[1]));
  if (s == "LTX")
    NUMRT_CALL(NumrtNumberToTextFn, a[0], U(a[1]), reinterpret_cast<NumrtHostString**>(a[2]));
  if (s == "iTW")
    NUMRT_CALL(NumrtBooleanToNumberWideFn, I(a[0]), U(a[1]), reinterpret_cast<void*>(a[2]));
  if (s == "i") NUMRT_CALL(NumrtSeedRandomFn, I(a[0]));  // 27 has the same type
  if (s == "dTW")
    NUMRT_CALL(NumrtDateToNumberWideFn, reinterpret_cast<NumrtHostDate*>(a[0]), U(a[1]),
               reinterpret_cast<void*>(a[2]));
  if (s == "dT")
    NUMRT_CALL(NumrtDateToNumberNarrowFn, reinterpret_cast<NumrtHostDate*>(a[0]), U(a[1]));
  if (s == "LTY")
    NUMRT_CALL(NumrtNumberToDateFn, a[0], U(a[1]), reinterpret_cast<NumrtHostDate**>(a[2]));
  if (s == "LiTW")
    NUMRT_CALL(NumrtRoundWideFn, a[0], I(a[1]), U(a[2]), reinterpret_cast<void*>(a[3]));
  if (s == "LiT") NUMRT_CALL(NumrtRoundNarrowFn, a[0], I(a[1]), U(a[2]));
  if (s == "LiiiiTX")
    NUMRT_CALL(NumrtRenderFn, a[0], I(a[1]), I(a[2]), I(a[3]), I(a[4]), U(a[5]),
               reinterpret_cast<NumrtHostString**>(a[6]));
  if (s == "s") NUMRT_CALL(NumrtTextIsNumberFn, reinterpret_cast<NumrtHostString*>(a[0]));
  if (s == "LRTY")
    NUMRT_CALL(NumrtAddToDateFn, a[0], a[1], U(a[2]), reinterpret_cast<NumrtHostDate**>(a[3]));
  if (s == "dRTZ")
    NUMRT_CALL(NumrtSubtractFromDateFn, reinterpret_cast<NumrtHostDate*>(a[0]), a[1], U(a[2]),
               reinterpret_cast<NumrtDateOrDouble*>(a[3]));
  // The shapes from here on end in W, their last word being the address of a double, except ii,
  // which does not use out.
  double* out = reinterpret_cast<double*>(a[s.size() - 1]);
  if (s == "pppppW")
    NUMRT_CALL(NumrtDoubleDecliningBalanceFn, P(a[0]), P(a[1]), P(a[2]), P(a[3]), P(a[4]), out);
  if (s == "ppppiW") NUMRT_CALL(NumrtAnnuityFn, P(a[0]), P(a[1]), P(a[2]), P(a[3]), I(a[4]), out);
  if (s == "pppppiW")
    NUMRT_CALL(NumrtAnnuityPeriodFn, P(a[0]), P(a[1]), P(a[2]), P(a[3]), P(a[4]), I(a[5]), out);
  if (s == "apW") NUMRT_CALL(NumrtInternalRateOfReturnFn, P(a[0]), P(a[1]), out);
  if (s == "appW") NUMRT_CALL(NumrtModifiedInternalRateOfReturnFn, P(a[0]), P(a[1]), P(a[2]), out);
  if (s == "paW") NUMRT_CALL(NumrtNetPresentValueFn, P(a[0]), P(a[1]), out);
  if (s == "ppppipW")
    NUMRT_CALL(NumrtRatePerPeriodFn, P(a[0]), P(a[1]), P(a[2]), P(a[3]), I(a[4]), P(a[5]), out);
  if (s == "pppW") NUMRT_CALL(NumrtStraightLineDepreciationFn, P(a[0]), P(a[1]), P(a[2]), out);
  if (s == "ppppW")
    NUMRT_CALL(NumrtSumOfYearsDepreciationFn, P(a[0]), P(a[1]), P(a[2]), P(a[3]), out);
  if (s == "ii") NUMRT_CALL(NumrtIsDigitOfBaseFn, U(a[0]), I(a[1]));
#undef NUMRT_CALL
  // A shape without a branch above makes no call and looks like a slot that returned 0, so a new
  // shape in kSlotArguments needs its branch here.
  return 0;
}

std::string SlotName(int slot) {
  return std::to_string(slot) + " " + std::string(SlotOperation(slot)) +
         std::string(SlotFormSuffix(slot));
}

// Keeps the order in which the errors were raised: 5 and then 13 gives "error 5, 13".
std::string ErrorsText(const std::vector<int32_t>& errors) {
  if (errors.empty()) return "no error";
  std::string s = "error";
  for (size_t i = 0; i < errors.size(); ++i) s += (i ? ", " : " ") + std::to_string(errors[i]);
  return s;
}

}  // namespace

Replay::Replay(NumrtConstructorFn constructor, ReferenceHost& host, bool withReferenceHost)
    : constructor_(constructor), host_(host), withReferenceHost_(withReferenceHost) {}

Replay::~Replay() {
  // A recording of a program that never destroyed its instances.
  for (auto& [id, instance] : instances_) NUMRT_SLOT(instance, 0, NumrtDestroyFn)(instance);
}

// Returns false when the line is damaged, with the place and reason in *damage. True means the
// line was read and dealt with, even if the replay differed; *difference is then filled, and it
// stays empty when the results agree or cannot be compared.
bool Replay::Check(const std::string& line, std::string* difference, std::string* damage) {
  difference->clear();
  damage->clear();
  const std::vector<Token> t = Split(line);
  // Tokens carry byte offsets, while the message gives a column in characters; the two part ways
  // once the line holds a multi-byte character.
  auto fail = [&](size_t at, const std::string& message) {
    *damage = "column " + std::to_string(CharacterColumn(line, at)) + ": " + message;
    return false;
  };
  if (t.empty() || t[0].text != "%") return fail(0, "a recorded call starts with '% '");
  // The closing ';' is the last thing on a whole line, so a line cut off in the middle is caught
  // here before its tokens are read as operands.
  if (t.back().text != ";")
    return fail(line.size(), "the line is cut: a recorded call ends in ' ;'");
  // Makes sure t[1] and t[2] exist for the reads below; the arrow itself is checked where it is
  // due.
  if (t.size() < 4) return fail(line.size(), "a recorded call needs an instance, a slot and '=>'");
  const auto id = Decimal(t[1].text);
  if (!id || *id < 0 || *id > UINT32_MAX) return fail(t[1].at, "the instance is not a number");
  const uint32_t instanceId = static_cast<uint32_t>(*id);
  // Index of the next unread token, past '%', the instance and the slot. The lambdas and the
  // operand loop all move it on, so the parts must be read in the order they are written.
  size_t k = 3;
  std::vector<std::pair<HostCall, int64_t>> points;
  // Collects the host calls that were made to fail, counted from 1: x:allocate/2 becomes kAllocate
  // with 2. A token without a slash has no count and is refused.
  auto failurePoints = [&]() -> bool {
    for (; k < t.size() && t[k].text.rfind("x:", 0) == 0; ++k) {
      const std::string body = t[k].text.substr(2);
      const size_t slash = body.find('/');
      const auto kind = MakeCallKind(body.substr(0, slash));
      const auto n = slash == std::string::npos ? std::nullopt : Decimal(body.substr(slash + 1));
      if (!kind || !n || *n < 1) return fail(t[k].at, "cannot read the failure point " + t[k].text);
      points.emplace_back(*kind, *n);
    }
    return true;
  };
  auto arrow = [&]() -> bool {
    if (k >= t.size() || t[k].text != "=>")
      return fail(k < t.size() ? t[k].at : line.size(), "expected '=>'");
    ++k;
    return true;
  };
  // The points are set just before the library is called and cleared right after, so they do not
  // carry over to the next line. With withReferenceHost_ set they are read but not applied.
  auto arm = [&] {
    if (!withReferenceHost_ && !points.empty()) host_.SetFailurePoints(points);
  };
  auto disarm = [&] {
    if (!withReferenceHost_ && !points.empty()) host_.SetFailurePoints({});
  };

  // A creation line such as "% 3 new => ok ;" has six tokens. After the arrow k is 4, so k + 2
  // equals the size just when one result and the ';' are left.
  if (t[2].text == "new") {
    if (!failurePoints() || !arrow()) return false;
    if (k + 2 != t.size() || (t[k].text != "ok" && t[k].text != "null"))
      return fail(k < t.size() ? t[k].at : line.size(), "expected 'ok' or 'null' and ' ;'");
    ++calls;
    // Storing a second instance under the number would lose the first pointer, and the destructor
    // could no longer destroy it.
    if (instances_.count(instanceId) != 0) return fail(t[1].at, "the instance exists already");
    arm();
    NumrtLibInstance* out = nullptr;
    NumrtLibInstance* made = constructor_(host_.context(), &out);
    disarm();
    // A failed creation is not stored, so a later call on this number tries the constructor again.
    if (made != nullptr) instances_[instanceId] = made;
    const bool recorded = t[k].text == "ok";
    if (recorded != (made != nullptr)) {
      ++differ;
      *difference = "instance " + std::to_string(instanceId) + " created: recorded " + t[k].text +
                    ", replayed " + (made != nullptr ? "ok" : "null");
    }
    return true;
  }

  const auto slotNumber = Decimal(t[2].text);
  if (!slotNumber || !IsSlot(static_cast<int>(*slotNumber)))
    return fail(t[2].at, "no slot " + t[2].text + " (0 to 80, or new)");
  const int slot = static_cast<int>(*slotNumber);
  const std::string_view shape = kSlotArguments[slot];
  // Must outlive the call and the comparison, since the argument words point into it.
  CallData data(host_);
  std::string operands;  // as shown in a difference
  // Turned off when an operand or a date result was recorded as unreadable. The call is still
  // made, but its outcome proves nothing.
  bool comparable = true;
  bool dateResultIsNumber = false;
  uint32_t typeWord = 0;
  // Takes one token per letter and turns it into one word. For the shape LTW, the tokens
  // d:3FF0000000000000, tw:HHHHHHHH and o:HHHHHHHHHHHHHHHH give the address of the 8 bytes of 1.0,
  // the type word itself, and the address of data.wide.
  for (const char letter : shape) {
    if (k >= t.size() || t[k].text == "=>")
      return fail(k < t.size() ? t[k].at : line.size(),
                  "too few operands for slot " + SlotName(slot));
    const Token& tok = t[k++];
    // Splits at the first colon, so a text operand may hold further colons.
    const size_t colon = tok.text.find(':');
    const std::string tag = colon == std::string::npos ? tok.text : tok.text.substr(0, colon);
    const std::string body = colon == std::string::npos ? "" : tok.text.substr(colon + 1);
    auto bad = [&] { return fail(tok.at, "cannot read '" + tok.text + "' here"); };
    uintptr_t word = 0;
    const bool operand = letter == 'L' || letter == 'R';
    // A 32-bit value travels in the word itself, while a d: operand is passed as the address of
    // its 8 bytes.
    if (tag == "l" && (operand || letter == 'i')) {
      const auto v = Hex(body, 8);
      if (!v) return bad();
      word = static_cast<uintptr_t>(*v);
    } else if (tag == "d" && (operand || letter == 'p')) {
      // The library reads the 8 bytes: a recorded null pointer is a call
      // that never returned, or a damaged line.
      if (body == "null") {
        return fail(tok.at, "a null pointer where the slot reads 8 bytes");
      } else {
        const auto v = Hex(body, 16);
        if (!v) return bad();
        word = data.Bytes(*v);
      }
    } else if (tag == "D" &&
               (letter == 'd' || (operand && (slot == NUMRT_SLOT_ADD_TO_DATE ||
                                              slot == NUMRT_SLOT_SUBTRACT_FROM_DATE)))) {
      const auto v = ParseDate(body, false);
      if (!v) return bad();
      if (v->kind == DateValue::kUnreadable) comparable = false;
      word = v->kind == DateValue::kDate ? reinterpret_cast<uintptr_t>(data.LentDate(v->parts)) : 0;
    } else if (tag == "t" && letter == 's') {
      const auto v = ParseText(body, false);
      if (!v) return bad();
      // An unreadable text is lent as an empty one, so the slot still gets a string to read; an
      // unreadable date above is passed as null.
      if (v->kind == TextValue::kUnreadable) comparable = false;
      word = v->kind == TextValue::kNull ? 0 : reinterpret_cast<uintptr_t>(data.LentText(v->text));
    } else if (tag == "a" && letter == 'a') {
      if (body == "null") return fail(tok.at, "a null pointer where the slot reads an array");
      std::vector<int64_t> header;
      std::vector<double> values;
      size_t at = 0;
      // The first three fields are the header and the rest are elements as raw bits:
      // a:1/0/1/3FF0000000000000/4000000000000000 has bounds 0 to 1 and the elements 1.0 and 2.0.
      // The last field moves at past the end and stops the loop; a trailing slash gives one more,
      // empty field, which is refused.
      for (int field = 0; at <= body.size(); ++field) {
        size_t slash = body.find('/', at);
        if (slash == std::string::npos) slash = body.size();
        const std::string part = body.substr(at, slash - at);
        if (field < 3) {
          const auto n = Decimal(part);
          if (!n || *n < INT32_MIN || *n > INT32_MAX) return bad();
          header.push_back(*n);
        } else {
          const auto v = Hex(part, 16);
          if (!v) return bad();
          double d;
          // Copies the bits as they are, so a NaN payload or a negative zero is not lost to a
          // conversion.
          std::memcpy(&d, &*v, sizeof d);
          values.push_back(d);
        }
        at = slash + 1;
      }
      if (header.size() != 3) return bad();
      // The header is then overwritten with the recorded one, so an unusual header reaches the
      // library as it was.
      refhost::HostArray& array = data.arrays.emplace_back(values);
      array.SetHeader(static_cast<int32_t>(header[0]), static_cast<int32_t>(header[1]),
                      static_cast<int32_t>(header[2]));
      // An array whose header reads as more elements than were written
      // (the recorder writes every element the library reads) is damaged.
      const int64_t count = header[2] - header[1] + 1;
      // The count is taken in 64 bits, as the bounds may span the whole int32_t range. Bounds 0 to
      // -1 give 0 and must come with no elements. A negative count, or a first field other than 1,
      // is passed on without this test.
      if (header[0] == 1 && count >= 0 && count != static_cast<int64_t>(values.size()))
        return fail(tok.at, "the array's bounds and its elements disagree");
      word = reinterpret_cast<uintptr_t>(array.data());
    } else if (tag == "tw" && letter == 'T') {
      const auto v = Hex(body, 8);
      if (!v) return bad();
      typeWord = static_cast<uint32_t>(*v);
      word = typeWord;
    } else if (tag == "o" && (letter == 'W' || letter == 'Z')) {
      const auto v = Hex(body, 16);
      if (!v) return bad();
      if (letter == 'W') {
        // The location starts with the bits it held in the recording. Bytes the slot leaves alone
        // then match the recorded w: value instead of showing as a difference.
        data.wide = *v;
        word = reinterpret_cast<uintptr_t>(&data.wide);
      } else {
        data.dateOrDouble.bits = *v;
        dateResultIsNumber = true;
        word = reinterpret_cast<uintptr_t>(&data.dateOrDouble);
      }
    } else if (tag == "ot" && letter == 'X' && (body == "null" || body == "text")) {
      // The characters do not matter here; the pointer is what later shows whether the slot kept
      // this text.
      if (body == "text") data.textBefore = data.LentText(u"(the caller's text)");
      data.text = data.textBefore;
      word = reinterpret_cast<uintptr_t>(&data.text);
    } else if (tag == "od" && (letter == 'Y' || letter == 'Z') &&
               (body == "null" || body == "date")) {
      if (body == "date") {
        // NumberToDate leaves the location's date alone; the date slots
        // release it, as their caller hands it over.
        data.dateBefore = slot == NUMRT_SLOT_NUMBER_TO_DATE ? data.LentDate({1999, 9, 9, 9, 9, 9})
                                                            : host_.NewDate({1999, 9, 9, 9, 9, 9});
      }
      if (letter == 'Y') {
        data.date = data.dateBefore;
        word = reinterpret_cast<uintptr_t>(&data.date);
      } else {
        data.dateOrDouble.date = data.dateBefore;
        word = reinterpret_cast<uintptr_t>(&data.dateOrDouble);
      }
    } else {
      return bad();
    }
    data.args[data.count++] = word;
    // Result locations are left out of the operands shown in a difference.
    if (letter != 'W' && letter != 'X' && letter != 'Y' && letter != 'Z')
      operands += " " + tok.text;
  }
  if (!failurePoints()) return false;
  std::optional<int64_t> seed;
  // A seed is accepted for the next-random slot alone, and stands after the failure points and
  // before the arrow.
  if (k < t.size() && t[k].text.rfind("s:", 0) == 0) {
    seed = Decimal(t[k].text.substr(2));
    if (slot != NUMRT_SLOT_NEXT_RANDOM || !seed || *seed < INT32_MIN || *seed > INT32_MAX)
      return fail(t[k].at, "cannot read the seed " + t[k].text);
    ++k;
  }
  if (!arrow()) return false;

  // The recorded results, in their order.
  std::optional<uint32_t> returned;
  std::optional<uint64_t> wideAfter;
  std::optional<TextValue> textAfter;
  std::optional<DateValue> dateAfter;
  std::vector<int32_t> errors;
  std::string resultToken;  // the recorded text or date result, as written
  if (SlotReturnsResult(slot)) {
    if (k >= t.size() || t[k].text.rfind("r:", 0) != 0 || !Hex(t[k].text.substr(2), 8))
      return fail(k < t.size() ? t[k].at : line.size(),
                  "expected what the slot returned, r:HHHHHHHH");
    returned = static_cast<uint32_t>(*Hex(t[k].text.substr(2), 8));
    ++k;
  }
  // The last letter says which result follows. A blank stands for an empty shape and matches none
  // of the branches.
  const char last = shape.empty() ? ' ' : shape.back();
  if (last == 'W' || (last == 'Z' && dateResultIsNumber)) {
    if (k >= t.size() || t[k].text.rfind("w:", 0) != 0 || !Hex(t[k].text.substr(2), 16))
      return fail(k < t.size() ? t[k].at : line.size(), "expected the result w:HHHHHHHHHHHHHHHH");
    wideAfter = *Hex(t[k].text.substr(2), 16);
    ++k;
  } else if (last == 'X') {
    if (k < t.size() && t[k].text.rfind("T:", 0) == 0)
      textAfter = ParseText(t[k].text.substr(2), true);
    if (!textAfter)
      return fail(k < t.size() ? t[k].at : line.size(), "expected the text result T:");
    resultToken = t[k++].text;
  } else if (last == 'Y' || last == 'Z') {
    // The kept marker is read for NumberToDate alone, the slot that leaves the caller's date in
    // place.
    if (k < t.size() && t[k].text.rfind("D:", 0) == 0)
      dateAfter = ParseDate(t[k].text.substr(2), slot == NUMRT_SLOT_NUMBER_TO_DATE);
    if (!dateAfter)
      return fail(k < t.size() ? t[k].at : line.size(), "expected the date result D:");
    resultToken = t[k++].text;
  }
  // Without an e: token the call must raise no error. e:5,13 expects 5 and then 13; a bare e: is
  // refused because its one number is empty.
  if (k < t.size() && t[k].text.rfind("e:", 0) == 0) {
    const std::string body = t[k].text.substr(2);
    size_t at = 0;
    while (at <= body.size()) {
      size_t comma = body.find(',', at);
      if (comma == std::string::npos) comma = body.size();
      const auto n = Decimal(body.substr(at, comma - at));
      if (!n || *n < INT32_MIN || *n > INT32_MAX)
        return fail(t[k].at, "cannot read the errors " + t[k].text);
      errors.push_back(static_cast<int32_t>(*n));
      at = comma + 1;
    }
    ++k;
  }
  // Nothing above consumes the closing ';', so t[k] exists here, and it must be that last token.
  if (k + 1 != t.size()) return fail(t[k].at, "unexpected '" + t[k].text + "'");

  // The call, on the recorded instance (made now if the recording did not
  // show its creation).
  ++calls;
  auto found = instances_.find(instanceId);
  if (found == instances_.end()) {
    NumrtLibInstance* out = nullptr;
    NumrtLibInstance* made = constructor_(host_.context(), &out);
    if (made == nullptr) {
      ++differ;
      *difference = "instance " + std::to_string(instanceId) + ": _libConstructor gave none";
      // The line itself was readable, so this counts as a difference and not as damage.
      return true;
    }
    found = instances_.emplace(instanceId, made).first;
  }
  NumrtLibInstance* instance = found->second;
  // Marks where this call's entries will begin. They are taken after an instance was made on
  // demand, so errors from that construction are not charged to the recorded call.
  const size_t errorMark = host_.errors.size();
  const size_t faultMark = host_.faults.size();
  uint32_t got = 0;
  arm();
  // Puts the generator in the recorded state first, so the draw can be compared whatever was drawn
  // before.
  if (seed) {
    NUMRT_SLOT(instance, NUMRT_SLOT_SEED_RANDOM, NumrtSeedRandomFn)
    (instance, static_cast<int32_t>(*seed));
  }
  if (slot == NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK) {
    // The clock is this machine's: the recorded tick seeds the generator,
    // so that the draws after it replay the recorded ones.
    got = returned.value_or(0);
    // got is the recorded value here, so the comparison of return values cannot differ for this
    // slot.
    NUMRT_SLOT(instance, NUMRT_SLOT_SEED_RANDOM, NumrtSeedRandomFn)
    (instance, static_cast<int32_t>(got));
  } else {
    got = static_cast<uint32_t>(Invoke(instance, slot, data.args));
  }
  disarm();
  // The instance is gone; left in the map, it would be destroyed again by ~Replay. Its number may
  // then be used by a new creation line.
  if (slot == NUMRT_SLOT_DESTROY) instances_.erase(found);
  std::vector<std::string> differences;
  if (returned && *returned != got)
    differences.push_back("recorded r:" + Hex32Text(*returned) + ", replayed r:" + Hex32Text(got));
  if (wideAfter) {
    const uint64_t bits = last == 'W' ? data.wide : data.dateOrDouble.bits;
    if (bits != *wideAfter)
      differences.push_back("recorded w:" + Hex64Text(*wideAfter) +
                            ", replayed w:" + Hex64Text(bits));
  }
  if (textAfter) {
    std::string replayed;
    bool same;
    if (data.text == nullptr) {
      replayed = "null";
      same = textAfter->kind == TextValue::kNull;
    } else if (data.text == data.textBefore) {
      replayed = "kept";
      same = textAfter->kind == TextValue::kKept;
    } else {
      // A pointer other than textBefore is a new text that now belongs to the caller. Its
      // characters are copied out before the reference is released, since the report still needs
      // them. A kept text is not released here, as CallData does that.
      const std::u16string chars = ReferenceHost::Text(data.text);
      replayed = Describe(Value::Text(chars));
      same = textAfter->kind == TextValue::kText && textAfter->text == chars;
      data.text->methods->Release(data.text);
    }
    if (!same) {
      const std::string recorded = textAfter->kind == TextValue::kText
                                       ? Describe(Value::Text(textAfter->text))
                                       : resultToken.substr(2);
      differences.push_back("recorded " + recorded + ", replayed " + replayed);
    }
  }
  if (dateAfter) {
    NumrtHostDate* d = last == 'Y' ? data.date : data.dateOrDouble.date;
    std::string replayed;
    bool same;
    if (d == nullptr) {
      replayed = "D:null";
      same = dateAfter->kind == DateValue::kNull;
    } else if (d == data.dateBefore && slot == NUMRT_SLOT_NUMBER_TO_DATE) {
      replayed = "D:kept";
      same = dateAfter->kind == DateValue::kKept;
    } else {
      // The parts are read before the release, for the same reason as the text above.
      const DateParts p = ReferenceHost::Parts(d);
      replayed = "D:" + DateToken(p);
      same = dateAfter->kind == DateValue::kDate && dateAfter->parts == p;
      d->methods->Release(d);
    }
    if (dateAfter->kind == DateValue::kUnreadable) comparable = false;
    if (!same && comparable) {
      differences.push_back("recorded " + resultToken + ", replayed " + replayed);
    }
  }
  // The vectors are compared whole, so the number of errors and their order must match as well as
  // their values.
  const std::vector<int32_t> raised(host_.errors.begin() + static_cast<std::ptrdiff_t>(errorMark),
                                    host_.errors.end());
  if (raised != errors)
    differences.push_back("recorded " + ErrorsText(errors) + ", replayed " + ErrorsText(raised));
  // A host fault during the call makes a difference even when every result agrees.
  for (size_t i = faultMark; i < host_.faults.size(); ++i)
    differences.push_back("host fault: " + host_.faults[i]);
  // The differences found so far are dropped and the line is counted apart. The call was made all
  // the same, so the instance's state has moved on for the lines after it.
  if (!comparable) {
    ++notComparable;
    return true;
  }
  if (differences.empty()) return true;
  ++differ;
  std::string& d = *difference;
  // One heading line with the instance, slot and operands, then one indented line for each
  // difference; operands already begins with a blank.
  d = "instance " + std::to_string(instanceId) + ", slot " + SlotName(slot) + operands;
  for (const std::string& s : differences) d += "\n    " + s;
  return true;
}

}  // namespace numrt::expression
