// "${...}" codes in slice texts: the walk that fills a screen's (or a new
// plank's) texts from their unexpanded form, and the per-screen callbacks.
#pragma once
#include <string>

#include "core/textcodes.h"

struct Slice;

using InsertCodeCallback = EmbedCodeCallback;

// Expands the texts of slice's descendants (not slice itself), skipping
// planks nested inside; callback may be null.
void expand_slice_text_insert_codes(Slice* slice, InsertCodeCallback callback, void* arg1 = nullptr,
                                    void* arg2 = nullptr, void* arg3 = nullptr);
// Item planks: arg1 points at the inventory slot number (int32_t).
void expand_item_plank_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                    void* arg2, void* arg3);
// The item screen outside its planks: arg1 the cursor plank, arg2 the held one.
void expand_item_screen_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                     void* arg2, void* arg3);
// The status screen: arg1 points at the party slot number (int32_t); the stat
// planks also get arg2, pointing at the stat number.
void expand_status_screen_insert_codes(const std::string& code, std::string& replacement,
                                       void* arg1, void* arg2, void* arg3);
void expand_status_stat_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                     void* arg2, void* arg3);
