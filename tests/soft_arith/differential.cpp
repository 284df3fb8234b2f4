/*
 * Runs the software extended-precision operations and the processor's x87 on the same generated
 * operands and counts where result or flags differ. The comparison function draws operands, calls
 * both sides and hands the two outcomes to a checker, which alone updates the tally and writes out
 * the first mismatches. Values are printed and doubles compared by bit pattern, so a report shows
 * exactly what differed. The code exists only in x86 builds.
 */
#include "differential.h"

#if defined(__x86_64__) || defined(__i386__)

#include <bit>
#include <cstdio>

#include "x87_reference.h"

namespace soft_operands {

namespace {

// Exponent word, colon, significand: 1 prints as 3fff:8000000000000000, 21 characters.
std::string hex(SoftExtended x) {
  char text[32];
  std::snprintf(text, sizeof text, "%04x:%016llx", x.signExponent,
                static_cast<unsigned long long>(x.significand));
  return text;
}
std::string hex(double d) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d)));
  return text;
}
std::string hex(std::int64_t n) {
  char text[24];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(n));
  return text;
}
std::string hex(SoftOrder order) {
  // Indexed by the enumerator's value, so the names must stay in the order of SoftOrder's
  // enumerators, counted from 0.
  static const char* const NAMES[] = {"less", "equal", "greater", "unordered"};
  return NAMES[static_cast<int>(order)];
}

// Bit patterns compared, not values: a double NaN or -0 must match exactly too.
bool same(SoftExtended a, SoftExtended b) {
  return a == b;
}
bool same(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}
bool same(std::int64_t a, std::int64_t b) {
  return a == b;
}
bool same(SoftOrder a, SoftOrder b) {
  return a == b;
}

class Checker {
 public:
  Checker(Operation op, int reportLimit) : op_(op), reportLimit_(reportLimit) {}

  // `operands` describes the operands, only when they are reported.
  template <typename T, typename Describe>
  void check(Describe operands, T soft, unsigned softFlags, T x87, unsigned x87Flags) {
    ++tally.operands;
    // Counted before the comparison, so operands on which both sides agree are included.
    tally.flagged += x87Flags != 0;
    if (same(soft, x87) && softFlags == x87Flags) return;
    // Mismatches past the limit are still counted but not described: with a limit of 10, the 11th
    // raises the count and returns before the operands are formatted.
    if (++tally.mismatches > static_cast<std::uint64_t>(reportLimit_)) return;
    char line[256];
    std::snprintf(line, sizeof line, "%s %s: soft %s flags %#x, x87 %s flags %#x\n", name(op_),
                  operands().c_str(), hex(soft).c_str(), softFlags, hex(x87).c_str(), x87Flags);
    tally.firstMismatches += line;
  }

  Tally tally;

 private:
  Operation op_;
  int reportLimit_;
};

}  // namespace

Tally compareWithX87(Operation op, std::uint64_t count, std::uint64_t seed, int reportLimit) {
  namespace x87 = x87_reference;
  // Gives each operation its own stream for one seed: seed 2 with operation value 3 starts from 2
  // * 256 + 3 = 515. Neighbouring seeds stay apart while operation values are below 256.
  OperandSource source(seed * 0x100 + static_cast<std::uint64_t>(op));
  Checker checker(op, reportLimit);
  // The square root and the stores: one extended operand each.
  auto checkOne = [&](auto soft, auto hard) {
    SoftExtended a = source.single(op);
    // Starts from zero for each operand, because the software operations add to the flags they are
    // given and never clear them.
    unsigned flags = 0;
    auto r = soft(a, flags);
    auto expected = hard(a);
    checker.check([&] { return hex(a); }, r, flags, expected.value, expected.flags);
  };
  for (std::uint64_t i = 0; i < count; ++i) {
    unsigned flags = 0;
    switch (op) {
      case Operation::Add:
      case Operation::Sub:
      case Operation::Mul:
      case Operation::Div: {
        auto [a, b] = source.pair(op);
        using Soft = SoftExtended (*)(SoftExtended, SoftExtended, unsigned&);
        using Hard = x87::Result<SoftExtended> (*)(SoftExtended, SoftExtended);
        static constexpr Soft SOFT[] = {softAdd, softSub, softMul, softDiv};
        static constexpr Hard HARD[] = {x87::add, x87::sub, x87::mul, x87::div};
        // Position in both tables, so Add, Sub, Mul and Div must have consecutive values in that
        // order, and SOFT and HARD must list their functions the same way.
        int k = static_cast<int>(op) - static_cast<int>(Operation::Add);
        SoftExtended r = SOFT[k](a, b, flags);
        auto expected = HARD[k](a, b);
        checker.check([&] { return hex(a) + " " + hex(b); }, r, flags, expected.value,
                      expected.flags);
        break;
      }
      case Operation::Sqrt:
        checkOne(softSqrt, x87::sqrt);
        break;
      case Operation::ToDouble:
        checkOne(softToDouble, x87::toDouble);
        break;
      case Operation::ToInt64:
        checkOne(softToInt64, x87::toInt64);
        break;
      case Operation::FromDouble: {
        double d = source.anyDouble();
        SoftExtended r = softFromDouble(d, flags);
        auto expected = x87::fromDouble(d);
        checker.check([&] { return hex(d); }, r, flags, expected.value, expected.flags);
        break;
      }
      case Operation::FromInt64: {
        auto n = static_cast<std::int64_t>(source.anyInteger());
        // Integer loads and comparisons report no flags, so both sides pass 0 and the result alone
        // decides.
        checker.check([&] { return hex(n); }, softFromInt64(n), 0, x87::fromInt64(n), 0);
        break;
      }
      case Operation::FromUint64: {
        std::uint64_t n = source.anyInteger();
        // The cast just selects the integer hex(); the 64 bits printed are those of n.
        checker.check([&] { return hex(static_cast<std::int64_t>(n)); }, softFromUint64(n), 0,
                      x87::fromUint64(n), 0);
        break;
      }
      case Operation::Compare: {
        auto [a, b] = source.pair(op);
        checker.check([&] { return hex(a) + " " + hex(b); }, softCompare(a, b), 0,
                      x87::compare(a, b), 0);
        break;
      }
    }
  }
  return checker.tally;
}

}  // namespace soft_operands

#endif
