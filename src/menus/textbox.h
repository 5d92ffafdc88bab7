// Text boxes: the record of one box, the ".say" reader, and the one box on
// screen with its reveal, choices and after-actions.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "core/needs_menus.h"

struct Slice;

struct TextBox {
  std::array<std::string, 8> text;
  int32_t instead_condition = 0, instead_box = 0;
  int32_t set_tags_condition = 0, set_tag_1 = 0, set_tag_2 = 0;
  int32_t battle_condition = 0, battle_formation = 0;
  int32_t shop_condition = 0, shop_or_inn = 0;
  int32_t hero_condition = 0, hero_add_remove = 0, hero_swap = 0, hero_lock = 0;
  int32_t next_condition = 0, next_box = 0;
  int32_t money_condition = 0, money_change = 0;
  int32_t door_condition = 0, door = 0;
  int32_t item_condition = 0, item_change = 0;
  int32_t menu_condition = 0, menu_record = 0;
  int32_t game_condition = 0, delete_slot = 0, save_slot = 0, load_slot = 0;
  int32_t has_choices = 0;
  std::array<std::string, 2> choice_caption;
  std::array<int32_t, 2> choice_tag{};
  int32_t no_box = 0, opaque = 0, restore_music = 0, portrait_box = 0,
          stop_sound_on_close = 0, backdrop_transparent = 0;
  int32_t vertical_pos = 0;
  int32_t shrink = 0;
  int32_t text_color = 0;
  int32_t box_style = 0;
  int32_t backdrop = 0;
  int32_t music = 0;
  int32_t sound_effect = 0;
  int32_t line_sound = 0;
  int32_t portrait_type = 0, portrait_id = 0, portrait_palette = 0;
  int32_t portrait_x = 0, portrait_y = 0;
};

// Fills box from record number of the ".say" lump; an invalid number logs
// and gives box 0 (an empty box for 0 itself).
void LoadTextBox(TextBox& box, int32_t number);
// Lines 0 to the last non-blank one, joined with separator.
std::string textbox_lines_joined(const TextBox& box, const std::string& separator);

// The box on screen.
struct TextBoxState {
  int32_t box_number = 0;
  TextBox box;
  bool showing = false;
  bool fully_shown = false;
  int32_t line_counter = -1;
  MenuState choice_state;
  int32_t saved_song = -1;
  Slice* slices = nullptr;
  std::string description;
};
extern TextBoxState txt;
// Back to no box (the game's reset); deletes the box's slices.
void reset_textbox_state();

// The parent of text box slices (the game's text-box layer; tests set it).
extern Slice* (*textbox_layer)();

void loadshowtextbox(int32_t number);
void after_textbox_actions();
void build_textbox_slices(Slice*& slices, const TextBox& box, Slice* parent);
int32_t textbox_height(const TextBox& box);
void textbox_reveal_tick();
bool via_mouse_textbox_advance();
