// Starting a text box: its instead chain, the effects of showing it, its
// slices, and the per-tick reveal of its lines.
#include <algorithm>
#include <set>

#include "backends/audio.h"
#include "backends/sfx.h"
#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/tags.h"
#include "core/textcodes.h"
#include "core/strutil.h"
#include "gamedata/hero_defs.h"
#include "gfx/spriteset.h"
#include "menus/box_styles.h"
#include "menus/menu_stack.h"
#include "menus/needs_game.h"
#include "menus/needs_savegame.h"
#include "menus/needs_script.h"
#include "menus/textbox.h"
#include "gamedata/needs_game.h"
#include "slices/slice.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_search.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

// The one text box on show. loadshowtextbox fills it, textbox_reveal_tick advances it and
// reset_textbox_state empties it; it holds the pointer to the box's slice tree.
TextBoxState txt;

namespace {
constexpr int kUiMenuItem = 1;
constexpr int kUiText = 13;
constexpr int kUiHover = 37;
// Beyond this many redirections a chain is treated as a cycle.
constexpr int kMaxRedirections = 100;

// The game's text-box layer, when its slice tree exists.
Slice* game_textbox_layer() { return SliceTable.TextboxLayer; }

// An empty line counts as blank too, since nothing other than a space is found in it.
bool blank(const std::string& line) {
  return line.find_first_not_of(' ') == std::string::npos;
}

// Sound words are stored one higher than the sound's number, so 0 means no sound and 5 restarts
// sound 4.
void restart_sound(int32_t word) {
  if (word == 0) return;
  stopsfx(word - 1);
  play_sfx_by_id(word - 1, 0, 1.0f);
}

// An invisible box is still created, with no border or fill, because its children need it as a
// parent for their position.
Slice* new_rect(Slice* parent, int32_t lookup, int32_t style, bool translucent, bool invisible) {
  RectangleSliceData dat;
  // A bad style from the data is reported once (not per box) and the box
  // is left out.
  if (!invisible && !check_box_style(style)) invisible = true;
  if (invisible) {
    dat.border = -2;
    dat.translucent = transHollow;
  } else {
    rectangle_apply_box_style(dat, style);
    dat.translucent = translucent ? transFuzzy : transOpaque;
  }
  Slice* s = NewRectangleSlice(parent, dat);
  s->Lookup = lookup;
  return s;
}

Slice* new_text(Slice* parent, int32_t lookup, const std::string& text, int32_t colour) {
  TextSliceData dat;
  dat.s = text;
  dat.col = colour;
  dat.outline = 1;
  Slice* s = NewTextSlice(parent, dat);
  s->Lookup = lookup;
  return s;
}

// The portrait sprite and palette a box asks for; false when none.
bool portrait_of(const TextBox& box, int32_t& sprite, int32_t& palette) {
  // Type 1 names a sprite directly and returns at once. Types 2 to 4 only work out a party slot,
  // which the end of the function turns into a sprite. The two outputs mean something only when
  // the result is true.
  int32_t slot = -1;
  switch (box.portrait_type) {
    case 1:
      sprite = box.portrait_id;
      palette = box.portrait_palette;
      return sprite >= 0;
    case 2: slot = rank_to_party_slot(box.portrait_id); break;
    case 3: slot = box.portrait_id; break;
    case 4:
      slot = findhero(box.portrait_id);
      if (slot < 0 && box.portrait_id >= 0) {
        // Not in the party: the portrait the hero's definition gives.
        HeroDef def;
        loadherodata(def, box.portrait_id);
        sprite = def.portrait_pic;
        palette = def.portrait_pal;
        return sprite >= 0;
      }
      break;
    default: return false;
  }
  // The range is checked first, so party_slot_portrait is asked only about slots 0 to 40.
  if (slot < 0 || slot > 40) return false;
  return party_slot_portrait(slot, sprite, palette) && sprite >= 0;
}
}  // namespace

// A replaceable hook: loadshowtextbox calls it each time it shows a box, so the parent can be
// changed without touching that function.
Slice* (*textbox_layer)() = game_textbox_layer;

// The slices go first, because assigning a fresh state would overwrite the only pointer to them
// kept here.
void reset_textbox_state() {
  if (txt.slices) DeleteSlice(&txt.slices, 0);
  txt = TextBoxState{};
}

