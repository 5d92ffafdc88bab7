// Video pages: the Frames that screens are drawn on, addressed by number.
//
// vpages holds one counted reference per non-null slot; a freed page leaves
// a null slot that the next register_page reuses, so page numbers stay
// stable while a screen holds them. The page operations themselves
// (register_page, free_page, compat_page_view, compat_page_new,
// duplicate_page) are Frame operations, declared in gfx/frame.h;
// allocatepage is declared with the other frame-loop calls in
// core/needs_backends.h.
#pragma once
#include <cstdint>
#include <vector>

struct Frame;

extern std::vector<Frame*> vpages;

// The Frame of page number `page`, or null when the number names no slot or
// the slot is empty. No reference is taken: the page table keeps the Frame
// alive until the page is freed. Every drawing call that takes a page number
// looks its Frame up here.
Frame* vpage_frame(int32_t page);

// Whether `page` names a slot that holds a Frame.
bool vpage_exists(int32_t page);
