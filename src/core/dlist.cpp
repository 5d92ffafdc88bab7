#include "core/dlist.h"

#include <cstring>

namespace {

// The links are read and written through memcpy: items are plain records of
// any type, and the offset only says where the two pointers lie.
DListItemLinks links_of(const DList& list, const void* item) {
  DListItemLinks l;
  std::memcpy(&l, static_cast<const char*>(item) + list.memberoffset, sizeof l);
  return l;
}

void set_next(const DList& list, void* item, void* next) {
  std::memcpy(static_cast<char*>(item) + list.memberoffset, &next, sizeof next);
}

void set_prev(const DList& list, void* item, void* prev) {
  std::memcpy(static_cast<char*>(item) + list.memberoffset + sizeof(void*), &prev, sizeof prev);
}

}  // namespace

void dlist_construct(DList& list, int32_t link_offset) {
  list.numitems = 0;
  list.first = nullptr;
  list.last = nullptr;
  list.memberoffset = link_offset;
}

int32_t dlist_find(const DList& list, const void* item) {
  int32_t pos = 0;
  for (const void* it = list.first; it; it = links_of(list, it).next, ++pos) {
    if (it == item) return pos;
  }
  return -1;
}

void dlist_insert_before(DList& list, void* before, void* item) {
  if (!item) return;
  void* prev = before ? links_of(list, before).prev : list.last;
  set_next(list, item, before);
  set_prev(list, item, prev);
  if (prev) {
    set_next(list, prev, item);
  } else {
    list.first = item;
  }
  if (before) {
    set_prev(list, before, item);
  } else {
    list.last = item;
  }
  list.numitems++;
}

void dlist_remove(DList& list, void* item) {
  if (!item) return;
  const DListItemLinks l = links_of(list, item);
  // An unlinked item has no next link and is not the last one.
  if (!l.next && list.last != item) return;
  if (l.prev) {
    set_next(list, l.prev, l.next);
  } else {
    list.first = l.next;
  }
  if (l.next) {
    set_prev(list, l.next, l.prev);
  } else {
    list.last = l.prev;
  }
  set_next(list, item, nullptr);
  set_prev(list, item, nullptr);
  list.numitems--;
}
