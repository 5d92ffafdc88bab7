// The one generic hash table: separate chaining over a fixed number of
// buckets, keys and values being single pointer-sized words whose meaning is
// decided per table by its operation pointers. Also the program's string hash.
#pragma once
#include <cstdint>
#include <string>

struct TypeTable;

// The string hash used throughout (tree-document names, string keys).
uint32_t hash_bytes(const void* bytes, int length);

struct HashBucketItem {
  uint32_t hash;
  void* key;
  void* value;
};

using HashKeyCompareFn = int (*)(const void* stored_key, const void* key);  // 0 = equal
using HashKeyHashFn = uint32_t (*)(const void* key);
using HashCopyFn = void* (*)(const void* word);
using HashDeleteFn = void (*)(void* word);

struct HashTable {
  static constexpr int max_buckets = 4096;

  int32_t count = 0;
  HashKeyCompareFn key_compare = nullptr;  // null: keys equal only as the same word
  HashKeyHashFn key_hash = nullptr;        // used by the by-key operations
  HashCopyFn key_copy = nullptr;           // null: the key word is stored as given
  HashDeleteFn key_delete = nullptr;
  int32_t key_length = 0;                  // bytes hashed when there is no key_hash
  bool key_is_opaque_ptr = false;          // keys hash as their own word
  HashCopyFn value_copy = nullptr;
  HashDeleteFn value_delete = nullptr;
  int32_t tablesize = 0;
  // tablesize buckets, each a TypedArray of HashBucketItem in insertion order,
  // null while the bucket is empty. Null before construct.
  void** table = nullptr;

  HashTable() = default;
  // A table owns its buckets (and, through its delete operations, what they
  // hold): it moves but does not copy.
  HashTable(const HashTable&) = delete;
  HashTable& operator=(const HashTable&) = delete;
  HashTable(HashTable&& other) noexcept;
  HashTable& operator=(HashTable&& other) noexcept;
  ~HashTable() { destruct(); }

  // buckets is clamped to 1..4096. Resets the operation fields (not
  // key_is_opaque_ptr); the caller fills them afterwards.
  void construct(int buckets);
  // construct, then take the key operations from key_type and the value
  // operations from value_type. Keys (values) are copied through the type's
  // copy only when asked to, and always deleted through its delete.
  void construct(int buckets, const TypeTable& key_type, bool copy_keys,
                 const TypeTable* value_type = nullptr, bool copy_values = false);
  bool constructed() const { return table != nullptr; }

  void add(uint32_t hash, void* value, const void* key = nullptr);
  void* get(uint32_t hash, void* default_value = nullptr, const void* key = nullptr) const;
  void set(uint32_t hash, void* value, const void* key = nullptr);
  bool remove(uint32_t hash, const void* key = nullptr);

  uint32_t hash_key(const void* key) const;
  void set_by_key(const void* key, void* value);
  void* get_by_key(const void* key, void* default_value = nullptr) const;

  // cursor: 0 before the first item, -1 when finished, otherwise
  // bucket * 2^20 + position in the bucket + 1 of the item returned last.
  void* iter(int32_t& cursor, void* previous_value, void** out_key = nullptr) const;

  void clear();
  void destruct();
};

// get for a table keyed by the system's strings (type "string").
void* string_hash_table_get(const HashTable& table, const std::string& text,
                            void* default_value = nullptr);
