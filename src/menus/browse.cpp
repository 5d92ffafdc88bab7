// The file and game browser's screen: the listing under a cursor, folder
// changes, type-to-select, help and the info line.
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "backends/keyqueries.h"
#include "core/needs_backends.h"
#include "menus/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/needs_menus.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/version.h"
#include "backends/audio.h"
#include "core/needs_gfx.h"
#include "core/strutil.h"
#include "gfx/colormatch.h"
#include "gfx/blit.h"
#include "gfx/fades.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/vpages.h"
#include "gfx/primitives.h"
#include "gfx/text.h"
#include "menus/box_styles.h"
#include "menus/browse_listing.h"
#include "menus/browse_state.h"
#include "menus/file_previewers.h"
#include "menus/menu_state.h"
#include "menus/modal_keys.h"
#include "slices/slice_layout.h"
#include "storage/fileprompt.h"
#include "storage/folders.h"

namespace {

constexpr int kF1 = 59, kF5 = 63, kBackspace = 14, kCtrl = 29, kH = 35, kP = 25, kSpace = 57;

// Carries the last place browsed from one call of browse() to the next, and is the start when the
// caller passes an empty default_path. After a pick it holds the picked path, file name included,
// which browse() splits again on the next start.
std::string last_browsed_folder;

int list_size(bool game_browser) {
  // The result is one less than the rows that fit, as draw_browser counts from top to top + size
  // inclusive. At 200 pixels high, (200 - 37) / 9 is 18, so the size is 17; the game browser gives
  // up 10 pixels for its version line and gets 16.
  const XYPair res = get_resolution();
  return (res.y - 37 - (game_browser ? 10 : 0)) / 9 - 1;
}

// The browser draws in its own look: 32-bit pages and the built-in font. It
// keeps what pages 2 and 3 held (switching the depth back would clear them)
// and puts the game's font and page depth back when it goes.
class BrowserLook {
 public:
  BrowserLook() : was_8bit_(vpage_bitdepth != 32) {
    for (int i = 0; i < 2; ++i)
      if (Frame* page = vpage_frame(2 + i)) kept_[i] = frame_duplicate(page);
    switch_to_32bit_vpages();
    std::vector<int32_t> bits;
    get_builtin_font(bits);
    setfont(bits);
  }
  ~BrowserLook() {
    setfont(game_font_bits);
    // The depth has to go back before the kept copies are drawn, since the switch clears the pages
    // they are drawn onto. A copy is freed even if its page no longer exists.
    if (was_8bit_) switch_to_8bit_vpages();
    for (int i = 0; i < 2; ++i) {
      if (!kept_[i]) continue;
      if (Frame* page = vpage_frame(2 + i)) frame_draw(kept_[i], nullptr, 0, 0, false, page);
      frame_unload(&kept_[i]);
    }
  }
  // The kept frames are freed in the destructor, so a copied object would free them twice.
  BrowserLook(const BrowserLook&) = delete;
  BrowserLook& operator=(const BrowserLook&) = delete;

