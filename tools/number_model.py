#!/usr/bin/env python3
"""An exact model of the program's number text: reading a token and writing a value.

Every quantity is an exact rational (fractions.Fraction); each place where the
program's x87 arithmetic rounds is one explicit call of round_extended (64-bit
significand, ties to even, the extended exponent range with gradual underflow) or
round_double (the store to a double). The powers of ten are computed exactly here
and rounded by the same function; nothing is taken from the C++ sources. So the
reference vectors in tests/data can be recomputed and audited by anyone with a
Python interpreter, and a difference between the C++ and this model shows up as a
failing row.

Run from the repository root:
    python3 tools/number_model.py check [tests/data]   every row of read.tsv and write.tsv
    python3 tools/number_model.py read TOKEN           what the reader makes of TOKEN
    python3 tools/number_model.py write VALUE W D      the text of VALUE (SEEE:MMMMMMMMMMMMMMMM,
                                                       or an entry read and stored to double as
                                                       the program does) in width W with D
                                                       decimals
"""

import sys
from fractions import Fraction
from pathlib import Path

# ---- Number formats -----------------------------------------------------------


class Format:
    """A binary floating-point format: significand bits (integer bit included) and
    the smallest normal binary exponent; the largest finite values lie below
    2^(max_exponent + 1)."""

    def __init__(self, name, precision, min_exponent, max_exponent):
        self.name = name
        self.precision = precision
        self.min_exponent = min_exponent
        self.max_exponent = max_exponent
        self.limit = Fraction(2) ** (max_exponent + 1)


EXTENDED = Format("extended", 64, -16382, 16383)
DOUBLE = Format("double", 53, -1022, 1023)


class Overflow(Exception):
    """A rounded result at or beyond the format's limit: the program traps there."""


def floor_log2(q):
    """e with 2^e <= q < 2^(e + 1), for a positive rational q."""
    n, d = q.numerator, q.denominator
    e = n.bit_length() - d.bit_length()
    if (n << -e if e < 0 else n) < (d << e if e > 0 else d):
        e -= 1
    return e


def round_to(fmt, q):
    """The value of `fmt` nearest to q >= 0, ties to the even significand. Below the
    smallest normal number the quantum stays that of the smallest exponent (gradual
    underflow); a result that rounds to 2^(max_exponent + 1) or more overflows."""
    if q == 0:
        return Fraction(0)
    quantum_exponent = max(floor_log2(q), fmt.min_exponent) - (fmt.precision - 1)
    scaled = q / Fraction(2) ** quantum_exponent
    whole, rest = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * rest
    if twice > scaled.denominator or (twice == scaled.denominator and whole & 1):
        whole += 1
    result = whole * Fraction(2) ** quantum_exponent
    if result >= fmt.limit:
        raise Overflow(fmt.name)
    return result


def round_extended(q):
    return round_to(EXTENDED, q)


def round_double(q):
    return round_to(DOUBLE, q)


def round_half_even_to_integer(q):
    whole, rest = divmod(q.numerator, q.denominator)
    twice = 2 * rest
    if twice > q.denominator or (twice == q.denominator and whole & 1):
        whole += 1
    return whole


# Values travel as (negative, magnitude) with magnitude a Fraction, INFINITY or NAN,
# so that -0 keeps its sign.
INFINITY = "inf"
NAN = "nan"


def parse_extended(text):
    """'SEEE:MMMMMMMMMMMMMMMM' to (negative, magnitude)."""
    head, significand = text.split(":")
    sign_exponent = int(head, 16)
    significand = int(significand, 16)
    negative = bool(sign_exponent & 0x8000)
    field = sign_exponent & 0x7FFF
    if field == 0x7FFF:
        return negative, NAN if significand & ((1 << 63) - 1) else INFINITY
    if field != 0 and not significand >> 63:
        raise ValueError(f"unnormal encoding {text}")
    if field == 0 and significand >> 63:
        raise ValueError(f"pseudo-denormal encoding {text}")
    exponent = max(field, 1) - 16383 - 63
    return negative, significand * Fraction(2) ** exponent


