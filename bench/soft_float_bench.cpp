// The software extended operations against the engine's checked ones
// (numerics/extended_arithmetic.h), each over the same 1024 operand pairs of a
// survey's magnitudes (10^-3 to 10^7, both signs), from a fixed seed. The ns_per_op
// counter is the time of one operation, the loop included.
//   Soft/add  vs X87/add, and likewise sub, mul, div, sqrt, to_double, from_double,
//   to_int64
// Built on the software engine (-DWCIECIE_ENGINE=soft), the checked operations are
// that engine's, named SoftChecked/add and so on: the routines with their fast paths
// and the check of their flags, against the bare routines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "numerics/extended_arithmetic.h"
#include "numerics/soft_float.h"

namespace {

constexpr int COUNT = 1024;

struct Operands {
  std::vector<Extended> a, b;
  std::vector<Extended> magnitudesA;  // |a|, for the square root
  std::vector<SoftExtended> softA, softB;
  std::vector<double> doubles;
};

const Operands& operands() {
  static const Operands o = [] {
    Operands o;
    std::mt19937_64 random(20261216);
    std::uniform_real_distribution<double> power(-3.0, 7.0);
    auto draw = [&] {
      double v = std::pow(10.0, power(random));
      return random() & 1 ? -v : v;
    };
    for (int i = 0; i < COUNT; ++i) {
      double x = draw(), y = draw();
      unsigned flags = 0;
      o.a.push_back(extFromDouble(x));
      o.b.push_back(extFromDouble(y));
      o.magnitudesA.push_back(extFromDouble(std::fabs(x)));
      o.softA.push_back(softFromDouble(x, flags));
      o.softB.push_back(softFromDouble(y, flags));
      o.doubles.push_back(x);
    }
    return o;
  }();
  return o;
}

void perOperation(benchmark::State& state) {
  state.counters["ns_per_op"] = benchmark::Counter(
      COUNT * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <SoftExtended (*OP)(SoftExtended, SoftExtended, unsigned&)>
void softBinary(benchmark::State& state) {
  const Operands& o = operands();
  std::vector<SoftExtended> r(COUNT);
  unsigned flags = 0;
  for (auto _ : state) {
    for (int i = 0; i < COUNT; ++i) r[i] = OP(o.softA[i], o.softB[i], flags);
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(flags);
  perOperation(state);
}

// The checked operations of the engine the build uses.
#if defined(WCIECIE_ENGINE_SOFT)
#define ENGINE_NAME "SoftChecked"
#else
#define ENGINE_NAME "X87"
#endif

template <Extended (*OP)(Extended, Extended, CheckSite)>
void engineBinary(benchmark::State& state) {
  initNumericEnvironment();
  const Operands& o = operands();
  std::vector<Extended> r(COUNT);
  for (auto _ : state) {
    for (int i = 0; i < COUNT; ++i) r[i] = OP(o.a[i], o.b[i], CheckSite::current());
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  perOperation(state);
}

unsigned sinkFlags = 0;

// The operations that take one operand: `soft` and `x87` map operand i to a result.
template <typename Result, typename Operation>
void unary(benchmark::State& state, Operation operation) {
  initNumericEnvironment();
  std::vector<Result> r(COUNT);
  for (auto _ : state) {
    for (int i = 0; i < COUNT; ++i) r[i] = operation(i);
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  perOperation(state);
}

BENCHMARK(softBinary<softAdd>)->Name("Soft/add");
BENCHMARK(engineBinary<extAdd>)->Name(ENGINE_NAME "/add");
BENCHMARK(softBinary<softSub>)->Name("Soft/sub");
BENCHMARK(engineBinary<extSub>)->Name(ENGINE_NAME "/sub");
BENCHMARK(softBinary<softMul>)->Name("Soft/mul");
BENCHMARK(engineBinary<extMul>)->Name(ENGINE_NAME "/mul");
BENCHMARK(softBinary<softDiv>)->Name("Soft/div");
BENCHMARK(engineBinary<extDiv>)->Name(ENGINE_NAME "/div");

#if defined(WCIECIE_ENGINE_SOFT)
std::int64_t engineToInt64(Extended x) {
  return storeInt64(x);
}
#else
// The x87 store to a 64-bit integer with its status word read, as a checked
// operation would do it.
std::int64_t engineToInt64(long double x) {
  std::int64_t r;
  std::uint16_t status;
  asm volatile("fistpll %0\n\tfnstsw %%ax" : "=m"(r), "=a"(status) : "t"(x) : "st");
  sinkFlags |= status & 0x0D;
  return r;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  // The one-operand operations, registered after the two-operand ones.
  benchmark::RegisterBenchmark("Soft/sqrt", [](benchmark::State& state) {
    unary<SoftExtended>(state, [](int i) {
      SoftExtended x = operands().softA[i];
      x.signExponent &= 0x7FFF;
      return softSqrt(x, sinkFlags);
    });
  });
  benchmark::RegisterBenchmark(ENGINE_NAME "/sqrt", [](benchmark::State& state) {
    unary<Extended>(state, [](int i) { return extSqrt(operands().magnitudesA[i]); });
  });
  benchmark::RegisterBenchmark("Soft/to_double", [](benchmark::State& state) {
    unary<double>(state, [](int i) { return softToDouble(operands().softA[i], sinkFlags); });
  });
  benchmark::RegisterBenchmark(ENGINE_NAME "/to_double", [](benchmark::State& state) {
    unary<double>(state, [](int i) { return storeDouble(operands().a[i]); });
  });
  benchmark::RegisterBenchmark("Soft/from_double", [](benchmark::State& state) {
    unary<SoftExtended>(state,
                        [](int i) { return softFromDouble(operands().doubles[i], sinkFlags); });
  });
  benchmark::RegisterBenchmark(ENGINE_NAME "/from_double", [](benchmark::State& state) {
    unary<Extended>(state, [](int i) { return extFromDouble(operands().doubles[i]); });
  });
  benchmark::RegisterBenchmark("Soft/to_int64", [](benchmark::State& state) {
    unary<std::int64_t>(state, [](int i) { return softToInt64(operands().softA[i], sinkFlags); });
  });
  benchmark::RegisterBenchmark(ENGINE_NAME "/to_int64", [](benchmark::State& state) {
    unary<std::int64_t>(state, [](int i) { return engineToInt64(operands().a[i]); });
  });
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
