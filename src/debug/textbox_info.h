// The text box info overlay: which box is showing, who speaks it and what
// happens when it closes, with the tag condition of each action.
#pragma once
#include <cstdint>
#include <string>

struct TextBox;

std::string tag_condition_text(int32_t tag, const std::string& text_for_zero, int32_t max_width);
std::string conditional_tag_caption(int32_t tag, const std::string& caption);
// The overlay's text for box (number) spoken by NPC instance speaker (-1 none).
std::string textbox_debug_info_text(const TextBox& box, int32_t number, int32_t speaker,
                                    int32_t screen_width);
// Draws the text of the showing box at the bottom of page (-1: the page the
// map screen is drawing).
void show_textbox_debug_info(int page = -1);
