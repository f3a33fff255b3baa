// The loops of texts: numbers rendered to str, str parsed to numbers, each
// element's text lent to the library as a host text.
#include "loop_support.h"

namespace numrt::python::arrays {

namespace {

// A str's characters as UTF-16 code units (what the host's texts hold),
// into a buffer that keeps its capacity from element to element.
void Utf16Of(PyObject* s, std::u16string& out) {
  const Py_ssize_t n = PyUnicode_GET_LENGTH(s);
  const int kind = PyUnicode_KIND(s);
  const void* data = PyUnicode_DATA(s);
  // CPython's one-byte characters are code points 0 to 255, each equal to its UTF-16 unit, so
  // widening is enough.
  if (kind == PyUnicode_1BYTE_KIND) {
    out.resize(static_cast<size_t>(n));
    const auto* src = static_cast<const Py_UCS1*>(data);
    char16_t* dst = out.data();
    for (Py_ssize_t i = 0; i < n; ++i) dst[i] = src[i];
    return;
  }
  // Two-byte strings hold no code point above 0xFFFF, so their characters are already UTF-16 units
  // and can be copied whole.
  if (kind == PyUnicode_2BYTE_KIND) {
    out.resize(static_cast<size_t>(n));
    std::memcpy(out.data(), data, static_cast<size_t>(n) * 2);
    return;
  }
  const auto* src = static_cast<const Py_UCS4*>(data);
  size_t units = 0;
  // Counts the units first, so that the buffer is sized once and the second pass can write through
  // a bare pointer.
  for (Py_ssize_t i = 0; i < n; ++i) units += src[i] < 0x10000 ? 1 : 2;
  out.resize(units);
  char16_t* dst = out.data();
  for (Py_ssize_t i = 0; i < n; ++i) {
    const Py_UCS4 ch = src[i];
    // A code point from 0x10000 up becomes a surrogate pair: 0x1F600 leaves 0xF600, whose high
    // bits 0x3D give 0xD83D and low ten bits 0x200 give 0xDE00.
    if (ch < 0x10000) {
      *dst++ = static_cast<char16_t>(ch);
    } else {
      *dst++ = static_cast<char16_t>(0xD800 + ((ch - 0x10000) >> 10));
      *dst++ = static_cast<char16_t>(0xDC00 + ((ch - 0x10000) & 0x3FF));
    }
  }
}

// A new str of a host text the slot handed over, which is released.
PyObject* TakeStr(NumrtHostString* s) {
  // The callers leave the text null when the number could not be read, so such an element becomes
  // the empty str rather than a Python error.
  if (s == nullptr) return PyUnicode_New(0, 127);
  const uint16_t* chars = nullptr;
  const int32_t length = s->methods->Length(s);
  s->methods->GetChars(s, &chars, -1);
  // Rendered numbers are ASCII: copied in one pass, checked as they go.
  PyObject* str = PyUnicode_New(length, 127);
  if (str != nullptr) {
    auto* dst = static_cast<Py_UCS1*>(PyUnicode_DATA(str));
    uint16_t seen = 0;
    for (int32_t i = 0; i < length; ++i) {
      // The OR of all units reaches 0x80 exactly when some unit does: 0x35 and 0x20AC give 0x20BD,
      // so the truncated copy is dropped below and the text decoded again.
      seen |= chars[i];
      dst[i] = static_cast<Py_UCS1>(chars[i]);
    }
    if (seen >= 0x80) Py_CLEAR(str);
  }
  // A null str without an exception means the text was not ASCII. If the allocation failed, its
  // exception is set and null is returned after the release.
  if (str == nullptr && !PyErr_Occurred()) {
    // The value -1 fixes little-endian order, so a leading byte order mark is kept as a character;
    // surrogatepass likewise keeps unpaired surrogates.
    int littleEndian = -1;
    str = PyUnicode_DecodeUTF16(reinterpret_cast<const char*>(chars), Py_ssize_t{length} * 2,
                                "surrogatepass", &littleEndian);
  }
  // Comes last because chars points into text that s owns, and is reached on failure too.
  s->methods->Release(s);
  return str;
}

// Takes over the caller's reference to o. The old object, which may be null in a fresh array, is
// released only after the store, because its destructor can run Python code that looks at this
// element.
void StoreObject(char* p, PyObject* o) {
  PyObject* old = Load<PyObject*>(p);
  Store<PyObject*>(p, o);
  Py_XDECREF(old);
}

}  // namespace

void TextUnary(LoopContext& c, char** args, Index n, const Index* steps) {
  const Plan& p = c.plan;
  const Slots s(c.instance);
  refhost::ReferenceHost& host = *c.host;
  switch (p.op) {
    case Op::kNumberToText: {
      const auto f = s.Get<NumrtNumberToTextFn>(NUMRT_SLOT_NUMBER_TO_TEXT);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        NumrtHostString* text = nullptr;
        if (Read(p.in[0], in[0], x, host)) {
          // Retyped before the Long test, so that a truth value is rendered as a Boolean and is
          // not converted to Double with the integers.
          if (p.in[0] == Kind::kBool) x.type = kBoolean;
          if (x.type == kLong) x = s.ToDouble(x);
          f(c.instance, x.Word(), NUMRT_TYPEWORD(x.type, 0, p.result), &text);
        }
        PyObject* str = TakeStr(text);
        // TakeStr has left a Python exception set; false ends the loop with the output element
        // untouched.
        if (str == nullptr) return false;
        StoreObject(out, str);
        return true;
      });
      break;
    }
    case Op::kRender: {
      const auto f = s.Get<NumrtRenderFn>(p.slot);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        Number x;
        NumrtHostString* text = nullptr;
        if (Read(p.in[0], in[0], x, host)) {
          f(c.instance, x.Word(), p.flags[0], p.flags[1], p.flags[2], p.flags[3],
            NUMRT_TYPEWORD(x.type, 0, 0), &text);
        }
        PyObject* str = TakeStr(text);
        if (str == nullptr) return false;
        StoreObject(out, str);
        return true;
      });
      break;
    }
    case Op::kParse:
    case Op::kTextIsNumber: {
      const SlotPair<PairShape::kTextToNumber> parse(c.instance, NUMRT_SLOT_TEXT_TO_NUMBER_WIDE);
      const auto is = s.Get<NumrtTextIsNumberFn>(NUMRT_SLOT_TEXT_IS_NUMBER);
      Run<1>(c, args, n, steps, [&](char** in, char* out) {
        PyObject* o = Load<PyObject*>(in[0]);
        // An empty object element counts as None. It becomes the output's missing value where the
        // layout has one, and otherwise a TypeError, since no number could stand for it.
        if (o == nullptr || o == Py_None) {
          if (HasMissing(p.out)) {
            WriteMissing(p.out, out);
            return true;
          }
          Fault(c, PyExc_TypeError, "None has no value of this result type");
          return false;
        }
        if (!PyUnicode_Check(o)) {
          Fault(c, PyExc_TypeError,
                std::string("this function takes str, not ") + Py_TYPE(o)->tp_name);
          return false;
        }
        Utf16Of(o, c.scratch);
        // The lent text must end before scratch is filled again; as a local of this call it is
        // gone before the next element is read.
        const LentText t(host, c.scratch);
        if (p.op == Op::kTextIsNumber) {
          *out = is(c.instance, t.get()) != 0 ? 1 : 0;
          return true;
        }
        Write(p.out, out, Number{p.result, parse(p.typeWord, t.get())});
        return true;
      });
      break;
    }
    default: break;
  }
}

}  // namespace numrt::python::arrays
