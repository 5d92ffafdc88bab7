// The id-name cache and the small text helpers.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/shared_misc.h"

IdNameCache new_id_name_cache(int n) {
  IdNameCache cache;
  cache.lbound = 0;
  // A negative n counts as 0, which leaves just the header; add_to_id_name_cache then stores
  // nothing.
  cache.items.resize(size_t(n < 0 ? 0 : n) + 1);
  // A fresh entry has id 0, which a search for id 0 would match, so the pairs need the unused
  // mark.
  for (size_t i = 1; i < cache.items.size(); i++) cache.items[i].id = id_name_cache_unused;
  return cache;
}

std::string search_id_name_cache(IdNameCache& cache, int32_t id, const std::string& key) {
  if (cache.items.empty()) return "";
  IdNameEntry& header = cache.items[0];
  // Adding takes no key, so search with a new key before adding: pairs added earlier would sit
  // under the old key and be wiped by this step.
  if (header.name != key) {
    header.name = key;
    header.id = 0;
    for (size_t i = 1; i < cache.items.size(); i++) cache.items[i] = {id_name_cache_unused, ""};
  }
  for (size_t i = 1; i < cache.items.size(); i++)
    if (cache.items[i].id == id) return cache.items[i].name;
  return "";
}

void add_to_id_name_cache(IdNameCache& cache, int32_t id, const std::string& name) {
  int n = int(cache.items.size()) - 1;
  if (n < 1) return;
  for (int i = 1; i <= n; i++) {
    if (cache.items[size_t(i)].id == id_name_cache_unused) {
      cache.items[size_t(i)] = {id, name};
      return;
    }
  }
  IdNameEntry& header = cache.items[0];
  // A cursor that was never set in range starts again at entry 1.
  int cursor = header.id < 0 || header.id > n ? 0 : header.id;
  // With n = 3 the cursor runs 1, 2, 3, then 3 % 3 + 1 = 1, so it never lands on the header at 0.
  cursor = cursor % n + 1;
  header.id = cursor;
  cache.items[size_t(cursor)] = {id, name};
}

std::string strprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measure;
  va_copy(measure, args);
  // Measuring uses up its argument list, hence the copy; args stays fresh for the second pass.
  int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string result;
  if (length > 0) {
    result.resize(size_t(length));
    // The extra byte is the terminator, written over the string's own closing zero.
    std::vsnprintf(result.data(), size_t(length) + 1, format, args);
  }
  va_end(args);
  return result;
}

void normalize_line_ends_in_place(char* text) {
  if (!text) return;
  char* out = text;
  for (const char* in = text; *in; in++) {
    if (*in == '\r') {
      *out++ = '\n';
      if (in[1] == '\n') in++;
    } else {
      *out++ = *in;
    }
  }
  *out = '\0';
}
