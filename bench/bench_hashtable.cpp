// HashTable lookups and intern_string over 10 000 names, with
// std::unordered_map over the same names as the peer figure.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/hashtable.h"
#include "core/intern.h"
#include "core/typetable.h"

namespace {

constexpr int kNames = 10000;

const std::vector<std::string>& names() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> v;
    for (int i = 0; i < kNames; ++i) v.push_back("node_name_" + std::to_string(i * 7919));
    return v;
  }();
  return list;
}

// Lookups by text through a zstring-keyed table (the key is hashed per call).
void BM_HashTableGetByKey(benchmark::State& state) {
  HashTable t;
  t.construct(int(state.range(0)), type_table_zstring, false);
  t.key_delete = nullptr;  // the names keep their own texts
  for (const std::string& n : names()) t.add(hash_bytes(n.data(), int(n.size())), const_cast<std::string*>(&n), n.c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.get_by_key(names()[i].c_str()));
    if (++i == names().size()) i = 0;
  }
}
BENCHMARK(BM_HashTableGetByKey)->Arg(509)->Arg(4096);

// Lookups with the hash computed ahead, as callers that keep hashes do.
void BM_HashTableGetPrehashed(benchmark::State& state) {
  HashTable t;
  t.construct(int(state.range(0)), type_table_zstring, false);
  t.key_delete = nullptr;  // the names keep their own texts
  std::vector<uint32_t> hashes;
  for (const std::string& n : names()) {
    hashes.push_back(hash_bytes(n.data(), int(n.size())));
    t.add(hashes.back(), const_cast<std::string*>(&n), n.c_str());
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.get(hashes[i], nullptr, names()[i].c_str()));
    if (++i == names().size()) i = 0;
  }
}
BENCHMARK(BM_HashTableGetPrehashed)->Arg(509)->Arg(4096);

void BM_UnorderedMapFind(benchmark::State& state) {
  std::unordered_map<std::string, const void*> m;
  for (const std::string& n : names()) m.emplace(n, &n);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(m.find(names()[i]));
    if (++i == names().size()) i = 0;
  }
}
BENCHMARK(BM_UnorderedMapFind);

// A text that is interned already but passed as another copy: the fast
// lookup misses, the text lookup hits (names read from a document).
void BM_InternStringExistingText(benchmark::State& state) {
  destroy_interned_strings();
  for (const std::string& n : names()) intern_string(n.c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(intern_string(names()[i].c_str()));
    if (++i == names().size()) i = 0;
  }
  destroy_interned_strings();
}
BENCHMARK(BM_InternStringExistingText);

// An interned pointer passed again: one pointer-keyed lookup.
void BM_InternStringInternedPointer(benchmark::State& state) {
  destroy_interned_strings();
  std::vector<const char*> interned;
  for (const std::string& n : names()) interned.push_back(intern_string(n.c_str()));
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(intern_string(interned[i]));
    if (++i == interned.size()) i = 0;
  }
  destroy_interned_strings();
}
BENCHMARK(BM_InternStringInternedPointer);

// Interning 10 000 new names into empty tables, per iteration.
void BM_InternStringNewNames(benchmark::State& state) {
  for (auto _ : state) {
    destroy_interned_strings();
    for (const std::string& n : names()) benchmark::DoNotOptimize(intern_string(n.c_str()));
  }
  destroy_interned_strings();
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_InternStringNewNames);

}  // namespace