 private:
  bool was_8bit_;
  Frame* kept_[2] = {};
};

// The rows' rectangle that the mouse is tested against: the full width,
// from the first row down.
void place_rows(BrowserState& state) {
  const XYPair res = get_resolution();
  // Runs before the first listing and again after a resize. The top of 20 and the spacing of 9
  // must match where draw_browser prints its rows, or the mouse would pick a different row from
  // the one under it.
  state.menu.size = list_size(state.is_game_browser);
  state.menu.rect = RectType{0, 20, 320, res.y - 20};
  state.menu.has_rect = -1;
  state.menu.spacing = 9;
  state.preview_area = {res.x - 322, res.y - 2};
}

// Shown while a drive is asked whether it is ready, which can be slow.
void show_reading(const BrowserState& state) {
  rectangle(5, state.menu.size * 9 + 32, 310, 12, boxlook[0].bgcol, vpage);
  textcolor(uilook[13], 0);
  printstr("Reading...", 8, state.menu.size * 9 + 34, vpage);
  setvispage(vpage, false);
}

void update_browse_info(std::vector<BrowseMenuEntry>& entries, BrowserState& state) {
  // The old preview goes first, so that moving to a folder, a drive or an unusable file leaves no
  // stale preview beside the list.
  if (state.previewer) state.previewer->unload();
  if (state.menu.pt < 0 || state.menu.pt >= static_cast<int>(entries.size())) return;
  const BrowseMenuEntry& e = entries[state.menu.pt];
  switch (e.kind) {
    case bkDrive: state.info = "Drive"; break;
    case bkParentDir: state.info = "Directory"; break;
    case bkSubDir: state.info = "Subdirectory"; break;
    case bkRoot: state.info = "Root directory"; break;
    default:
      state.info = e.about;
      if (e.kind == bkSelectable && state.previewer) state.previewer->preview(state.nowdir + e.filename, state);
  }
}

void colours_of(int kind, int& fg, int& bg) {
  const int blue_grey = nearest_palette_colour(master_palette, 128, 132, 208);
  switch (kind) {
    case bkDrive: fg = uilook[1]; bg = uilook[7]; break;
    case bkParentDir: case bkRoot: fg = blue_grey; bg = uilook[2]; break;
    case bkSubDir: fg = blue_grey; bg = uilook[0]; break;
    case bkUnselectable: fg = uilook[2]; bg = uilook[0]; break;
    default: fg = uilook[1]; bg = uilook[0];
  }
}

void draw_browser(std::vector<BrowseMenuEntry>& entries, BrowserState& state, const TypingSelectState& typing,
                  int32_t typed_at, int page) {
  clear_page(page, 0);
  edgeboxstyle(4, 3, 312, 14, 0, page);
  std::string title = state.nowdir;
  if (state.is_game_browser && state.menu.pt >= 0 && state.menu.pt < static_cast<int>(entries.size()) &&
      entries[state.menu.pt].kind == bkSelectable)
    title += entries[state.menu.pt].filename;
  // A long path loses characters from the front until it fits. The first pass swaps four
  // characters for three dots; each later one drops the dots and one more character, so every pass
  // shortens the title by one.
  title = decode_filename(title);
  while (textwidth(title) > 304 && title.size() > 3) title = "..." + title.substr(4);
  textcolor(uilook[13], 0);
  printstr(title, 8, 6, page);
  textcolor(uilook[1], 0);
  printstr(">", 0, 20 + 9 * (state.menu.pt - state.menu.top), page);
  for (int row = state.menu.top; row <= std::min(state.menu.last, state.menu.top + state.menu.size); ++row) {
    int fg, bg;
    colours_of(entries[row].kind, fg, bg);
    if (row == state.menu.hover) fg = uilook[37];
    std::string caption = entries[row].caption;
    // Coloured rows are padded to 38 characters so that the background forms a bar; on colour 0,
    // which the page was cleared to, the padding would not show.
    if (bg != 0 && caption.size() < 38) caption.resize(38, ' ');
    textcolor(fg, bg);
    // The cursor's row marks what has been typed to find it.
    const bool marked = row == state.menu.pt && !typing.query.empty() && typed_at > 0;
    int32_t at = typed_at;
    if (marked) caption = highlight_typed_match(caption, typing.query, at);
    printstr(caption, 10, 20 + 9 * (row - state.menu.top), page, marked);
  }
  if (state.previewer) state.previewer->draw(page);
  edgeboxstyle(4, state.menu.size * 9 + 31, 312, 14, 0, page);
  textcolor(uilook[13], 0);
  printstr(state.info, 8, state.menu.size * 9 + 34, page);
  if (state.is_game_browser) {
    const XYPair res = get_resolution();
    rectangle(0, res.y - 10, 320, 10, uilook[2], page);
    textcolor(uilook[1], 0);
    printstr(short_version() + " " + gfxbackend + "/" + musicbackend, 8, res.y - 9, page);
  }
}

}  // namespace

