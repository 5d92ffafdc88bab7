/*
 * Stores pointer-sized keys and values in a fixed array of buckets, choosing the bucket by hash
 * modulo tablesize. Callers either pass a hash themselves or use the by-key calls, which compute
 * it with hash_key and then go through the same get and set. Lookups scan one bucket in insertion
 * order, while the table's operation pointers decide how keys compare and who copies or deletes
 * the stored words. construct has to come before adding or looking up, and it resets most
 * operation pointers, so they are filled in after it.
 */
#include "core/hashtable.h"

#include <utility>

#include "core/errors.h"
#include "core/typedarray.h"
#include "core/typetable.h"

namespace {

// n has to be 1 to 31 in both rotations, since a shift by 32 is undefined.
constexpr uint32_t rotl32(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }
constexpr uint32_t rotr32(uint32_t v, int n) { return (v >> n) | (v << (32 - n)); }

constexpr uint32_t mix(uint32_t h, uint32_t w) {
  const uint32_t m = 31u * (h + w);
  return m ^ rotr32(m, 13);
}

// The cursor keeps the bucket in its top 12 bits and position + 1 below.
constexpr int cursor_shift = 20;
// The stored position + 1 keeps the first item's cursor (1) apart from the start value 0. Twelve
// bits suffice because construct allows at most 4096 buckets.
constexpr int32_t cursor_position_mask = (1 << cursor_shift) - 1;

}  // namespace

// Words are put together byte by byte, low byte first, so the result does not depend on the
// machine's byte order or on alignment. The length is not mixed in: "a" and "a" followed by a zero
// byte hash alike, and the key comparison has to tell them apart.
uint32_t hash_bytes(const void* bytes, int length) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  uint32_t h = 0xBAAD1DEAu;
  if (length < 0) length = 0;
  int i = 0;
  for (; i + 4 <= length; i += 4) {
    const uint32_t w = uint32_t(p[i]) | (uint32_t(p[i + 1]) << 8) | (uint32_t(p[i + 2]) << 16) |
                       (uint32_t(p[i + 3]) << 24);
    h = mix(h, w);
  }
  if (i < length) {
    uint32_t t = 0;
    // Packs the last 1 to 3 bytes in the same low-first order; for length 7, bytes 4, 5 and 6 land
    // in bits 0, 8 and 16.
    for (int k = length - 1; k >= i; --k) t = (t << 8) | p[k];
    h = mix(h, t);
  }
  const uint32_t k = rotl32(h, 2) + h;
  const uint32_t d = k ^ rotr32(k, 5);
  return d + rotl32(d, 16);
}

HashTable::HashTable(HashTable&& other) noexcept { *this = std::move(other); }

HashTable& HashTable::operator=(HashTable&& other) noexcept {
  if (this == &other) return *this;
  // Must run before the operation pointers are overwritten, because the old contents have to go
  // through the old delete functions.
  destruct();
  count = other.count;
  key_compare = other.key_compare;
  key_hash = other.key_hash;
  key_copy = other.key_copy;
  key_delete = other.key_delete;
  key_length = other.key_length;
  key_is_opaque_ptr = other.key_is_opaque_ptr;
  value_copy = other.value_copy;
  value_delete = other.value_delete;
  tablesize = other.tablesize;
  table = other.table;
  // Ownership has moved, so the source is left unconstructed and its destructor finds nothing to
  // free.
  other.table = nullptr;
  other.tablesize = 0;
  other.count = 0;
  return *this;
}

void HashTable::construct(int buckets) {
  destruct();
  // A table needs at least one bucket: the bucket is hash mod tablesize.
  if (buckets < 1) buckets = 1;
  if (buckets > max_buckets) buckets = max_buckets;
  count = 0;
  tablesize = buckets;
  // The parentheses zero the array; add relies on a null bucket to know that it must create one.
  table = new TypedArray[tablesize]();
  key_compare = nullptr;
  key_hash = nullptr;
  key_copy = nullptr;
  key_delete = nullptr;
  key_length = 0;
  value_copy = nullptr;
  value_delete = nullptr;
}

void HashTable::construct(int buckets, const TypeTable& key_type, bool copy_keys,
                          const TypeTable* value_type, bool copy_values) {
  construct(buckets);
  key_compare = key_type.comp;
  key_hash = key_type.hash;
  key_length = int32_t(key_type.element_len);
  // Set even when keys are not copied, so the table then takes over the caller's key words and
  // they must be ones this function may release. Values follow the same rule.
  key_delete = key_type.delete_;
  if (copy_keys) key_copy = key_type.copy;
  if (value_type) {
    value_delete = value_type->delete_;
    if (copy_values) value_copy = value_type->copy;
  }
}

namespace {

// The cheap hash test rejects most items before key_compare runs. Entries added without a key
// match on the hash alone, since both key words are null.
bool keys_match(const HashTable& t, const HashBucketItem& item, uint32_t hash, const void* key) {
  if (item.hash != hash) return false;
  if (item.key == key) return true;
  return t.key_compare && t.key_compare(item.key, key) == 0;
}

TypedArray& bucket_of(const HashTable& t, uint32_t hash) {
  return t.table[hash % uint32_t(t.tablesize)];
}

HashBucketItem* items_of(TypedArray bucket) { return static_cast<HashBucketItem*>(bucket); }

// Index of the first item matching hash and key in its bucket, or -1.
int find_in_bucket(const HashTable& t, TypedArray bucket, uint32_t hash, const void* key) {
  const int len = array_length(bucket);
  const HashBucketItem* items = items_of(bucket);
  for (int i = 0; i < len; ++i)
    if (keys_match(t, items[i], hash, key)) return i;
  return -1;
}

}  // namespace