def encode(fmt, magnitude):
    """(biased exponent field, stored significand) of a value of `fmt`. The extended
    significand keeps its integer bit; the double's drops it."""
    if magnitude == INFINITY:
        return fmt.max_exponent - fmt.min_exponent + 2, 1 << 63 if fmt is EXTENDED else 0
    if magnitude == 0:
        return 0, 0
    exponent = max(floor_log2(magnitude), fmt.min_exponent)
    significand = magnitude / Fraction(2) ** (exponent - (fmt.precision - 1))
    assert significand.denominator == 1, "not a value of the format"
    significand = significand.numerator
    bias = -fmt.min_exponent + 1
    field = exponent + bias if significand >> (fmt.precision - 1) else 0
    if fmt is DOUBLE:
        significand &= (1 << 52) - 1
    return field, significand


def extended_text(negative, magnitude):
    field, significand = encode(EXTENDED, magnitude)
    return f"{field | (0x8000 if negative else 0):04X}:{significand:016X}"


def double_text(negative, magnitude):
    field, fraction = encode(DOUBLE, magnitude)
    return f"{(int(negative) << 63) | (field << 52) | fraction:016X}"


def exponent_field(magnitude):
    """The biased exponent of a finite extended value, 0 for zero and subnormals."""
    return encode(EXTENDED, magnitude)[0]


# ---- Powers of ten ------------------------------------------------------------

SCALE_LIMIT = 5120  # from here on 10^n counts as infinite (and 10^-n as zero)


def power_table(exponents):
    return [round_extended(Fraction(10) ** k) for k in exponents]


FINE = power_table(range(0, 32))  # 10^k, k < 32
MID = power_table(range(32, 512, 32))  # 10^(32 j), j = 1..15
COARSE = power_table(range(512, SCALE_LIMIT, 512))  # 10^(512 m), m = 1..9


