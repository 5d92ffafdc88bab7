// The game's general settings document "general.reld" (root "general_data")
// and its readers. It is loaded lazily from the working folder on first use
// and stays open until close_general_reld; a missing or unreadable file gives
// an empty document, so every reader answers (with the defaults). It is
// written only by the document's writer (save_general_reld, storage).
//
// get_general_reld, get_general_reld_bool and get_general_reld_int are
// declared in core/needs_gamedata.h for the lower libraries. Main thread only.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "core/needs_gamedata.h"

// Frees the document when one is open; the next reader loads it again.
void close_general_reld();

// The limits of an integer setting: 0..100000 for
// "/mouse/move_hero/max_path_length", else the whole int32 range (logged
// with warn, since a setting edited in a menu should have limits).
std::pair<int32_t, int32_t> gen_int_limits(const std::string& path, bool warn);
// One frame of editing the integer setting at path in a settings menu;
// writes the node (made when missing) and returns true when the value
// changed.
bool general_reld_int_grabber(const std::string& path);
// "/title_options/titletext", "" when missing.
std::string get_title_text();
