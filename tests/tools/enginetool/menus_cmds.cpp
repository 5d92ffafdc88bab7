// "enginetool menu-render GAME MENU OUT.bmp" and "enginetool textbox-render
// GAME BOX OUT.bmp": open GAME as the player does (tags off, no party), draw
// one menu record or one text box once on a game-sized page cleared to UI
// colour 0, write the page as an 8-bit BMP and print what was drawn.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/strutil.h"
#include "gamedata/game_opening.h"
#include "gamedata/general_settings.h"
#include "gamedata/palettes.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/palette.h"
#include "gfx/primitives.h"
#include "gfx/vpages.h"
#include "menus/menu_stack.h"
#include "menus/textbox.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "storage/folders.h"
#include "support/open_game_data.h"
#include "tools/enginetool/enginetool.h"

namespace {

// The game opened as the player opens it, its palette and UI colours loaded
// and its menu files named.
void open_game(const std::string& path) {
  // The folder names are set before open_game_data runs, and workingdir is built from tmpdir, so
  // the temporary folder has to be created first.
  log_dir = os_get_cwd() + "/";
  debug_in_startup = false;
  tmpdir = create_temp_dir();
  workingdir = tmpdir + "playing.tmp/";
  open_game_data(path);
  // The player draws with the game's own font; captions size the boxes.
  setfont(game_font_bits);
  // game_page clears with uilook and write_page exports with master_palette, so open_game must
  // have run before either of them.
  load_master_and_uicolors(0);
  setdrawpalette(master_palette);
  menu_files = MenuFiles{workingdir + "menus.bin", workingdir + "menuitem.bin"};
  reset_menu_stack();
}

// Clearing tmpdir after the folder is deleted keeps later code from building paths into a folder
// that is gone.
void close_game() {
  close_general_reld();
  killdir(tmpdir, true);
  tmpdir.clear();
}

// Width and height fall back separately: gen[194] = 0 with gen[195] = 240 gives a 320 by 240 page.
// The caller releases the page with free_page.
int game_page() {
  const int w = gen[194] > 0 ? gen[194] : 320, h = gen[195] > 0 ? gen[195] : 200;
  Frame* f = frame_new(w, h, 1, true);
  const int page = register_page(f);
  // Drops the local handle only; from here on the frame is reached through vpage_frame(page).
  frame_unload(&f);
  frame_clear(vpage_frame(page), uilook[0]);
  vpage = page;
  return page;
}

bool write_page(int page, const std::string& out) {
  std::error_code ec;
  // An output file left by an earlier run would satisfy the check below, so it is removed first.
  // The error_code overload does not throw when there is nothing to remove.
  std::filesystem::remove(out, ec);
  frame_export_bmp8(out, vpage_frame(page), master_palette);
  return std::filesystem::is_regular_file(out, ec);
}

// The whole text must be a number: "12x" stops after 2 of 3 characters and fails. Empty or
// oversized text makes stol throw, which also gives false. On failure value is left as it was.
bool parse_number(const std::string& text, int32_t& value) {
  try {
    size_t used = 0;
    const long v = std::stol(text, &used);
    if (used != text.size() || v < -2147483647L || v > 2147483647L) return false;
    value = static_cast<int32_t>(v);
    return true;
  } catch (...) {
    return false;
  }
}

int menu_render(const EngineArgs& args) {
  int32_t record = 0;
  // Checked before the game is opened, so a bad argument returns with no temporary folder to
  // delete.
  if (!parse_number(args[1], record)) return engine_fail("MENU must be a number: " + args[1]);
  open_game(args[0]);
  const int page = game_page();
  add_open_menu(record, false);
  // Both references point into the menu stack and must not be used after reset_menu_stack below.
  MenuDef& menu = *menus[topmenu];
  MenuState& state = mstates[topmenu];
  draw_menu(menu, state, page);
  std::printf("rect=%d,%d,%d,%d\n", menu.rect.x, menu.rect.y, menu.rect.wide, menu.rect.high);
  std::printf("pt=%d\ntop=%d\nsize=%d\n", state.pt, state.top, state.size);
  std::string disabled;
  for (size_t i = 0; i < menu.items.size(); ++i) {
    const MenuDefItem& item = *menu.items[i];
    std::printf("%s %zu=%s\n", menu_item_visible(item) ? "item" : "hidden", i, item.text.c_str());
    // Collects the indices as a comma list, so items 1 and 3 give "1,3". Hidden items count too if
    // they are disabled.
    if (item.disabled) disabled += (disabled.empty() ? "" : ",") + std::to_string(i);
  }
  std::printf("disabled=%s\n", disabled.c_str());
  // The result is held until the cleanup is done, so a failed write still frees the page and the
  // temporary folder.
  const bool written = write_page(page, args[2]);
  reset_menu_stack();
  free_page(page);
  close_game();
  return written ? 0 : engine_fail("cannot write " + args[2]);
}

// textbox_layer takes a function, not a slice, so the container is kept here for layer() to
// return.
Slice* render_layer = nullptr;
Slice* layer() { return render_layer; }

int textbox_render(const EngineArgs& args) {
  int32_t number = 0;
  if (!parse_number(args[1], number)) return engine_fail("BOX must be a number: " + args[1]);
  open_game(args[0]);
  const int page = game_page();
  Frame* frame = vpage_frame(page);
  render_layer = NewSliceByType(slContainer, nullptr);
  render_layer->Width = frame->w;
  render_layer->Height = frame->h;
  textbox_layer = layer;
  loadshowtextbox(number);
  int status = 0;
  if (!txt.showing) {
    // A box that does not show leaves instead_box negated, so -12 prints as script=12. No picture
    // is written and the status stays 0.
    std::printf("script=%d\n", -txt.box.instead_box);
  } else {
    while (!txt.fully_shown) textbox_reveal_tick();
    // The text has been revealed to its end by now, so the picture holds all of it.
    std::printf("box=%d\nheight=%d\n", txt.box_number, textbox_height(txt.box));
    for (int i = 0; i < 8; ++i)
      if (txt.box.text[i].find_first_not_of(' ') != std::string::npos)
        std::printf("line %d=%s\n", i, txt.box.text[i].c_str());
    if (txt.box.has_choices)
      for (int i = 0; i < 2; ++i) std::printf("choice %d=%s\n", i, txt.box.choice_caption[i].c_str());
    RefreshSliceScreenPos(render_layer);
    DrawSlice(render_layer, page);
    if (!write_page(page, args[2])) status = engine_fail("cannot write " + args[2]);
  }
  // The text box state is reset while its layer still exists; only then is the container deleted
  // and the hook pointed at a function that returns null.
  reset_textbox_state();
  DeleteSlice(&render_layer, 0);
  textbox_layer = [] { return static_cast<Slice*>(nullptr); };
  reset_menu_stack();
  free_page(page);
  close_game();
  return status;
}

// The handlers index args[0] to args[2] without looking at the size, so they depend on the count
// of 3 given here.
const EngineCommand menu_render_command("menu-render", "GAME MENU OUT.bmp", 3, menu_render);
const EngineCommand textbox_render_command("textbox-render", "GAME BOX OUT.bmp", 3,
                                           textbox_render);

}  // namespace
