// numrt.Runtime: one library instance and every operation of its table.
#include "runtime.h"

#include <bit>
#include <cstdlib>
#include <string_view>

namespace numrt::python {

using refhost::DateParts;
using refhost::ReferenceHost;

namespace {

// The recording the next instance is made with: the session takes a plain
// constructor, which finds it here (set only while a Runtime is made).
thread_local std::shared_ptr<record::Sink>* tRecording = nullptr;

// Has the plain constructor's signature, so the session can call it in place of _libConstructor.
// It dereferences tRecording and may therefore run only while Runtime's constructor has that set.
NumrtLibInstance* RecordingConstructor(NumrtHostContext* context, NumrtLibInstance** out) {
  return record::Construct(&_libConstructor, *tRecording, context, out);
}

}  // namespace

// A null record means no recording: the session then gets the library's constructor directly.
Runtime::Runtime(std::shared_ptr<record::Sink> record) {
  // Released host objects are recycled at their last release: a long-running
  // program must not accumulate them.
  host_.keepReleasedObjects = false;
  if (record != nullptr) {
    // Points at the parameter, which lives only until this constructor returns, hence the reset
    // right after the session is made. Being thread_local, it keeps Runtimes made on two threads
    // at once from seeing each other's sink.
    tRecording = &record;
    session_ = std::make_unique<expression::Session>(&RecordingConstructor, host_);
    tRecording = nullptr;
  } else {
    session_ = std::make_unique<expression::Session>(&_libConstructor, host_);
  }
  if (!session_->ok()) {
    session_.reset();
    throw std::runtime_error("numrt: the library could not create an instance");
  }
}

Runtime::~Runtime() { Close(); }

// An empty session_ is the mark of a closed runtime. Closing again does nothing, so close()
// followed by the destructor is fine. Takes no lock itself: the Python close and __exit__ call
// Hold first.
void Runtime::Close() { session_.reset(); }

// Slot calls reach the library through here by way of instance(), which is how a closed runtime
// raises ValueError. Raising sets a Python error, so it needs the interpreter lock.
expression::Session& Runtime::session() {
  if (session_ == nullptr) {
    PyErr_SetString(PyExc_ValueError, "this numrt.Runtime is closed");
    throw py::error_already_set();
  }
  return *session_;
}

NumrtLibInstance* Runtime::instance() { return session().instance(); }

// Tries the lock first, so that an uncontended call never gives up the interpreter lock.
Runtime::CallLock Runtime::Hold() {
  CallLock held(calls_, std::try_to_lock);
  if (held.owns_lock()) return held;
  // Another thread's call holds it: wait without the interpreter lock, which
  // that call may need to finish (its loop takes it back at the end).
  if (PyGILState_Check() != 0) {
    // The interpreter lock is taken back at the end of this block, when the call lock is already
    // held.
    py::gil_scoped_release unlocked;
    held.lock();
  } else {
    // A thread without the interpreter lock has none to release and can simply wait.
    held.lock();
  }
  return held;
}

void Runtime::Check(py::ssize_t index) {
  if (host_.errors.empty()) return;
  std::vector<int32_t> errors;
  // Empties the host's list before raising, so these errors are not reported again by the next
  // call's Check.
  errors.swap(host_.errors);
  RaiseRuntimeErrors(errors, index);
}

// Like the other slot wrappers below, this does not Check: an error stays in host_.errors until
// the caller does, and the returned value means nothing until then.
Number Runtime::Binary(int wideSlot, const Number& l, const Number& r, uint32_t result) {
  const uint32_t tw = NUMRT_TYPEWORD(l.type, r.type, result);
  return {result, SlotCall<PairShape::kBinary>(instance(), wideSlot, tw, l.Word(), r.Word())};
}

bool Runtime::Compare(int slot, const Number& l, const Number& r) {
  // The comparisons do not read the result field; a host names Boolean.
  const uint32_t tw = NUMRT_TYPEWORD(l.type, r.type, kBoolean);
  return Slot<NumrtCompareFn>(slot)(instance(), l.Word(), r.Word(), tw) != 0;
}

Number Runtime::Unary(int wideSlot, const Number& x, uint32_t result) {
  const uint32_t tw = NUMRT_TYPEWORD(x.type, 0, result);
  return {result, SlotCall<PairShape::kUnary>(instance(), wideSlot, tw, x.Word())};
}

Number Runtime::RoundTo(const Number& x, int32_t digits, uint32_t result) {
  // The digits travel as an argument of their own; the type word describes only x and the result.
  const uint32_t tw = NUMRT_TYPEWORD(x.type, 0, result);
  return {result, SlotCall<NUMRT_SLOT_ROUND_WIDE>(instance(), tw, x.Word(), digits)};
}

std::u16string Runtime::NumberToText(const Number& x, bool padded) {
  // The library renders no Long: the host passes its Double.
  const Number n = x.type == kLong ? Convert(x, kDouble) : x;
  // The third field carries the padding flag here, 1 or 0, not a result type.
  const uint32_t tw = NUMRT_TYPEWORD(n.type, 0, padded ? 1 : 0);
  NumrtHostString* out = nullptr;
  Slot<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT)(instance(), n.Word(), tw, &out);
  return ReferenceHost::TakeText(out);
}

std::u16string Runtime::Render(int slot, const Number& x, const int32_t flags[4]) {
  // The renderers do not read the result field.
  const uint32_t tw = NUMRT_TYPEWORD(x.type, 0, 0);
  NumrtHostString* out = nullptr;
  Slot<NumrtRenderFn>(slot)(instance(), x.Word(), flags[0], flags[1], flags[2], flags[3], tw, &out);
  return ReferenceHost::TakeText(out);
}

