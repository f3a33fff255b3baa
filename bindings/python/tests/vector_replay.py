"""Replays the repository's vector files (tests/vectors/*.txt) through the
Python API: each line's expression is parsed here, in the numrt command's
grammar, and evaluated with Runtime methods and Python values, never with
Runtime.eval; its value and errors are compared with the line's expected
ones, bit for bit."""

from __future__ import annotations

import datetime
import math
import re
import struct
from dataclasses import dataclass, field

import numrt
from numrt import Currency, Single

# ---------------------------------------------------------------------------
# Tokens and syntax
# ---------------------------------------------------------------------------

TOKEN = re.compile(
    r"""\s*(?:
      (?P<date>\#(?:null|\d{4,5}-\d{2}-\d{2}(?:\s+\d{1,2}:\d{2}(?::\d{2})?)?)\#)
    | (?P<radix>&[hHoO][0-9A-Fa-f]+[!@&#]?)
    | (?P<number>(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?[!@&#]?)
    | (?P<text>"(?:[^"\\]|\\.|"")*")
    | (?P<name>[A-Za-z_][A-Za-z_0-9]*)
    | (?P<op><=|>=|<>|[-+*/\\^=<>(),\[\]])
    )""",
    re.X,
)

TYPE_NAMES = {"long": int, "single": Single, "double": float, "currency": Currency,
              "boolean": bool, "text": str, "date": datetime.datetime}


def tokenize(text: str) -> list:
    tokens, pos = [], 0
    while pos < len(text):
        if text[pos:].strip() == "":
            break
        m = TOKEN.match(text, pos)
        if not m:
            raise SyntaxError(f"cannot read {text[pos:]!r}")
        kind = m.lastgroup
        tokens.append((kind, m.group(kind)))
        pos = m.end()
    return tokens


class Unreachable(Exception):
    """A line the Python API cannot express, with the reason."""


@dataclass
class Node:
    kind: str  # literal, array, unary, binary, call, as
    value: object = None
    op: str = ""
    args: list = field(default_factory=list)


