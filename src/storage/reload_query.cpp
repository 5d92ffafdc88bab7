// Finding children, and the document's name table and name-index map.
#include <algorithm>
#include <cstring>

#include "core/errors.h"
#include "core/intern.h"
#include "storage/reload_internal.h"

namespace Reload {

namespace {
// Compares length first and then bytes, so the wanted text needs neither a terminating zero nor
// interning. A node with a null name matches the empty text.
bool name_is(const Node* node, std::string_view want) {
  const char* name = node->name ? node->name : "";
  return std::strlen(name) == want.size() && std::memcmp(name, want.data(), want.size()) == 0;
}

const char* interned(std::string_view text) { return intern_string(std::string(text)); }

// Up to 7 children a byte comparison is cheaper than interning the wanted
// name; from 8 on, one interning pays for itself.
constexpr int kInternFromChildren = 8;
}  // namespace

Node* FirstChild(Node* node) {
  if (!node) return nullptr;
  EnsureChildrenLoaded(node);
  return node->children;
}

Node* FirstChild(Node* node, std::string_view name) {
  if (!node) return nullptr;
  EnsureChildrenLoaded(node);
  for (Node* ch = node->children; ch; ch = ch->nextSib) {
    if (name_is(ch, name)) return ch;
  }
  return nullptr;
}

Node* NextSibling(Node* node) { return node ? node->nextSib : nullptr; }

// The search starts after the given node, so passing each result back in steps through the
// remaining siblings of that name in order.
Node* NextSibling(Node* node, std::string_view name) {
  if (!node) return nullptr;
  for (Node* sib = node->nextSib; sib; sib = sib->nextSib) {
    if (name_is(sib, name)) return sib;
  }
  return nullptr;
}

// Reads the stored count as it stands; unlike FirstChild it does not load lazily skipped children
// first.
int NumChildren(Node* node) { return node ? node->numChildren : 0; }

Node* GetChildByName(Node* node, std::string_view name) {
  if (!node) return nullptr;
  EnsureChildrenLoaded(node);
  if (node->numChildren < kInternFromChildren) return FirstChild(node, name);
  const char* want = interned(name);
  // Interned texts are equal exactly when their pointers are, and addstringtotable fills the name
  // table with interned texts, so one pointer comparison per child is enough here.
  for (Node* ch = node->children; ch; ch = ch->nextSib) {
    if (ch->name == want) return ch;
  }
  return nullptr;
}

bool HasChild(Node* node, std::string_view name) { return GetChildByName(node, name) != nullptr; }

int CountChildrenNamed(Node* node, std::string_view name) {
  if (!node) return 0;
  EnsureChildrenLoaded(node);
  const char* want = interned(name);
  int count = 0;
  for (Node* ch = node->children; ch; ch = ch->nextSib) {
    if (ch->name == want) count++;
  }
  return count;
}

// Only integer nodes can match: a float 5.0 or a text "5" is passed over when looking for 5. A
// null name accepts a child of any name, and from_end returns the last match instead of the first.
Node* FindChildByInteger(Node* node, int64_t value, const char* name, bool from_end) {
  if (!node) return nullptr;
  EnsureChildrenLoaded(node);
  for (Node* ch = from_end ? node->lastChild : node->children; ch;
       ch = from_end ? ch->prevSib : ch->nextSib) {
    if (ch->nodeType == rltInt && ch->num == value && (!name || name_is(ch, name))) return ch;
  }
  return nullptr;
}

// Returns the index of the name, adding it when it is new, or -1 when there is no document or the
// table is full. Callers must check for -1 before using the result as an index.
int addstringtotable(std::string_view name, Doc* doc) {
  if (!doc) {
    debug_at_level(errShowBug, "RELOAD.ADDSTRINGTOTABLE: Unallocated string table!");
    return -1;
  }
  if (name.empty()) return 0;
  const char* text = interned(name);
  // The hash is keyed by pointer, which finds equal texts only because the key was interned first.
  auto found = doc->namehash.find(text);
  if (found != doc->namehash.end()) return found->second;
  // Indices are 16-bit signed in every node and on disk: a further name could
  // only be stored as an index the reader rejects.
  if (static_cast<int>(doc->names.size()) >= kMaxNames) {
    showbug("Error resizing string table");
    return -1;
  }
  int index = static_cast<int>(doc->names.size());
  doc->names.push_back(text);
  doc->namehash.emplace(text, index);
  return index;
}

// Fills a map from name index to handler number, so that NameIndexHandler needs one array access
// instead of comparing names. Each table is merged once per key; its number selects a bit that
// records this.
void BuildNameIndex(Doc* doc, std::span<const NameIndexEntry> table, int table_number,
                    int bitmap_bytes, int key, int extra) {
  if (!doc || table_number < 0) return;
  bool fresh = false;
  // Another key makes the old map meaningless, so both the map and the record of merged tables
  // start again from zero.
  if (doc->nameindex_key != key || doc->nameindex_bits.empty()) {
    doc->nameindex_key = key;
    doc->nameindex_map.assign(static_cast<size_t>(std::max(0, extra)) + doc->names.size(), 0);
    doc->nameindex_bits.assign(static_cast<size_t>(std::max(1, bitmap_bytes)), 0);
    fresh = true;
  }
  // Table 10, for example, is bit 2 of byte 1: 10 / 8 is 1 and 10 % 8 is 2, giving the mask 4.
  size_t byte = static_cast<size_t>(table_number) / 8;
  if (byte >= doc->nameindex_bits.size()) doc->nameindex_bits.resize(byte + 1, 0);
  uint8_t bit = static_cast<uint8_t>(1u << (table_number % 8));
  if (doc->nameindex_bits[byte] & bit) return;
  doc->nameindex_bits[byte] |= bit;
  size_t wanted = static_cast<size_t>(std::max(0, extra)) + doc->names.size();
  if (!fresh && doc->nameindex_map.size() < wanted) doc->nameindex_map.resize(wanted, 0);
  for (const NameIndexEntry& entry : table) {
    int index = addstringtotable(entry.name ? entry.name : "", doc);
    if (index < 0) continue;
    // More new names than the reserve: the map grows rather than being
    // written past its end.
    if (static_cast<size_t>(index) >= doc->nameindex_map.size()) {
      doc->nameindex_map.resize(static_cast<size_t>(index) + 1, 0);
    }
    doc->nameindex_map[index] = entry.handler;
  }
}

// Gives 0 when the name has no handler. A name added to the document after the map was built may
// have an index past its end, which also gives 0.
int NameIndexHandler(Node* node) {
  if (!node) return 0;
  const auto& map = node->doc->nameindex_map;
  if (node->namenum < 0 || static_cast<size_t>(node->namenum) >= map.size()) return 0;
  return map[node->namenum];
}

}  // namespace Reload