def scale_by_power_of_ten(x, n):
    """x * 10^n for x >= 0: one factor from each table, each product (or quotient
    for n < 0) rounded once. A product beyond the extended range overflows."""
    if x == 0 or n == 0:
        return x
    if n >= SCALE_LIMIT:
        return INFINITY
    if n <= -SCALE_LIMIT:
        return Fraction(0)
    k = abs(n)
    factors = [FINE[k % 32]]
    if (k // 32) % 16:
        factors.append(MID[(k // 32) % 16 - 1])
    if k // 512:
        factors.append(COARSE[k // 512 - 1])
    for factor in factors:
        x = round_extended(x * factor if n > 0 else x / factor)
    return x


# ---- Reading -------------------------------------------------------------------

TOKEN_MAX = 64
EXPONENT_SATURATION = 10**9
UINT64_MAX = 2**64 - 1


def read_token(token):
    """(error position, negative, magnitude) for a token of bytes. The position is 0
    for a number, else the 1-based index of the first character that breaks the
    grammar (one past the end when the token ends early); the magnitude is then the
    mantissa gathered so far, unscaled. Raises Overflow when the scaling does."""
    assert len(token) <= TOKEN_MAX
    at = 0
    end = len(token)

    def take(characters):
        nonlocal at
        if at < end and token[at : at + 1] in characters:
            at += 1
            return True
        return False

    # The mantissa: exact while it fits 64 bits unsigned, then each step x * 10 and
    # x + digit rounded to extended.
    mantissa = 0
    rounding = False

    def take_digits():
        nonlocal at, mantissa, rounding
        count = 0
        while at < end and token[at : at + 1].isdigit():
            digit = token[at] - ord("0")
            if not rounding and mantissa * 10 + digit > UINT64_MAX:
                rounding = True
                mantissa = Fraction(mantissa)
            if rounding:
                mantissa = round_extended(round_extended(mantissa * 10) + digit)
            else:
                mantissa = mantissa * 10 + digit
            at += 1
            count += 1
        return count

    def failed():
        return at + 1, False, Fraction(mantissa)

    negative = take([b"-"])
    if not negative:
        take([b"+"])
    if at == end:
        return failed()
    take_digits()
    fraction_digits = take_digits() if take([b"."]) else 0
    exponent = 0
    if at < end:
        if not take([b"E", b"e"]):
            return failed()
        exponent_negative = take([b"-"])
        if not exponent_negative:
            take([b"+"])
        if at == end:
            return failed()
        while at < end:
            if not token[at : at + 1].isdigit():
                return failed()
            exponent = min(exponent * 10 + token[at] - ord("0"), EXPONENT_SATURATION)
            at += 1
        if exponent_negative:
            exponent = -exponent
    return 0, negative, scale_by_power_of_ten(Fraction(mantissa), exponent - fraction_digits)


def read_row(token):
    """The three columns after the token in read.tsv."""
    try:
        position, negative, magnitude = read_token(token)
    except Overflow:
        return ["-", "overflow", "-"]
    try:
        stored = magnitude if magnitude == INFINITY else round_double(magnitude)
        stored_text = double_text(negative, stored)
    except Overflow:
        stored_text = "overflow"
    return [str(position), extended_text(negative, magnitude), stored_text]


# ---- Writing -------------------------------------------------------------------

TEXT_MAX = 255
DECIMALS_MAX = 216
FIXED_EXPONENT_MAX = 35
EXPONENT_DIGITS_MIN = 2
EXPONENT_DIGITS_MAX = 18
EXPONENT_FORM_OVERHEAD = 8  # sign, point, "E", exponent sign, four exponent digits


def decimal_scale(x):
    """(y, e) with x = y * 10^e up to the scaling's roundings and y in [1, 16), or
    (0, 0): the estimate floor(binary exponent * 19728 / 65536) is scaled away until
    it comes out 0."""
    total = 0
    while x != 0:
        estimate = ((exponent_field(x) - 16383) * 19728) >> 16
        if estimate == 0:
            break
        total += estimate
        x = scale_by_power_of_ten(x, -estimate)
    return x, total


def form_digits(y, count):
    """A lead '0' or '1' and `count` digits: y * 10^17 rounded to extended, then to
    an integer (ties to even), as 19 digits; zeros beyond 18 digits, or a half-up
    rounding to `count` digits when fewer."""
    t = round_half_even_to_integer(round_extended(y * 10**17))
    digits = list(f"{t:019d}")
    assert len(digits) == 19
    if count >= 18:
        digits += ["0"] * (count - 18)
    else:
        round_up = digits[count + 1] >= "5"
        digits = digits[: count + 1]
        at = count
        while round_up:
            if digits[at] == "9":
                digits[at] = "0"
                at -= 1
            else:
                digits[at] = chr(ord(digits[at]) + 1)
                round_up = False
    return "".join(digits)


def right_aligned(text, width):
    return " " * max(width - len(text), 0) + text


def exponent_text(negative, y, exponent, width):
    count = min(max(width - EXPONENT_FORM_OVERHEAD, EXPONENT_DIGITS_MIN), EXPONENT_DIGITS_MAX)
    digits = form_digits(y, count)
    if digits[0] == "1":
        exponent += 1
    else:
        digits = digits[1:]
    # A lead "1" takes the first place, and the last digit rounded to falls off.
    shown = digits[:count]
    text = ("-" if negative else " ") + shown[0] + "." + shown[1:] + "E"
    text += ("-" if exponent < 0 else "+") + f"{abs(exponent) % 10000:04d}"
    return right_aligned(text, width)


def fixed_text(negative, y, exponent, width, decimals):
    integer_digits = exponent + 1
    digits = form_digits(y, integer_digits + decimals)
    if digits[0] == "1":
        integer_digits += 1
    else:
        digits = digits[1:]
    text = ("-" if negative else "") + digits[:integer_digits]
    if decimals > 0:
        text += "." + digits[integer_digits : integer_digits + decimals]
    return right_aligned(text, width)


def write_value(negative, magnitude, width, decimals):
    width = min(width, TEXT_MAX)
    if magnitude == NAN:
        return right_aligned("Nan", width)
    if magnitude == INFINITY:
        return right_aligned("-Inf" if negative else "+Inf", width)
    if decimals < 0:
        return exponent_text(negative, *decimal_scale(magnitude), width)
    decimals = min(decimals, DECIMALS_MAX)
    if magnitude < 10:
        return fixed_text(negative, magnitude, 0, width, decimals)
    y, exponent = decimal_scale(magnitude)
    if exponent > FIXED_EXPONENT_MAX:
        return exponent_text(negative, y, exponent, width)
    return fixed_text(negative, y, exponent, width, decimals)


# ---- The reference vectors -------------------------------------------------------


def rows(path):
    """(line number, fields) of every line that is not a comment; bytes, since a
    token may hold any byte. A comment starts with "# ": the token "#" alone is a
    row of its own ("#" and a tab)."""
    for number, line in enumerate(path.read_bytes().split(b"\n"), 1):
        if line and not line.startswith(b"# "):
            yield number, line.split(b"\t")


def check_read(path):
    problems, count = [], 0
    for number, fields in rows(path):
        count += 1
        if len(fields) != 4:
            problems.append(f"{path}:{number}: {len(fields)} fields, not 4")
            continue
        expected = read_row(fields[0])
        seen = [field.decode("ascii", "replace") for field in fields[1:]]
        if seen != expected:
            problems.append(f"{path}:{number}: token {fields[0]!r}: table {seen}, model {expected}")
    return problems, count


def check_write(path):
    problems, count = [], 0
    for number, fields in rows(path):
        count += 1
        if len(fields) < 4:
            problems.append(f"{path}:{number}: {len(fields)} fields, not 4")
            continue
        value, width, decimals = (field.decode("ascii") for field in fields[:3])
        seen = b"\t".join(fields[3:]).decode("ascii", "replace")
        try:
            expected = write_value(*parse_extended(value), int(width), int(decimals))
        except (ValueError, Overflow) as error:
            expected = f"<{error}>"
        if seen != expected:
            problems.append(
                f"{path}:{number}: {value} {width} {decimals}: table {seen!r}, model {expected!r}"
            )
    return problems, count


def check(directory):
    directory = Path(directory)
    failed = False
    for name, checker in (("read.tsv", check_read), ("write.tsv", check_write)):
        problems, count = checker(directory / name)
        for problem in problems[:20]:
            print(problem)
        if len(problems) > 20:
            print(f"... and {len(problems) - 20} more")
        print(f"{name}: {count - len(problems)} of {count} rows agree with the model")
        failed = failed or bool(problems) or count == 0
    return 1 if failed else 0


def value_argument(text):
    """An extended value in its hexadecimal form, or an entry as the program reads
    and stores it: the model's reading, then the store to double."""
    if ":" in text:
        return parse_extended(text)
    position, negative, magnitude = read_token(text.encode("latin-1"))
    if position != 0:
        raise SystemExit(f"{text!r} is not a number (position {position})")
    return negative, magnitude if magnitude == INFINITY else round_double(magnitude)


def main(arguments):
    if arguments[:1] == ["check"] and len(arguments) <= 2:
        return check(arguments[1] if len(arguments) == 2 else "tests/data")
    if arguments[:1] == ["read"] and len(arguments) == 2:
        print("\t".join(read_row(arguments[1].encode("latin-1"))))
        return 0
    if arguments[:1] == ["write"] and len(arguments) == 4:
        try:
            value = value_argument(arguments[1])
        except Overflow as error:
            raise SystemExit(f"{arguments[1]!r} overflows the {error} range")
        print(repr(write_value(*value, int(arguments[2]), int(arguments[3]))))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
