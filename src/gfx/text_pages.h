// Video pages as the text functions address them.
#pragma once

struct Frame;

// The Frame of video page `page` (-1: vpage), or null for a number that
// names no page.
Frame* text_page_frame(int page);
