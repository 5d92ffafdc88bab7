// Placeholders "${NAME}" in the Text slices of engine screens, replaced by
// live values: one walk over a tree and one code handler per screen.
#pragma once
#include <cstdint>
#include <string>

struct Slice;

// Called with the code as written between the braces and its replacement,
// which already holds the general answer (the code unchanged, or a global
// text code's value); a handler changes it only for its own codes.
using InsertCodeCallback = void (*)(const std::string& code, std::string& replacement,
                                    void* arg1, void* arg2, void* arg3);

// Expands the Text slices under slice (not slice itself), skipping plank
// holders and everything in them. Each Text slice keeps its placeholders
// (the first expansion saves them), so expanding again starts afresh.
void expand_slice_text_insert_codes(Slice* slice, InsertCodeCallback callback = nullptr,
                                    void* arg1 = nullptr, void* arg2 = nullptr,
                                    void* arg3 = nullptr);
// The scan itself: every "${name}" with at least two characters between the
// braces is handed to the callback; inserted text is not scanned again.
std::string expand_insert_codes(const std::string& text, InsertCodeCallback callback,
                                void* arg1, void* arg2, void* arg3);

// ---- The code handlers of the screens ------------------------------------------------
// arg1: const std::string* prompt.
void expand_prompt_insert_codes(const std::string& code, std::string& replacement, void* arg1,
                                void* arg2, void* arg3);
// arg1: int32_t* party slot.
void expand_status_screen_insert_codes(const std::string& code, std::string& replacement,
                                       void* arg1, void* arg2, void* arg3);
// arg1: int32_t* party slot, arg2: int32_t* stat number 0..11.
void expand_status_stat_insert_codes(const std::string& code, std::string& replacement,
                                     void* arg1, void* arg2, void* arg3);
// arg1: int32_t* inventory slot.
void expand_item_plank_insert_codes(const std::string& code, std::string& replacement,
                                    void* arg1, void* arg2, void* arg3);
// arg1: Slice* cursor plank or null, arg2: Slice* held plank or null.
void expand_item_screen_insert_codes(const std::string& code, std::string& replacement,
                                     void* arg1, void* arg2, void* arg3);
