// The software sine, cosine and arctangent against the x87's fsin, fcos and fpatan,
// in nanoseconds per call, on the arguments the batch program meets: angles of 0 to
// 800 grads in radians for sine and cosine, and quotients of coordinate differences
// (-1000 to 1000) for the arctangent; and on arguments near 2^62, where the reduction
// works hardest; and a row of the batch program (three sines, a cosine and an
// arctangent). Each benchmark walks a fixed array of 1024 arguments, so branch
// prediction cannot learn one value.
//   build/bench/soft_trig_bench --benchmark_filter=Trig
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "numerics/soft_float.h"

namespace {

// Every argument vector is filled to exactly this length and every loop wraps its index at it, so
// args[i] stays in range; the two uses must change together.
constexpr std::size_t COUNT = 1024;

// A double loaded into the extended format, exactly (normal, non-zero doubles).
SoftExtended extendedOf(double d) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof d);
  const unsigned sign = static_cast<unsigned>(bits >> 63);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  // The 52 fraction bits move up to bits 62 to 11. Bit 63 receives the lowest exponent bit, which
  // the OR covers with the leading one that the extended format stores explicitly: 1.5 gives
  // 0xC000000000000000. A zero would wrongly gain that leading one too, hence the precondition.
  const std::uint64_t significand = ((bits << 11) | (std::uint64_t{1} << 63));
  return {significand, static_cast<std::uint16_t>((sign << 15) | (exponent + SOFT_EXPONENT_BIAS))};
}

// Draws steps of 0.0001 grad, from 0.00005 to 799.99995, and scales them by pi/200, up to about
// 12.57 radians. The half step keeps zero away from extendedOf, and the fixed seed repeats the
// same arguments in every run.
std::vector<SoftExtended> angles() {
  std::mt19937_64 g(800);
  std::vector<SoftExtended> v;
  for (std::size_t i = 0; i < COUNT; ++i)
    v.push_back(extendedOf((static_cast<double>(g() % 8000000) + 0.5) / 10000.0 *
                           3.141592653589793 / 200.0));
  return v;
}

// Both differences lie on a 0.001 grid shifted by half a step, so neither can be zero: a draw of
// 1000000 gives 0.0005. The division is therefore always finite and the quotient is fit for
// extendedOf.
std::vector<SoftExtended> quotients() {
  std::mt19937_64 g(801);
  std::vector<SoftExtended> v;
  for (std::size_t i = 0; i < COUNT; ++i) {
    const double dy = static_cast<double>(g() % 2000000) / 1000.0 - 1000.0 + 0.0005;
    const double dx = static_cast<double>(g() % 2000000) / 1000.0 - 1000.0 + 0.0005;
    v.push_back(extendedOf(dy / dx));
  }
  return v;
}

// Builds the format directly, since a double would leave the low 11 significand bits zero. With
// the top bit set and exponent 62, the values run from 2^62 up to just below 2^63, the limit of
// the operands fsin accepts.
std::vector<SoftExtended> large() {
  std::mt19937_64 g(802);
  std::vector<SoftExtended> v;
  for (std::size_t i = 0; i < COUNT; ++i)
    v.push_back(
        {g() | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(SOFT_EXPONENT_BIAS + 62)});
  return v;
}

// F is a template argument, so the callee is fixed at compile time. DoNotOptimize keeps a result
// that nothing else reads, and flags is carried from call to call without a reset.
template <SoftExtended (*F)(SoftExtended, unsigned&)>
void soft(benchmark::State& state, const std::vector<SoftExtended>& args) {
  std::size_t i = 0;
  unsigned flags = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F(args[i], flags));
    i = (i + 1) % COUNT;
  }
  state.SetItemsProcessed(state.iterations());
}

// A row of the batch program: three sines, a cosine and an arctangent.
void softRow(benchmark::State& state, const std::vector<SoftExtended>& angleArgs,
             const std::vector<SoftExtended>& quotientArgs) {
  std::size_t i = 0;
  unsigned flags = 0;
  for (auto _ : state) {
    // Four neighbouring angles make one row, wrapping at the end: i = 1022 takes 1022, 1023, 0 and
    // 1.
    benchmark::DoNotOptimize(softSin(angleArgs[i], flags));
    benchmark::DoNotOptimize(softSin(angleArgs[(i + 1) % COUNT], flags));
    benchmark::DoNotOptimize(softSin(angleArgs[(i + 2) % COUNT], flags));
    benchmark::DoNotOptimize(softCos(angleArgs[(i + 3) % COUNT], flags));
    benchmark::DoNotOptimize(softArctan(quotientArgs[i], flags));
    i = (i + 1) % COUNT;
  }
  // One item here is a whole row of five calls, not a single call.
  state.SetItemsProcessed(state.iterations());
}