// Does not look for an existing entry: after two adds with the same key, get finds the older one
// until it is removed. Use set to replace.
void HashTable::add(uint32_t hash, void* value, const void* key) {
  if (!table) {
    debug_at_level(errShowBug, "HASHTABLE.ADD: construct() not called");
    return;
  }
  // Has to be a reference, as creating or growing the array may change the pointer kept in the
  // table.
  TypedArray& bucket = bucket_of(*this, hash);
  if (!bucket) array_new(&bucket, 0, 3, &type_table_HashBucketItem);
  const HashBucketItem item{hash, key_copy ? key_copy(key) : const_cast<void*>(key),
                            value_copy ? value_copy(value) : value};
  array_append(&bucket, &item);
  ++count;
}

void* HashTable::get(uint32_t hash, void* default_value, const void* key) const {
  if (!table) {
    debug_at_level(errShowBug, "HASHTABLE.GET: construct() not called");
    // An unconstructed table gives null here, not default_value.
    return nullptr;
  }
  TypedArray bucket = bucket_of(*this, hash);
  const int i = find_in_bucket(*this, bucket, hash, key);
  return i < 0 ? default_value : items_of(bucket)[i].value;
}

void HashTable::set(uint32_t hash, void* value, const void* key) {
  if (!table) {
    debug_at_level(errShowBug, "HASHTABLE.SET: construct() not called");
    return;
  }
  TypedArray bucket = bucket_of(*this, hash);
  const int i = find_in_bucket(*this, bucket, hash, key);
  if (i < 0) {
    add(hash, value, key);
    return;
  }
  HashBucketItem& item = items_of(bucket)[i];
  // The old value is deleted before the new one is copied, so value must not point into it. The
  // stored key stays, and the key argument is not kept.
  if (value_delete && item.value) value_delete(item.value);
  item.value = value_copy ? value_copy(value) : value;
}

bool HashTable::remove(uint32_t hash, const void* key) {
  if (!table) return false;
  TypedArray& bucket = bucket_of(*this, hash);
  const int i = find_in_bucket(*this, bucket, hash, key);
  if (i < 0) return false;
  // Copied out because deleting the slice overwrites or drops the slot, while its key and value
  // still have to be released afterwards.
  const HashBucketItem item = items_of(bucket)[i];
  array_delete_slice(&bucket, i, i + 1);
  --count;
  if (key_delete && item.key) key_delete(item.key);
  if (value_delete && item.value) value_delete(item.value);
  return true;
}

// A key length of 0 is reported and then hashes every key to the same number, which puts them all
// in one bucket.
uint32_t HashTable::hash_key(const void* key) const {
  if (key_is_opaque_ptr) return uint32_t(reinterpret_cast<uintptr_t>(key));
  if (key_hash) return key_hash(key);
  if (!key) return 0;
  if (key_length == 0)
    showbug("HashTable: can't hash unknown key type; use TypeTable constructor or set key_is_opaque_ptr");
  return hash_bytes(key, key_length);
}

void HashTable::set_by_key(const void* key, void* value) { set(hash_key(key), value, key); }

void* HashTable::get_by_key(const void* key, void* default_value) const {
  return get(hash_key(key), default_value, key);
}

// Start with cursor 0 and pass back each returned value as previous_value. Test the cursor for -1
// to detect the end, since a stored value may itself be null.
void* HashTable::iter(int32_t& cursor, void* previous_value, void** out_key) const {
  auto finish = [&]() -> void* {
    cursor = -1;
    if (out_key) *out_key = nullptr;
    return nullptr;
  };
  if (cursor == -1 || !table) return finish();

  int bucket = 0;
  int next = 0;  // position in the bucket of the item to return
  if (cursor != 0) {
    // Buckets from 2048 up make the cursor negative, so it is shifted as unsigned.
    bucket = int(uint32_t(cursor) >> cursor_shift);
    int p = (cursor & cursor_position_mask) - 1;
    const int len = bucket < tablesize ? array_length(table[bucket]) : 0;
    if (p > len - 1) p = len - 1;
    // Items removed before the last one returned shift it down: look for it
    // at or below where it was.
    while (p >= 0 && items_of(table[bucket])[p].value != previous_value) --p;
    if (p < 0) {
      showbug("HashTable.iter: item has been deleted from the table");
      return finish();
    }
    // If the item returned last was at position 2 and the one at 0 has been removed since, the
    // search finds it at 1 and goes on with 2, skipping nothing.
    next = p + 1;
  }
  for (; bucket < tablesize; ++bucket, next = 0) {
    const HashBucketItem* items = items_of(table[bucket]);
    if (next < array_length(table[bucket])) {
      cursor = int32_t((uint32_t(bucket) << cursor_shift) + uint32_t(next + 1));
      if (out_key) *out_key = items[next].key;
      return items[next].value;
    }
  }
  return finish();
}

void HashTable::clear() {
  if (!table) return;
  for (int b = 0; b < tablesize; ++b) {
    const int len = array_length(table[b]);
    for (int i = 0; i < len; ++i) {
      const HashBucketItem& item = items_of(table[b])[i];
      if (key_delete && item.key) key_delete(item.key);
      if (value_delete && item.value) value_delete(item.value);
    }
    array_free(&table[b]);
  }
  count = 0;
}

// Can be called repeatedly or before construct: clear returns on a null table, and delete[]
// accepts null.
void HashTable::destruct() {
  clear();
  delete[] table;
  table = nullptr;
  tablesize = 0;
}

// The key handed on is the address of a std::string, so the table's key_compare must expect that,
// and its entries must have been stored under hash_bytes of their text.
void* string_hash_table_get(const HashTable& table, const std::string& text, void* default_value) {
  return table.get(hash_bytes(text.data(), int(text.size())), default_value, &text);
}