Number Runtime::TextToNumber(std::u16string_view text, uint32_t result) {
  // Must stay alive through the slot call, which gets only its pointer. Text has no number type,
  // so both operand fields below are 0.
  const LentText t(host_, text);
  const uint32_t tw = NUMRT_TYPEWORD(0, 0, result);
  return {result, SlotCall<NUMRT_SLOT_TEXT_TO_NUMBER_WIDE>(instance(), tw, t.get())};
}

bool Runtime::TextIsNumber(const std::u16string& text) {
  const LentText t(host_, text);
  return Slot<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER)(instance(), t.get()) != 0;
}

bool Runtime::NumberToBoolean(const Number& x) {
  const uint32_t tw = NUMRT_TYPEWORD(x.type, 0, kBoolean);
  return Slot<NumrtNumberToBooleanFn>(NUMRT_SLOT_NUMBER_TO_BOOLEAN)(instance(), x.Word(), tw) != 0;
}

Number Runtime::BooleanToNumber(int32_t word, uint32_t result) {
  if (result == kSingle) {
    // The narrow slot returns the Single's bits directly. The cast through uint32_t keeps the
    // upper half of the 64-bit field zero: the bits of -1.0, 0xBF800000, are not sign-extended.
    return {kSingle, static_cast<uint32_t>(Slot<NumrtBooleanToNumberNarrowFn>(
                         NUMRT_SLOT_BOOLEAN_TO_NUMBER_NARROW)(instance(), word))};
  }
  Number out{result, 0};
  Slot<NumrtBooleanToNumberWideFn>(NUMRT_SLOT_BOOLEAN_TO_NUMBER_WIDE)(
      instance(), word, NUMRT_TYPEWORD(kBoolean, 0, result), &out.bits);
  return out;
}

Number Runtime::DateToNumber(const std::optional<DateParts>& date, uint32_t result) {
  const LentDate d(host_, date);
  const uint32_t tw = NUMRT_TYPEWORD(kDateObject, 0, result);
  return {result, SlotCall<NUMRT_SLOT_DATE_TO_NUMBER_WIDE>(instance(), tw, d.get())};
}

std::optional<DateParts> Runtime::NumberToDate(const Number& x) {
  NumrtHostDate* out = nullptr;
  Slot<NumrtNumberToDateFn>(NUMRT_SLOT_NUMBER_TO_DATE)(
      instance(), x.Word(), NUMRT_TYPEWORD(x.type, 0, kDateObject), &out);
  return ReferenceHost::TakeDate(out);
}

// Seeds explicitly before the first draw, so that the seed is known to the record. After
// SeedRandom(5) and three draws generator_ is {true, 5, 3}, and unpickling seeds with 5 and draws
// three times to reach the same state.
uint32_t Runtime::NextRandom() {
  EnsureSeeded();
  ++generator_.draws;
  return static_cast<uint32_t>(Slot<NumrtNextRandomFn>(NUMRT_SLOT_NEXT_RANDOM)(instance()));
}

uint32_t Runtime::SeedRandomFromClock() {
  const uint32_t tick =
      Slot<NumrtSeedRandomFromClockFn>(NUMRT_SLOT_SEED_RANDOM_FROM_CLOCK)(instance());
  // The tick becomes the seed bit for bit.
  generator_ = {true, static_cast<int32_t>(tick), 0};
  return tick;
}

// A new seed restarts the count of draws at 0, since a replay begins from the seed.
void Runtime::SeedRandom(int32_t seed) {
  Slot<NumrtSeedRandomFn>(NUMRT_SLOT_SEED_RANDOM)(instance(), seed);
  generator_ = {true, seed, 0};
}

void Runtime::EnsureSeeded() {
  if (!generator_.seeded) SeedRandomFromClock();
}

// Brings generator_ up to date after eval, whose draws and seedings go through the session and not
// through the methods above. Lines are applied in order, so draws after a reseeding count from the
// new seed.
void Runtime::NoteTrace(const std::string& trace) {
  // Lines "slot 51 NextRandom() -> ...", "slot 52 SeedRandomFromClock() ->
  // tick N", "slot 53 SeedRandom(Long N)".
  size_t at = 0;
  while (at < trace.size()) {
    size_t end = trace.find('\n', at);
    // A last line without a newline ends at the end of the text; at then passes the size and the
    // loop stops.
    if (end == std::string::npos) end = trace.size();
    const std::string_view line(trace.data() + at, end - at);
    at = end + 1;
    // The number after a marker, or 0 if the marker is absent. atoll stops at the first non-digit,
    // so "Long 42)" gives 42.
    const auto number = [&line](std::string_view after) {
      const size_t p = line.find(after);
      return p == std::string_view::npos
                 ? 0ll
                 : std::atoll(std::string(line.substr(p + after.size())).c_str());
    };
    // rfind from position 0 tests for a prefix; the trailing space keeps a longer slot number from
    // matching.
    if (line.rfind("slot 51 ", 0) == 0) {
      ++generator_.draws;
    } else if (line.rfind("slot 52 ", 0) == 0) {
      // The tick is unsigned and can exceed int32_t: 3000000000 becomes the seed -1294967296, the
      // same 32 bits that SeedRandomFromClock records.
      generator_ = {true, static_cast<int32_t>(static_cast<uint32_t>(number("tick "))), 0};
    } else if (line.rfind("slot 53 ", 0) == 0) {
      generator_ = {true, static_cast<int32_t>(number("Long ")), 0};
    }
  }
}

// Takes the call lock itself and leaves errors of the conversion unraised, for a later Check.
double Runtime::ToDouble(const Number& x) {
  const CallLock held = Hold();
  return std::bit_cast<double>(Convert(x, kDouble).bits);
}

}  // namespace numrt::python