// A shrink of 0 or more sets the height directly: 10 gives 88 - 40 = 48. A negative one fits the
// box to its last line that isn't blank, so blank lines in the middle still count.
int32_t textbox_height(const TextBox& box) {
  if (box.shrink >= 0) return 88 - 4 * box.shrink;
  int k = -1;
  for (int i = 0; i < 8; ++i)
    if (!blank(box.text[i])) k = i;
  if (k < 0) return 88;
  const int32_t h = 10 * k + 20;
  if (h <= 24) return 16;
  if (h <= 31) return 32;
  return h;
}

// Replaces any tree already in slices, and leaves the new root there for the caller. The text must
// have its codes expanded beforehand, since it is copied into the text slice as it stands.
void build_textbox_slices(Slice*& slices, const TextBox& box, Slice* parent) {
  if (slices) DeleteSlice(&slices, 0);
  Slice* root = NewSliceByType(slContainer, parent, SL_TEXTBOX_ROOT);
  root->Fill = 1;
  slices = root;
  Slice* rect = new_rect(root, SL_TEXTBOX_BOX, box.box_style, !box.opaque, box.no_box != 0);
  rect->X = 0;
  rect->Y = box.vertical_pos * 4 + 4;
  rect->Width = 312;
  rect->Height = textbox_height(box);
  rect->AlignHoriz = rect->AnchorHoriz = alignCenter;
  rect->AlignVert = rect->AnchorVert = alignTop;
  rect->PaddingTop = rect->PaddingBottom = 3;
  rect->PaddingLeft = rect->PaddingRight = 4;
  std::string all;
  for (const std::string& line : box.text) all += line + "\n";
  // A colour below 1 selects the UI text colour, coded as -(13 + 1) = -14.
  Slice* text = new_text(rect, SL_TEXTBOX_TEXT, all, box.text_color < 1 ? -(kUiText + 1) : box.text_color);
  text->Fill = 1;
  // No line is shown at first; textbox_reveal_tick raises the limit.
  GetTextSliceData(text)->line_limit = 0;

  int32_t sprite = -1, palette = -1;
  if (portrait_of(box, sprite, palette)) {
    Slice* pbox = new_rect(rect, SL_TEXTBOX_PORTRAIT_BOX, box.box_style, true, !box.portrait_box);
    // The 4 and 3 taken off cancel the left and top padding of the main box, so the stored
    // position counts from its outer edge.
    pbox->X = box.portrait_x - 4;
    pbox->Y = box.portrait_y - 3;
    SpriteSliceData dat;
    dat.spritetype = sprTypePortrait;
    dat.record = sprite;
    dat.pal = palette;
    Slice* portrait = NewSpriteSlice(pbox, dat);
    portrait->Lookup = SL_TEXTBOX_PORTRAIT;
    // The size is copied after the sprite slice is made, since it comes from that slice.
    pbox->Width = portrait->Width;
    pbox->Height = portrait->Height;
  }

  if (box.has_choices) {
    Slice* cbox = new_rect(root, SL_TEXTBOX_CHOICE_BOX, box.box_style, false, false);
    // The width allows 8 pixels for each character of the longer caption: "Yes" and "No" give 3 *
    // 8 + 10 = 34.
    const size_t longest = std::max(box.choice_caption[0].size(), box.choice_caption[1].size());
    cbox->Width = 8 * static_cast<int32_t>(longest) + 10;
    cbox->Height = 24;
    cbox->AlignHoriz = cbox->AnchorHoriz = alignCenter;
    const int32_t below = rect->Y + rect->Height + 12;
    // The choices sit 12 below the main box unless that is too low. On a root 200 high, a box at Y
    // 84 with height 88 gives 184, past the limit of 172, so they go to Y 32 instead. A root with
    // no height yet skips this test.
    cbox->Y = below > root->Height - 28 && root->Height > 0 ? 32 : below;
    for (int i = 0; i < 2; ++i) {
      Slice* c = new_text(cbox, i ? SL_TEXTBOX_CHOICE1 : SL_TEXTBOX_CHOICE0, box.choice_caption[i],
                          -(kUiMenuItem + 1));
      c->AlignHoriz = c->AnchorHoriz = alignCenter;
      c->Y = i ? 12 : 2;
    }
  }
}

