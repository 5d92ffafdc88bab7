// Typed-array append of integers and strings, beside std::vector doing the
// same, so the cost of the header, the growth rule and the per-element type
// operations shows against the standard container in one run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/typedarray.h"
#include "core/typetable.h"

namespace {

void BM_TypedArrayAppendInts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    TypedArray array = nullptr;
    array_new(&array, 0, 0, &type_table_integer);
    for (int32_t i = 0; i < count; ++i) array_append(&array, &i);
    benchmark::DoNotOptimize(array);
    array_free(&array);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TypedArrayAppendInts)->Arg(1000)->Arg(100000);

void BM_StdVectorPushBackInts(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::vector<int32_t> v;
    for (int32_t i = 0; i < count; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBackInts)->Arg(1000)->Arg(100000);

// Short strings sit inside the std::string, long ones on the heap; the
// array moves both element by element when it grows.
std::string sample_text(int64_t length) { return std::string(static_cast<size_t>(length), 'q'); }

void BM_TypedArrayAppendStrings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = sample_text(state.range(1));
  for (auto _ : state) {
    TypedArray array = nullptr;
    array_new(&array, 0, 0, &type_table_string);
    for (int i = 0; i < count; ++i) array_append(&array, &text);
    benchmark::DoNotOptimize(array);
    array_free(&array);
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TypedArrayAppendStrings)->Args({1000, 8})->Args({1000, 64})->Args({100000, 8});

void BM_StdVectorPushBackStrings(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::string text = sample_text(state.range(1));
  for (auto _ : state) {
    std::vector<std::string> v;
    for (int i = 0; i < count; ++i) v.push_back(text);
    benchmark::DoNotOptimize(v.data());
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_StdVectorPushBackStrings)->Args({1000, 8})->Args({1000, 64})->Args({100000, 8});

}  // namespace