def unescape(body: str) -> str:
    out, i = [], 0
    while i < len(body):
        c = body[i]
        if c == '"' and body[i + 1 : i + 2] == '"':
            out.append('"')
            i += 2
        elif c == "\\":
            n = body[i + 1]
            if n == "u":
                out.append(chr(int(body[i + 2 : i + 6], 16)))
                i += 6
                continue
            out.append({"t": "\t", "n": "\n", "r": "\r", "0": "\0"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def number_literal(text: str):
    """A numeric literal, its sign included, to its Python value."""
    suffix = text[-1] if text[-1] in "!@&#" else ""
    digits = text[:-1] if suffix else text
    negative = digits.startswith("-")
    body = digits.lstrip("-")
    if body[:2].lower() in ("&h", "&o"):
        value = int(body[2:], 16 if body[1] in "hH" else 8)
        value = -value if negative else value
        if suffix == "#":
            return struct.unpack("<d", struct.pack("<Q", value % 2**64))[0]
        if suffix == "!":
            return Single.from_bits(value % 2**32)
        if suffix == "@":
            return Currency.from_raw(struct.unpack("<q", struct.pack("<Q", value % 2**64))[0])
        return struct.unpack("<i", struct.pack("<I", value % 2**32))[0]
    if suffix == "!":
        return Single(digits)
    if suffix == "@":
        return Currency(digits)
    if suffix == "#":
        return float(digits)
    if suffix == "&" or re.fullmatch(r"-?\d+", digits) and -(2**31) <= int(digits) < 2**31:
        return int(digits)
    return float(digits)


def date_literal(text: str):
    body = text[1:-1]
    if body == "null":
        return None
    m = re.fullmatch(r"(\d{4,5})-(\d{2})-(\d{2})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?", body)
    y, mo, d, h, mi, s = (int(g) if g else 0 for g in m.groups())
    if not 100 <= y <= 9999:
        raise Unreachable("a datetime outside the years 100 to 9999 raises ValueError before any call")
    try:
        return datetime.datetime(y, mo, d, h, mi, s)
    except ValueError:
        raise Unreachable("a date that is not a valid datetime cannot be written in Python") from None


class Parser:
    # From the lowest precedence: as, comparisons, + -, mod, \, * /, unary -, ^.
    def __init__(self, text: str):
        self.tokens = tokenize(text)
        self.i = 0

    def peek(self, k: int = 0):
        j = self.i + k
        return self.tokens[j] if j < len(self.tokens) else (None, None)

    def take(self):
        t = self.peek()
        self.i += 1
        return t

    def is_op(self, *ops) -> bool:
        kind, value = self.peek()
        return (kind == "op" and value in ops) or (kind == "name" and value.lower() in ops)

    def expect(self, op: str):
        kind, value = self.take()
        if value != op:
            raise SyntaxError(f"expected {op!r}, found {value!r}")

    def parse(self) -> Node:
        node = self.expression()
        if self.peek()[0] is not None:
            raise SyntaxError(f"unexpected {self.peek()[1]!r}")
        return node

    def expression(self) -> Node:
        node = self.comparison()
        while self.is_op("as"):
            self.take()
            node = Node("as", value=TYPE_NAMES[self.take()[1].lower()], args=[node])
        return node

    def binary(self, ops, next_level):
        node = next_level()
        while self.is_op(*ops):
            op = self.take()[1].lower()
            node = Node("binary", op=op, args=[node, next_level()])
        return node

    def comparison(self):
        return self.binary(("=", "<>", "<", "<=", ">", ">="), self.additive)

    def additive(self):
        return self.binary(("+", "-"), self.modulus)

    def modulus(self):
        return self.binary(("mod",), self.int_divide)

    def int_divide(self):
        return self.binary(("\\",), self.multiplicative)

    def multiplicative(self):
        return self.binary(("*", "/"), self.unary)

    def unary(self):
        # A sign is always the negation operator, before a literal too.
        if self.is_op("-"):
            self.take()
            return Node("unary", op="-", args=[self.unary()])
        return self.power()

    def power(self):
        return self.power_of(self.primary())

    def power_of(self, base: Node) -> Node:  # -2^2 is -(2^2)
        if self.is_op("^"):
            self.take()
            return Node("binary", op="^", args=[base, self.unary()])
        return base

    def primary(self) -> Node:
        kind, value = self.take()
        if kind in ("number", "radix"):
            return Node("literal", value=number_literal(value))
        if kind == "text":
            return Node("literal", value=unescape(value[1:-1]))
        if kind == "date":
            return Node("literal", value=date_literal(value))
        if kind == "name" and value.lower() in ("true", "false"):
            return Node("literal", value=value.lower() == "true")
        if kind == "name":
            self.expect("(")
            args = []
            if not self.is_op(")"):
                args.append(self.expression())
                while self.is_op(","):
                    self.take()
                    args.append(self.expression())
            self.expect(")")
            return Node("call", value=value.lower(), args=args)
        if value == "(":
            node = self.expression()
            self.expect(")")
            return node
        if value == "[":
            items = []
            if not self.is_op("]"):
                items.append(self.expression())
                while self.is_op(","):
                    self.take()
                    items.append(self.expression())
            self.expect("]")
            return Node("array", args=items)
        raise SyntaxError(f"unexpected {value!r}")


# ---------------------------------------------------------------------------
# Evaluation through the Python API
# ---------------------------------------------------------------------------

NUMERIC = (int, Single, float, Currency)
ALIASES = {"abs": "absolute", "neg": "negate", "sgn": "sign", "sin": "sine", "cos": "cosine", "tan": "tangent",
           "atan": "arctangent", "atn": "arctangent", "ln": "naturallog", "log": "naturallog",
           "exp": "exponential", "sqrt": "squareroot", "trunc": "truncate", "random": "nextrandom",
           "rnd": "nextrandom", "seed": "seedrandom", "fv": "futurevalue", "pv": "presentvalue",
           "pmt": "payment", "ipmt": "interestpayment", "ppmt": "principalpayment", "nper": "periodcount",
           "rate": "rateperperiod", "npv": "netpresentvalue", "irr": "internalrateofreturn",
           "mirr": "modifiedinternalrateofreturn", "ddb": "doubledecliningbalance",
           "sln": "straightlinedepreciation", "syd": "sumofyearsdepreciation", "str": "text",
           "val": "texttonumber"}
ARITHMETIC = {"+": "add", "-": "subtract", "*": "multiply", "/": "divide", "\\": "int_divide", "mod": "modulo",
              "^": "power"}
COMPARISON = {"=": "equal", "<>": "not_equal", "<": "less_than", "<=": "less_or_equal", ">": "greater_than",
              ">=": "greater_or_equal"}
NAMED_COMPARISON = {"equal": "equal", "notequal": "not_equal", "lessthan": "less_than",
                    "lessorequal": "less_or_equal", "greaterthan": "greater_than", "greaterorequal": "greater_or_equal"}
WANTS_RESULT = {"add", "subtract", "multiply", "divide", "intdivide", "modulo", "power", "convert", "texttonumber",
                "booleantonumber", "datetonumber", "absolute", "negate", "sign", "sine", "cosine", "tangent",
                "arctangent", "naturallog", "exponential", "squareroot", "truncate", "floor", "round"}
UNARY = {"absolute": "abs", "negate": "negate", "floor": "floor", "truncate": "truncate", "sign": "sign",
         "sine": "sin", "cosine": "cos", "tangent": "tan", "arctangent": "atan", "naturallog": "log",
         "exponential": "exp", "squareroot": "sqrt"}
FINANCE = {"futurevalue": "fv", "presentvalue": "pv", "payment": "pmt", "periodcount": "nper",
           "interestpayment": "ipmt", "principalpayment": "ppmt", "rateperperiod": "rate",
           "netpresentvalue": "npv", "internalrateofreturn": "irr", "modifiedinternalrateofreturn": "mirr",
           "doubledecliningbalance": "ddb", "straightlinedepreciation": "sln", "sumofyearsdepreciation": "syd"}

EMPTY = object()  # a call without a value (SeedRandom)


def is_date(v) -> bool:
    return v is None or isinstance(v, datetime.datetime)


class Replay:
    def __init__(self, rt: numrt.Runtime):
        self.rt = rt
        self.methods = set()  # the Runtime methods the replay called

    def call(self, name, *args, **kwargs):
        self.methods.add(name)
        return getattr(self.rt, name)(*args, **kwargs)

    def evaluate(self, node: Node, wanted=None):
        """The node's value; `wanted`, when given, is offered to the operation."""
        if node.kind == "literal":
            return node.value
        if node.kind == "array":
            return [self.to_float(self.evaluate(e)) for e in node.args]
        if node.kind == "as":
            value = self.evaluate(node.args[0], node.value)
            inner = node.args[0]
            offered = inner.kind in ("binary", "unary") and inner.op not in COMPARISON or (
                inner.kind == "call" and ALIASES.get(inner.value, inner.value) in WANTS_RESULT)
            if offered and node.value in NUMERIC:
                return value
            return self.convert_to(value, node.value)
        result = wanted if wanted in NUMERIC else None
        if node.kind == "unary":
            x = self.numeric(self.evaluate(node.args[0]))
            if type(x) is int:
                # The host's negation of a Long: the library computes 0 - x.
                return self.call("subtract", 0, x, result=result)
            return self.call("negate", x, result=result)
        if node.kind == "binary":
            left, right = self.evaluate(node.args[0]), self.evaluate(node.args[1])
            if node.op in COMPARISON:
                return self.call(COMPARISON[node.op], self.numeric(left), self.numeric(right))
            if node.op == "+" and (is_date(left) or is_date(right)):
                return self.call("add_to_date", left, right)
            if node.op == "-" and is_date(left):
                return self.call("subtract_from_date", left, right)
            return self.call(ARITHMETIC[node.op], self.numeric(left), self.numeric(right), result=result)
        return self.named(ALIASES.get(node.value, node.value), [self.evaluate(a) for a in node.args], result)

    def numeric(self, v):
        if isinstance(v, bool):
            return -1 if v else 0
        if not isinstance(v, NUMERIC):
            raise TypeError(f"not a number: {v!r}")
        return v

    def to_float(self, v):
        v = self.numeric(v)
        return v if type(v) is float else self.call("convert", v, float)

    def to_long(self, v):
        v = self.numeric(v)
        return v if type(v) is int else self.call("convert", v, int)

    def convert_to(self, v, kind):
        if type(v) is kind:
            return v
        if kind in NUMERIC:
            if isinstance(v, bool):
                return (-1 if v else 0) if kind is int else self.call("from_bool", v, result=kind)
            if isinstance(v, str):
                return self.call("parse", v, result=kind)
            if is_date(v):
                return self.call("date_to_number", v, result=kind)
            return self.call("convert", v, kind)
        if kind is bool:
            return v != 0 if type(v) is int else self.call("to_bool", v)
        if kind is str:
            if is_date(v):
                return (v or datetime.datetime(1899, 12, 30)).strftime("%Y-%m-%d %H:%M:%S")
            return self.call("to_text", v)
        if kind is datetime.datetime:
            return self.call("number_to_date", self.numeric(v))
        raise TypeError(f"cannot make {v!r} a {kind}")

    def named(self, name, a, result):
        if name in ARITHMETIC.values() or name in ("intdivide",):
            method = {"intdivide": "int_divide"}.get(name, name)
            return self.call(method, self.numeric(a[0]), self.numeric(a[1]), result=result)
        if name in NAMED_COMPARISON:
            return self.call(NAMED_COMPARISON[name], self.numeric(a[0]), self.numeric(a[1]))
        if name == "convert":
            return self.call("convert", self.numeric(a[0]), result or float)
        if name in ("long", "single", "double", "currency", "boolean", "text", "date"):
            limit = {"long": 2.0**31, "single": 3.5e38, "currency": 9.3e14}.get(name)
            if limit is not None and isinstance(a[0], float) and abs(a[0]) > limit:
                raise Unreachable(
                    f"{name}(x) of a number beyond the type's range raises the command's own range check "
                    "before any slot; the package's convert is the slot itself (Convert(x) as Type lines)")
            return self.convert_to(a[0], TYPE_NAMES[name])
        if name == "texttonumber":
            return self.call("parse", a[0], result=result)
        if name == "numbertotext":
            if type(a[0]) is int:
                raise Unreachable("to_text renders an int through its float; the slot gives a Long the empty text")
            padded = len(a) > 1 and self.to_long(a[1]) != 0
            return self.call("to_text", a[0] if isinstance(a[0], bool) else self.numeric(a[0]), padded)
        if name == "booleantonumber":
            return self.call("from_bool", a[0], result=result)
        if name == "datetonumber":
            return self.call("date_to_number", a[0], result=result)
        if name == "numbertodate":
            return self.call("number_to_date", self.numeric(a[0]))
        if name in UNARY:
            return self.call(UNARY[name], self.numeric(a[0]), result=result)
        if name == "round":
            digits = self.to_long(a[1]) if len(a) > 1 else 0
            return self.call("round", self.numeric(a[0]), digits, result=result)
        if name == "nextrandom":
            return self.call("next_random")
        if name == "seedrandomfromclock":
            return float(self.call("seed_random_from_clock"))
        if name == "seedrandom":
            self.call("seed_random", self.to_long(a[0]))
            return EMPTY
        if name in ("rendernumber", "rendercurrency", "renderpercent"):
            method = {"rendernumber": "render_number", "rendercurrency": "render_currency",
                      "renderpercent": "render_percent"}[name]
            flags = [self.to_long(v) for v in a[1:]]
            return self.call(method, self.numeric(a[0]), *flags)
        if name == "numbertoboolean":
            return self.call("to_bool", self.numeric(a[0]))
        if name == "textisnumber":
            return self.call("text_is_number", a[0])
        if name == "addtodate":
            return self.call("add_to_date", *(v if is_date(v) else self.numeric(v) for v in a))
        if name == "subtractfromdate":
            return self.call("subtract_from_date", a[0], a[1] if is_date(a[1]) else self.numeric(a[1]))
        if name in FINANCE:
            method = FINANCE[name]
            if method in ("npv",):
                return self.call(method, self.to_float(a[0]), a[1])
            if method in ("irr", "mirr"):
                return self.call(method, a[0], *(self.to_float(v) for v in a[1:]))
            args = [self.to_float(v) for v in a]
            if method in ("fv", "pv", "pmt", "nper") and len(args) > 4:
                args[4] = self.to_long(a[4])
            if method in ("ipmt", "ppmt", "rate") and len(args) > 5 - (method == "rate"):
                k = 4 if method == "rate" else 5
                args[k] = self.to_long(a[k])
            return self.call(method, *args)
        if name == "isdigitofbase":
            ch = a[0] if isinstance(a[0], str) else self.to_long(a[0])
            return int(self.call("is_digit_of_base", ch[:1] if isinstance(ch, str) else ch, self.to_long(a[1])))
        raise Unreachable(f"the replay knows no operation {name}")


# ---------------------------------------------------------------------------
# Expected values
# ---------------------------------------------------------------------------


def float_of(text: str) -> float:
    return float(text) if text not in ("nan",) else math.nan


def expected_value(text: str):
    """(Python type, comparer) of an expected value."""
    kind, _, rest = text.partition(" ")
    if kind == "Empty":
        return lambda v: v is EMPTY
    if kind == "Long":
        n = int(rest)
        return lambda v: type(v) is int and v == n
    if kind == "Boolean":
        b = rest == "True"
        return lambda v: type(v) is bool and v == b
    if kind == "Text":
        t = unescape(rest[1:-1])
        return lambda v: v == t
    if kind == "Date":
        d = datetime.datetime.strptime(rest, "%Y-%m-%d %H:%M:%S")
        return lambda v: v == d
    if kind == "Currency":
        raw = int(rest[4:]) if rest.startswith("raw ") else Currency(rest).raw
        return lambda v: type(v) is Currency and v.raw == raw
    if kind == "Single":
        if rest == "nan":
            return lambda v: type(v) is Single and math.isnan(float(v))
        bits = int(rest, 16) if rest.startswith("0x") else Single(rest).bits
        return lambda v: type(v) is Single and v.bits == bits
    if kind == "Double":
        if rest == "nan":
            return lambda v: type(v) is float and math.isnan(v)
        bits = int(rest, 16) if rest.startswith("0x") else struct.unpack("<Q", struct.pack("<d", float(rest)))[0]
        return lambda v: type(v) is float and struct.unpack("<Q", struct.pack("<d", v))[0] == bits
    raise ValueError(f"unknown expected value {text!r}")


def split_expected(rhs: str):
    errors = []
    while True:
        m = re.search(r"(?:^|,\s*)error (\d+)$", rhs)
        if not m:
            break
        errors.insert(0, int(m.group(1)))
        rhs = rhs[: m.start()].rstrip()
    return rhs, errors


# ---------------------------------------------------------------------------
# Files
# ---------------------------------------------------------------------------


def apply_directive(rt: numrt.Runtime, line: str):
    word, _, rest = line.partition(" ")
    if word == "@locale":
        if rest.strip() == "default":
            rt.decimal, rt.grouping, rt.currency_symbol, rt.currency_digits = ".", ",", "$", 2
            return
        for key, value in re.findall(r'(\w+)=("(?:[^"\\]|\\.)*"|\S+)', rest):
            value = unescape(value[1:-1]) if value.startswith('"') else value
            # As the host reports them: a longer or empty text is the library's case to test.
            if key == "decimal":
                rt._report_decimal(value)
            elif key == "grouping":
                rt._report_grouping(value)
            elif key == "symbol":
                rt._report_currency_symbol(value)
            elif key == "digits":
                rt.currency_digits = int(value)
            else:
                raise ValueError(f"unknown locale setting {key}")
    elif word == "@fail" and len(rest.split()) == 2 and rest.split()[1] in ("on", "off"):
        name, state = rest.split()
        try:
            rt._host_failure(name, state == "on")
        except ValueError:
            raise Unreachable(f"the package has no host failure switch {name}") from None
    else:
        raise Unreachable(f"the replay does not know the directive {line!r}")


def replay_line(replay: Replay, line: str) -> str:
    """'' when the line holds, else what differs (Unreachable: a line the API cannot express)."""
    expression, _, rhs = line.rpartition(" => ")
    value_text, errors = split_expected(rhs.strip())
    try:
        tree = Parser(expression).parse()
    except (SyntaxError, KeyError, AttributeError) as e:
        raise Unreachable(f"the replay does not read this expression ({e})") from None
    try:
        value = replay.evaluate(tree)
    except numrt.NumrtError as e:
        if errors and e.errors == errors:
            return ""
        return f"raised {e.errors}, expected {rhs}"
    if errors:
        return f"gave {value!r} without the errors {errors}"
    if not value_text or not expected_value(value_text)(value):
        return f"gave {value!r}, expected {rhs}"
    return ""


def replay_file(path, replay: Replay, skipped: list) -> list:
    """The mismatches of a vector file, as (line number, line, what differs);
    the lines the API cannot express go to skipped with their reason."""
    failures = []
    stopped = ""
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line == "#" or line.startswith("# "):
                continue
            if stopped:
                skipped.append((number, line, stopped))
                continue
            try:
                if line.startswith("@"):
                    apply_directive(replay.rt, line)
                    continue
                why = replay_line(replay, line)
            except Unreachable as e:
                if line.startswith("@"):
                    # The lines after a directive the replay cannot apply would
                    # run on the wrong host: they are skipped with it.
                    stopped = str(e)
                skipped.append((number, line, str(e)))
                continue
            if why:
                failures.append((number, line, why))
    return failures
