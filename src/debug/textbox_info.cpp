/*
 * Builds a text describing the text box on screen and draws it along the bottom of a page. The
 * text gives the box number, the speaking NPC if there is one, and what the box will do
 * afterwards, with the tag condition of each action. Building it is separate from drawing it, so
 * the text can be had without a page. The two tag helpers treat tags 0, 1 and -1 as fixed answers
 * instead of looking them up.
 */
#include "debug/textbox_info.h"

#include <cstdlib>

#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/strutil.h"   // onoff_caption
#include "gamedata/maps/npc_instances.h"
#include "gamedata/names.h"
#include "gamedata/needs_game.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "gfx/frame.h"
#include "menus/textbox.h"
#include "script/script_names.h"

namespace {
constexpr int kUIText = 13;
int ui_colour(int k) { return k >= 0 && size_t(k) < uilook.size() ? uilook[size_t(k)] : 0; }
}  // namespace

// A positive tag asks for the tag to be on and a negative one for it to be off, so the number and
// the sign are shown separately.
std::string tag_condition_text(int32_t tag, const std::string& text_for_zero, int32_t max_width) {
  if (tag == 0) return text_for_zero;
  if (tag == 1) return "NEVER";
  if (tag == -1) return "ALWAYS";
  const int32_t number = int32_t(std::abs(int64_t{tag}));
  // The closing bracket is left off and its width reserved, so that a long tag name is cut but the
  // bracket stays.
  const std::string text = "IF TAG " + std::to_string(number) + "=" + onoff_caption(tag) + " (" + load_tag_name(number);
  return text_truncate(text, max_width - textwidth(")")) + ")";
}

// Gives an empty string for an action that cannot happen, so the caller can join all the results
// without testing them.
std::string conditional_tag_caption(int32_t tag, const std::string& caption) {
  if (tag == 0 || tag == 1) return "";
  if (tag == -1) return "[" + caption + "] ";
  return "[" + caption + ":tag" + std::to_string(std::abs(int64_t{tag})) + " " + onoff_caption(tag) + "] ";
}

std::string textbox_debug_info_text(const TextBox& box, int32_t number, int32_t speaker,
                                    int32_t screen_width) {
  std::string text = "Text box " + std::to_string(number);
  // Speaker index 3 is shown as ref -1 - 3 = -4. An id of 5 or -5 is shown as ID 4.
  if (speaker >= 0 && speaker < kMaxNPCInstances) {
    const int64_t id = npc[size_t(speaker)].id;
    text += "\nSpeaker: NPC ref " + std::to_string(-1 - int64_t{speaker}) + " (ID " +
            std::to_string(std::abs(id) - 1) + ")";
  }
  std::string actions;
  // Zero means nothing follows, a negative number a script and a positive one a box: -12 runs
  // script 12. The 96 pixels leave room for that ending after the condition.
  if (box.next_box != 0) {
    actions += tag_condition_text(box.next_condition, "NEVER", screen_width - 96);
    if (box.next_box < 0) actions += ": run " + scriptname(-box.next_box);
    else actions += ": box " + std::to_string(box.next_box);
    actions += "\n";
  }
  actions += conditional_tag_caption(box.battle_condition, "Battle");
  actions += conditional_tag_caption(box.door_condition, "Door");
  actions += conditional_tag_caption(box.money_condition, "Money");
  actions += conditional_tag_caption(box.item_condition, "Item");
  actions += conditional_tag_caption(box.shop_condition, "Shop/Inn");
  actions += conditional_tag_caption(box.hero_condition, "Party change");
  actions += conditional_tag_caption(box.game_condition, "Game saving");
  if (box.restore_music) actions += "[Restore music] ";
  if (!actions.empty()) text += "\nActions afterwards:\n" + actions;
  return text;
}

void show_textbox_debug_info(int page_number) {
  if (!txt.showing) return;
  const int target = page_number < 0 ? dpage : page_number;
  Frame* page = vpage_frame(target);
  if (!page) return;
  const std::string text = textbox_debug_info_text(txt.box, txt.box_number, textbox_speaker_npc, page->w);
  // Measured with the same width and wrapping as the drawing below, so that the last line ends at
  // the page's bottom edge.
  const XYPair size = textsize(text, page->w, 1, true, target);
  draw_text_on_box(text, 0, page->h - size.y, ui_colour(kUIText), target, true, page->w, true, 1);
}
