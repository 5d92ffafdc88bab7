// An intrusive doubly linked list: the list links records that their owners
// allocate and free, through two pointer fields inside each record (its next
// item, then its previous item) at a fixed byte offset. The list never owns
// its items. Menu definitions thread their items through it, the sprite
// cache its unused entries.
#pragma once
#include <cstddef>
#include <cstdint>

struct DList {
  int32_t numitems = 0;
  void* first = nullptr;
  void* last = nullptr;
  int32_t memberoffset = 0;   // byte position of the {next, prev} links in an item
};

// The links inside an item, at the list's offset.
struct DListItemLinks {
  void* next;
  void* prev;
};

// An empty list whose items keep their links at link_offset, usually
// offsetof(Record, next) with prev the field right after it.
void dlist_construct(DList& list, int32_t link_offset);
// The item's 0-based position from the first item, or -1 when not linked.
int32_t dlist_find(const DList& list, const void* item);
// Links item directly before `before`, or at the end when before is null.
void dlist_insert_before(DList& list, void* before, void* item);
// Unlinks item; nothing when it is not linked.
void dlist_remove(DList& list, void* item);