#if defined(__x86_64__) || defined(__i386__)
// Relies on the x87 memory layout: eight little-endian significand bytes, then two of sign and
// exponent. The rest of the long double is padding.
long double loaded(SoftExtended x) {
  long double v = 0;
  std::memcpy(&v, &x.significand, 8);
  std::memcpy(reinterpret_cast<char*>(&v) + 8, &x.signExponent, 2);
  return v;
}

std::vector<long double> loadedAll(const std::vector<SoftExtended>& args) {
  std::vector<long double> v;
  for (const SoftExtended& x : args) v.push_back(loaded(x));
  return v;
}

enum class Op { Sin, Cos, Atan };

template <Op O>
void x87(benchmark::State& state, const std::vector<SoftExtended>& args) {
  // Converted before the timed loop, so that the byte copying is not measured.
  const std::vector<long double> v = loadedAll(args);
  std::size_t i = 0;
  for (auto _ : state) {
    long double r = v[i];
    // Chosen at compile time, so no branch is timed. Each instruction replaces the top of the x87
    // stack. For the arctangent, fld1 pushes 1 above r, and fpatan computes arctan(r / 1) and
    // pops, leaving the stack depth unchanged; the clobber declares the second register used.
    if constexpr (O == Op::Sin)
      asm volatile("fsin" : "+t"(r));
    else if constexpr (O == Op::Cos)
      asm volatile("fcos" : "+t"(r));
    else
      asm volatile("fld1\n\tfpatan" : "+t"(r) : : "st(1)");
    benchmark::DoNotOptimize(r);
    i = (i + 1) % COUNT;
  }
  state.SetItemsProcessed(state.iterations());
}

void x87Row(benchmark::State& state, const std::vector<SoftExtended>& angleArgs,
            const std::vector<SoftExtended>& quotientArgs) {
  const std::vector<long double> a = loadedAll(angleArgs);
  const std::vector<long double> q = loadedAll(quotientArgs);
  std::size_t i = 0;
  for (auto _ : state) {
    // Same index pattern as softRow, so both rows compute on equal arguments. The locals are
    // copies because each instruction overwrites its operand.
    long double s1 = a[i], s2 = a[(i + 1) % COUNT], s3 = a[(i + 2) % COUNT];
    long double c = a[(i + 3) % COUNT], t = q[i];
    asm volatile("fsin" : "+t"(s1));
    asm volatile("fsin" : "+t"(s2));
    asm volatile("fsin" : "+t"(s3));
    asm volatile("fcos" : "+t"(c));
    asm volatile("fld1\n\tfpatan" : "+t"(t) : : "st(1)");
    benchmark::DoNotOptimize(s1);
    benchmark::DoNotOptimize(s2);
    benchmark::DoNotOptimize(s3);
    benchmark::DoNotOptimize(c);
    benchmark::DoNotOptimize(t);
    i = (i + 1) % COUNT;
  }
  state.SetItemsProcessed(state.iterations());
}
#endif

}  // namespace

// Registration must come before the run, which covers only registered benchmarks. Initialize takes
// argc and argv by address because it removes the flags it recognises.
int main(int argc, char** argv) {
  const std::vector<SoftExtended> angleArgs = angles();
  const std::vector<SoftExtended> quotientArgs = quotients();
  const std::vector<SoftExtended> largeArgs = large();
  benchmark::RegisterBenchmark("Trig/sin/soft/angles", soft<softSin>, angleArgs);
  benchmark::RegisterBenchmark("Trig/cos/soft/angles", soft<softCos>, angleArgs);
  benchmark::RegisterBenchmark("Trig/arctan/soft/quotients", soft<softArctan>, quotientArgs);
  benchmark::RegisterBenchmark("Trig/sin/soft/near_2^62", soft<softSin>, largeArgs);
  benchmark::RegisterBenchmark("Trig/row/soft", softRow, angleArgs, quotientArgs);
#if defined(__x86_64__) || defined(__i386__)
  benchmark::RegisterBenchmark("Trig/sin/x87/angles", x87<Op::Sin>, angleArgs);
  benchmark::RegisterBenchmark("Trig/cos/x87/angles", x87<Op::Cos>, angleArgs);
  benchmark::RegisterBenchmark("Trig/arctan/x87/quotients", x87<Op::Atan>, quotientArgs);
  benchmark::RegisterBenchmark("Trig/sin/x87/near_2^62", x87<Op::Sin>, largeArgs);
  benchmark::RegisterBenchmark("Trig/row/x87", x87Row, angleArgs, quotientArgs);
#endif
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