// Follows the instead chain first, and applies tags, music, sounds and menus only for the box it
// ends on. A negative instead box runs a script and shows nothing, so txt.showing is left as it
// was.
void loadshowtextbox(int32_t number) {
  std::set<int32_t> visited;
  for (int redirections = 0;; ++redirections) {
    txt.description = "Textbox " + std::to_string(number);
    LoadTextBox(txt.box, number);
    // This comes before the visited set is updated, so that loop detection sees the number of the
    // box really loaded.
    if (number < 0 || number > gen[39]) number = 0;   // the box loaded in its place
    visited.insert(number);
    if (!tag_is_set(txt.box.instead_condition, 0)) break;
    const int32_t to = txt.box.instead_box;
    if (to < 0) {
      trigger_script(-to, {}, "textbox instead", "box " + std::to_string(number));
      textbox_speaker_npc = -1;
      txt.description.clear();
      return;
    }
    // An instead box of 0, or the box itself, means no redirection.
    if (to == number || to == 0) break;
    // A cycle of redirections whose conditions all hold would never end:
    // stop at the box that leads back and show it.
    if (visited.count(to) || redirections >= kMaxRedirections) {
      debug("Textbox instead loop at box " + std::to_string(number));
      break;
    }
    number = to;
  }
  txt.choice_state = MenuState{};
  txt.choice_state.pt = 0;
  txt.choice_state.last = 1;
  txt.choice_state.size = 2;
  txt.choice_state.hover = -1;
  txt.box_number = number;
  // The codes are expanded in the loaded copy, before the slices are built and before the reveal
  // tests lines for blankness.
  for (std::string& line : txt.box.text) embedtext(line, 38);
  if (tag_is_set(txt.box.set_tags_condition, 0)) {
    set_tag(txt.box.set_tag_1, tag_by_sign);
    set_tag(txt.box.set_tag_2, tag_by_sign);
    update_menu_items();
    update_achievements_from_tags();
  }
  if (txt.box.has_choices) restart_sound(gen[173]);
  gen[58] = txt.box.backdrop;
  // Music is stored one higher than the song number: 4 plays song 3, 0 leaves the current song
  // alone and a negative value stops it. The playing song is saved before either change, since
  // afterwards current_song may no longer name it.
  if (txt.box.music > 0) {
    txt.saved_song = current_song;
    wanted_song_play(txt.box.music - 1);
  } else if (txt.box.music < 0) {
    txt.saved_song = current_song;
    stopsong();
  }
  if (txt.box.sound_effect > 0) play_sfx_by_id(txt.box.sound_effect - 1, 0, 1.0f);
  if (tag_is_set(txt.box.menu_condition, 0)) add_open_menu(txt.box.menu_record, false);
  txt.showing = true;
  txt.fully_shown = false;
  txt.line_counter = -1;
  build_textbox_slices(txt.slices, txt.box, textbox_layer());
  if (get_general_reld_bool("/mouse/move_hero/cancel_on_textbox")) cancel_mouse_walk();
  txt.description.clear();
}

void textbox_reveal_tick() {
  static bool flash = false;
  flash = !flash;
  txt.choice_state.tog = flash ? 1 : 0;
  if (!txt.fully_shown) {
    txt.line_counter += 1;
    const int i = txt.line_counter;
    // Blank lines take their tick but make no sound. A line_sound of 0 plays the game's default
    // from gen[176], and a negative one is silent.
    if (i >= 0 && i < 8 && !blank(txt.box.text[i])) {
      if (txt.box.line_sound > 0) menu_sound(txt.box.line_sound);
      else if (txt.box.line_sound == 0) menu_sound(gen[176]);
    }
    if (txt.line_counter >= 7) txt.fully_shown = true;
  }
  if (txt.slices) {
    if (Slice* text = LookupSlice(SL_TEXTBOX_TEXT, txt.slices))
      GetTextSliceData(text)->line_limit = txt.fully_shown ? -1 : txt.line_counter;
  }
  if (txt.box.has_choices && txt.slices) {
    for (int i = 0; i < 2; ++i) {
      Slice* c = LookupSlice(i ? SL_TEXTBOX_CHOICE1 : SL_TEXTBOX_CHOICE0, txt.slices);
      if (!c) continue;
      int32_t colour = i == txt.choice_state.hover ? -(kUiHover + 1) : -(kUiMenuItem + 1);
      // The selected choice takes precedence over the hovered one and alternates between two
      // colours as flash flips.
      if (i == txt.choice_state.pt) colour = flash ? -5 : -4;
      GetTextSliceData(c)->col = colour;
    }
  }
}

// The touch setting counts only on a mobile system, while the click setting counts everywhere.
bool via_mouse_textbox_advance() {
  if (get_general_reld_bool("/mouse/click_textboxes")) return true;
  return running_on_mobile() && get_general_reld_bool("/mobile_options/touch_textboxes/enabled");
}