std::string browse(int mode, std::string& default_path, const std::string& fmask, const std::string& helpkey,
                   bool fade_in, bool allow_cancel) {
  BrowserState state;
  state.mode = mode;
  state.fmask = fmask;
  state.is_game_browser = mode == browseGames;
  std::unique_ptr<FilePreviewer> previewer = make_file_previewer(mode);
  state.previewer = previewer.get();
  std::vector<BrowseMenuEntry> entries;
  entries.reserve(256);
  // Fading out comes before the change of font and page depth, so neither is seen; setpal brings
  // the colours back once the first frame is on the page.
  if (fade_in) fadeout_to_rgb(0, 0, 0, 0);
  std::optional<BrowserLook> look(std::in_place);
  const int cursor_was = getcursorvisibility();
  setcursorvisibility(-1);
  // The loop below is left by break alone, so the count and the cursor visibility are put back on
  // each way out.
  ++engine_screen_count;
  if (last_browsed_folder.empty()) last_browsed_folder = add_trailing_slash(absolute_path("."));
  if (default_path.empty()) default_path = last_browsed_folder;
  default_path = simplify_path(absolute_path(default_path));
  std::string preselect;
  // An .rpgdir folder is a game, so it is handled like a file: "/games/quest.rpgdir" opens
  // "/games/" with the cursor on "quest.rpgdir".
  if (isdir(default_path) && justextension(default_path) != "rpgdir") {
    state.nowdir = add_trailing_slash(default_path);
  } else {
    state.nowdir = add_trailing_slash(trimfilename(default_path));
    preselect = trimpath(trim_trailing_slashes(default_path));
  }
  place_rows(state);
  build_listing(entries, state);
  if (!preselect.empty())
    for (int i = 0; i <= state.menu.last; ++i)
      if (entries[i].filename == preselect) state.menu.pt = i;
  // An info text left by the listing, such as an unreadable disk, is kept; otherwise the first
  // tick fills in the info of the cursor's row.
  state.menu.need_update = state.info.empty() ? -1 : 0;
  TypingSelectState typing;
  int32_t typed_at = 0;   // where the typed text matched the cursor's caption
  int32_t drawn_pt = state.menu.pt;
  std::string result;
  bool first_tick = true;
  while (true) {
    setwait(55);
    setkeys(true);
    if (UpdateSliceTreeRootSize(true)) {   // taking the report clears it
      place_rows(state);
      if (state.previewer) state.previewer->on_resize(state);
    }
    // Nobody left to pick: the browser ends as a cancel does.
    if ((allow_cancel && (keyval(-9) & 2)) || modal_dialog_unanswerable()) break;
    if (keyval(kF1) & 2) show_help_viewer(helpkey);
    if (handle_menu_cursor(state.menu, -2, -3)) state.menu.need_update = -1;
    menu_drag_scroll(state.menu, 1, 10, 1.0);
    bool relist = false, typed_move = false;
    // A space typed in the middle of a search belongs to the text, so it must not also activate
    // the row.
    const bool typing_pending = !typing.buffer.empty() && (keyval(kSpace) & 1);
    if (!typing_pending && state.menu.last >= 0 && enter_space_use_or_click(state.menu)) {
      state.info.clear();
      state.menu.need_update = -1;
      // This reference points into entries, so activations just set relist and the listing is
      // rebuilt later in the tick.
      const BrowseMenuEntry& e = entries[state.menu.pt];
      if (e.kind == bkDrive) {
        show_reading(state);
        if (browse_volume_present(e.filename)) {
          state.nowdir = e.filename;
          relist = true;
        } else {
          // Cancelling the update requested above keeps this text from being overwritten later in
          // the same tick.
          state.info = "No media";
          state.menu.need_update = 0;
        }
      } else if (e.kind == bkParentDir || e.kind == bkRoot) {
        std::string dir;
        // The root row sits at index drive_count, and the rows down to the cursor join into a
        // path: "/", "home/me/" and "games/" give "/home/me/games/".
        for (int i = state.drive_count; i <= state.menu.pt; ++i) dir += entries[i].filename;
        state.nowdir = dir;
        relist = true;
      } else if (e.kind == bkSubDir) {
        state.nowdir += e.filename + "/";
        relist = true;
      } else if (e.kind == bkSelectable) {
        // The row for choosing the folder itself has an empty filename, so its result is nowdir.
        result = state.nowdir + e.filename;
        break;
      }
    }
    if (keyval(kCtrl) & 1) {
      if (keyval(kH) & 2) {
        state.show_hidden = !state.show_hidden;
        relist = true;
      }
      if (keyval(kP) & 2) {
        if (auto* images = dynamic_cast<ImagePreviewer*>(state.previewer)) {
          images->toggle_8bit();
          state.menu.need_update = -1;
        }
      }
    } else if (select_by_typing(typing, true)) {
      const int n = state.menu.last + 1;
      int at = state.menu.pt;
      // A first letter searches from the row after the cursor and wraps round to the cursor last;
      // with more letters the cursor's own row comes first, so a match that still holds keeps its
      // place. The max avoids a remainder by zero on an empty list.
      if (typing.query.size() == 1) at = (at + 1) % std::max(n, 1);
      for (int k = 0; k < n; ++k) {
        const BrowseMenuEntry& e = entries[(at + k) % n];
        std::string cap = e.caption, disp = e.display_name;
        std::transform(cap.begin(), cap.end(), cap.begin(), ::tolower);
        std::transform(disp.begin(), disp.end(), disp.begin(), ::tolower);
        const int word = find_word_start_match(cap, typing.query, "the");
        if (word || starts_with(disp, typing.query)) {
          state.menu.pt = (at + k) % n;
          // Positions count from 1, as 0 means no match. A hit on the display name alone counts as
          // 1, even though the caption may read differently.
          typed_at = word ? word : 1;
          typed_move = true;
          state.menu.need_update = -1;
          break;
        }
      }
    }
    // F5 and Backspace show the selected entry's info after relisting, even
    // over an alert the listing left.
    bool update = false;
    if (keyval(kF5) & 2) {
      state.refresh_drives = true;
      // A count of zero makes build_listing ask for the drives again, and refresh_drives has it
      // read their labels too.
      state.drive_count = 0;
      relist = true;
      update = true;
    }
    if (keyval(kBackspace) & 2 && !state.nowdir.empty()) {
      std::string up = trim_trailing_slashes(state.nowdir);
      // "/games/old/" becomes "/games/". With an empty nowdir, where just the drives are listed,
      // the key does nothing.
      state.nowdir = add_trailing_slash(trimfilename(up));
      relist = true;
      update = true;
    }
    // Relisting leaves the info to what asked for it (an activation, F5,
    // Backspace), so that an alert the listing left, such as "Disk not
    // readable", stays in the box.
    if (relist) build_listing(entries, state);
    if (state.menu.need_update || update) {
      state.info.clear();
      state.menu.need_update = 0;
      update_browse_info(entries, state);
    }
    // The typed text belongs to the row it found: moved another way, the
    // cursor starts a new search.
    if (state.menu.pt != drawn_pt && !typed_move) {
      reset_select_by_typing(typing);
      typed_at = 0;
    }
    drawn_pt = state.menu.pt;
    draw_browser(entries, state, typing, typed_at, vpage);
    setvispage(vpage);
    autosnap_checkpoint();
    if (fade_in && first_tick) setpal(master_palette);
    first_tick = false;
    dowait();
  }
  setcursorvisibility(cursor_was);
  --engine_screen_count;
  look.reset();
  if (previewer) previewer->unload();
  state.previewer = nullptr;
  // A cancel returns an empty string but still updates default_path, to the folder last shown.
  default_path = result.empty() ? state.nowdir : result;
  last_browsed_folder = default_path;
  setkeys();
  return result;
}
