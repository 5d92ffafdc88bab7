/*
 * Turns the browser's current folder into the rows of its menu and decides which files can be
 * picked. build_listing is the entry point: it keeps or rebuilds the drive rows, adds the root and
 * the folders leading to nowdir, then the subfolders and the files that match the masks. Files
 * pass through browse_add_files, where run_mode_check may write an info text or mark the row
 * unselectable. Captions are filled in next, the folder and file rows sorted, and the cursor
 * placed. BrowserState carries the drive count and the alerts between this code and the browser's
 * loop.
 */
#include "menus/browse_listing.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <fstream>

#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "core/textcodes.h"
#include "gamedata/game_title.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/shop_stock.h"   // load_game_about_line
#include "gfx/image_info.h"
#include "gfx/primitives.h"
#include "backends/music_files.h"
#include "menus/browse_state.h"
#include "menus/menu_state.h"
#include "storage/fileprompt.h"
#include "storage/folders.h"
#include "storage/lumpfile.h"
#include "storage/reload.h"

// Both the listing and browse() ask through this pointer whether a drive is ready, so pointing it
// at another function changes the answer for both. It must not be null, as neither checks it.
bool (*browse_volume_present)(const std::string& root) = volume_present;

namespace {

// Header and line sniffing never reads more than this of a file.
constexpr size_t kMaxSniffLine = 4096;
constexpr size_t kMaxSniffBytes = 1 << 20;

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string extension_of(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : lower(name.substr(dot + 1));
}

bool ends_with_ci(const std::string& name, const std::string& suffix) {
  const std::string l = lower(name);
  return l.size() >= suffix.size() && l.compare(l.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string read_header(const std::string& path, size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(n, '\0');
  if (!in) return "";
  in.read(bytes.data(), static_cast<std::streamsize>(n));
  // A short file gives a short string, and one that can't be opened an empty one, so a comparison
  // with a full signature simply fails.
  bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return bytes;
}

const std::vector<const char*>& mode_masks(int mode) {
  static const std::vector<const char*> none;
  // The position in this table is the mode's number, so a new mode needs its row in the same
  // place. An empty row means that the mode has no masks of its own.
  static const std::array<std::vector<const char*>, 12> masks = {{
      {},
      {"*.bam", "*.mid", "*.xm", "*.it", "*.mod", "*.s3m", "*.ogg", "*.mp3", "*.wav"},
      {"*.wav", "*.ogg", "*.mp3"},
      {"*.rpg"},
      {"*.reld", "*.reload", "*.slice", "*.rsav", "*.editor", "*.rgfx"},
      {"*.ql", "*.qlp", "*.qls", "*.txt"},
      {"*.bmp", "*.jpeg", "*.jpg", "*.png"},
      {"*.bmp", "*.jpeg", "*.jpg", "*.png"},
      {"*.mas", "*.bmp", "*.png"},
      {"*.bmp", "*.png"},
      {},
      {"*.tilemap"},
  }};
  if (mode < 0 || mode >= static_cast<int>(masks.size())) return none;
  return masks[static_cast<size_t>(mode)];
}

// The return value lets callers add their own limits to supported images, while an unsupported one
// keeps the reason given here.
bool check_image(BrowseMenuEntry& entry, const std::string& path, ImageFileInfo& info) {
  info = image_read_info(path);
  entry.about = info.info;
  if (!info.error.empty()) entry.about += " (" + info.error + ")";
  if (!info.supported) entry.kind = bkUnselectable;
  return info.supported;
}

// The game's own title and about line, read from a copy of its "browse.txt"
// in a folder of its own inside the run's private temporary folder, so that
// two games (or two browsers) never share one copy; the copy is gone on
// every way out.
void read_game_title(BrowseMenuEntry& entry, const std::string& path) {
  static std::atomic<int> counter{0};
  const std::string dir = tmpdir + "browse" + std::to_string(++counter) + "/";
  if (makedir(dir) != 0) return;
  std::string dest = dir;
  std::string fault;
  // A game may be a folder or a packed file. Just the packed form yields a fault text, so a folder
  // without browse.txt remains selectable under its own name.
  if (isdir(path)) copylump(path, "browse.txt", dest, true);
  else fault = unlump_lumps(path, "browse.txt", dest, false);
  const std::string copy = dir + "browse.txt";
  if (!fault.empty()) {
    entry.kind = bkUnselectable;
    entry.about = "Not a valid game file";
  } else if (isfile(copy)) {
    entry.caption = read_browse_record(copy, 0);
    entry.about = load_game_about_line(dir);
  }
  safe_unlink(copy);
  killdir(dir, true);
}

// Rows arrive here as selectable, and a failed check turns them unselectable instead of dropping
// them, so they stay visible in the list. A mode without a case is accepted unread.
void run_mode_check(BrowseMenuEntry& entry, const std::string& path, int mode) {
  const std::string ext = extension_of(entry.filename);
  switch (mode) {
    case browseMusic:
    case browseSound: {
      // These are masks of accepted format bits. Sounds take a subset of the music bits: 0x718 has
      // bits 3, 4, 8, 9 and 10, while 0x7FF has 0 to 10.
      const int32_t bits = mode == browseMusic ? 0x7FF : 0x718;
      if (!(music_file_format(path) & bits) || !valid_music_file(path)) {
        entry.kind = bkUnselectable;
        entry.about = mode == browseMusic ? "Not a valid music file" : "Not a valid sound file";
      }
      break;
    }
    case browseGames: read_game_title(entry, path); break;
    case browseReload:
      if (!browse_check_reload_document(path, entry.about)) entry.kind = bkUnselectable;
      break;
    case browseScriptSources:
      entry.about = ext == "ql" ? "Compiled Quillcrafter scripts" : "Quillcrafter scripts";
      break;
    case browseImages:
    case browsePalettedImages: {
      ImageFileInfo info;
      if (check_image(entry, path, info) && mode == browsePalettedImages && !info.paletted) {
        entry.kind = bkUnselectable;
        entry.about = "Not paletted: " + entry.about;
      }
      break;
    }
    case browseFullScreenImages: {
      ImageFileInfo info;
      if (check_image(entry, path, info) && (info.size.x != 320 || info.size.y != 200)) entry.kind = bkUnselectable;
      break;
    }
    case browsePalettes:
      if (ext == "mas") {
        const std::string head = read_header(path, 7);
        // The explicit length of 7 matters: the signature holds zero bytes, at which a plain
        // literal would end.
        if (head == std::string("\xFD\x0D\x9E\x00\x00\x00\x06", 7)) entry.about = "MAS format";
        else if (head == std::string("\xFD\xD9\x9E\x00\x00\x07\x06", 7)) entry.about = "MAS format (PalEdit)";
        else {
          entry.about = "Not a valid MAS file";
          entry.kind = bkUnselectable;
        }
      } else {
        ImageFileInfo info;
        // A supported 16 by 16 image passes at any depth and keeps its general info; other sizes
        // need 8 bits per pixel or fewer.
        if (check_image(entry, path, info) && !(info.size.x == 16 && info.size.y == 16)) {
          if (info.bitdepth <= 8) {
            entry.about = std::to_string(info.bitdepth) + "-bit color " + info.imagetype_name;
          } else {
            entry.about = info.info;
            entry.kind = bkUnselectable;
          }
        }
      }
      break;
    case browseTilemaps: {
      TilemapInfo info;
      if (!GetTilemapInfo(path, info)) {
        entry.kind = bkUnselectable;
        entry.about = info.err;
      } else {
        entry.about = "Size " + std::to_string(info.wide) + "*" + std::to_string(info.high) +
                      " tilemap with " + std::to_string(info.layers) + " layers";
      }
      break;
    }
    default: break;
  }
}

// A listing after the first shows that it is working: the bar goes straight
// onto the page being shown, since the browser's frame is not drawn again
// until the listing is done.
int32_t progress_bar_y(const BrowserState& state) { return state.menu.size * 9 + 32; }

void advance_progress(BrowserState& state, size_t count) {
  // The callers pass the list's size after each added row, so the bar moves one pixel for sixteen
  // rows. The cap of 308 keeps the 2 pixel mark within the 310 pixel box: 308 + 5 + 2 is 315, its
  // right edge.
  if (!state.show_progress || count % 16 != 0) return;
  state.progress = std::min(state.progress + 1, 308);
  rectangle(state.progress + 5, progress_bar_y(state) + 1, 2, 5, boxlook[0].edgecol, vpage);
  setvispage(vpage);
}

}  // namespace

bool browse_check_reload_document(const std::string& path, std::string& about) {
  // Four bytes are enough to turn away other files before the whole document is loaded. Once
  // loaded, the document has to be freed on each way out.
  if (read_header(path, 4) != "RELD") {
    about = "Has no RELOAD file header.";
    return false;
  }
  Reload::Doc* doc = Reload::loaddocument(path, 0);
  if (!doc) {
    about = "Reload document not loadable.";
    return false;
  }
  Reload::Node* root = Reload::DocumentRoot(doc);
  if (!root) {
    about = "Reload document has broken root node";
    Reload::FreeDocument(doc);
    return false;
  }
  const std::string name = Reload::NodeName(root);
  // An unnamed root says nothing about the content, so the file name decides: a .slice ending or a
  // slicetree_ start means a slice collection.
  if (name == "rsav") about = "QUENDARO Save-game";
  else if (name == "editor") about = "QUENDARO editor definition file";
  else if (name.empty())
    about = ends_with_ci(path, ".slice") || starts_with(trimpath(path), "slicetree_") ? "Saved slice collection"
                                                                                   : "RELOAD document";
  else about = "RELOAD document (" + name + ")";
  Reload::FreeDocument(doc);
  return true;
}

// Answers true at the first line that opens with one of the starts, and false after 50 other lines
// that are neither blank nor comments, or when the input or the byte budget runs out.
bool looks_like_script_source(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  static const char* const starts[] = {"include,", "script,", "plotscript,", "globalvariable", "defineconstant"};
  int meaningful = 0;
  size_t read = 0;
  std::string line;
  while (read < kMaxSniffBytes) {
    line.clear();
    char c;
    bool any = false;
    while (in.get(c)) {
      any = true;
      ++read;
      if (c == '\n') break;
      // A longer line is cut for the comparison but still read to its end, so that its tail isn't
      // taken for a new line.
      if (line.size() < kMaxSniffLine) line += c;
    }
    if (!any) break;
    std::string squeezed;
    // Spaces and case don't count: "Plot Script, intro" becomes "plotscript,intro" and matches.
    for (char ch : line)
      if (ch != ' ' && ch != '\t' && ch != '\r') squeezed += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (squeezed.empty() || squeezed[0] == '#') continue;
    for (const char* s : starts)
      if (starts_with(squeezed, s)) return true;
    if (++meaningful >= 50) return false;
  }
  return false;
}

// Returns the match's position counted from 1, with 0 for none. In "the quest" with skip "the",
// typing "quest" gives 5; typing "t" finds nothing, because the leading word is passed over until
// the typed text itself starts with "the".
int find_word_start_match(const std::string& text, const std::string& typed, const std::string& skip) {
  auto alnum = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
  const bool typed_is_skip = !skip.empty() && starts_with(typed, skip);
  for (size_t i = 0; i < text.size(); ++i) {
    if (!alnum(text[i]) || (i > 0 && alnum(text[i - 1]))) continue;
    if (!skip.empty() && !typed_is_skip && text.compare(i, skip.size(), skip) == 0) continue;
    if (text.compare(i, typed.size(), typed) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

void sort_browse_entries(std::vector<BrowseMenuEntry>& entries, size_t start, size_t end) {
  const size_t n = end > start ? end - start : 0;
  if (n < 2) return;
  // Each caption gets its rank in natural order (equal captions share one),
  // so that the exchange pass below compares integers. The pass itself stays:
  // it decides the order of captions that compare equal, which players see.
  std::vector<std::string> keys(n);
  for (size_t i = 0; i < n; ++i) keys[i] = lower(entries[start + i].caption);
  std::vector<size_t> by_name(n);
  for (size_t i = 0; i < n; ++i) by_name[i] = i;
  std::stable_sort(by_name.begin(), by_name.end(),
                   [&](size_t a, size_t b) { return natural_compare(keys[a], keys[b], false) < 0; });
  std::vector<int32_t> rank(n);
  int32_t r = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && natural_compare(keys[by_name[i - 1]], keys[by_name[i]], false) < 0) ++r;
    rank[by_name[i]] = r;
  }
  std::vector<size_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = i;
  // Swapping over a distance can reverse equal captions. With ranks 1, 1, 0 for rows x, y, z, the
  // first round swaps x and z and the result is z, y, x, where a stable sort would give z, x, y.
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = n - 1; j > i; --j)
      if (rank[order[i]] > rank[order[j]]) std::swap(order[i], order[j]);
  // Being stable, this groups the rows by kind and leaves the name order within a kind untouched.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return entries[start + a].kind < entries[start + b].kind; });
  std::vector<BrowseMenuEntry> moved;
  moved.reserve(n);
  for (size_t i : order) moved.push_back(std::move(entries[start + i]));
  for (size_t i = 0; i < n; ++i) entries[start + i] = std::move(moved[i]);
}

void browse_add_files(const std::string& mask, int attribute, BrowserState& state,
                      std::vector<BrowseMenuEntry>& entries) {
  std::vector<std::string> names;
  findfiles(state.nowdir, mask, attribute, state.show_hidden, names);
  for (const std::string& name : names) {
    BrowseMenuEntry entry;
    entry.kind = bkSelectable;
    entry.filename = name;
    const std::string path = state.nowdir + name;
    // The .txt extension is shared with ordinary text files, so those are read for script lines
    // and left out entirely if none turn up; other extensions are listed without that test.
    if (state.mode == browseScriptSources && extension_of(name) == "txt" && !looks_like_script_source(path))
      continue;
    run_mode_check(entry, path, state.mode);
    entries.push_back(std::move(entry));
    advance_progress(state, entries.size());
  }
}

void build_listing(std::vector<BrowseMenuEntry>& entries, BrowserState& state) {
  if (state.show_progress) rectangle(5, progress_bar_y(state), 310, 12, boxlook[0].bgcol, vpage);
  state.progress = 0;
  if (state.refresh_drives) state.drive_count = 0;
  // The drive rows of the last listing stay at the front and what follows them is rebuilt. A count
  // of zero, as after F5, has the drives listed afresh.
  entries.resize(static_cast<size_t>(std::max(state.drive_count, 0)));
  if (state.drive_count == 0) {
    entries.clear();
    std::vector<std::string> drives;
    list_drives(drives);
    // A host without drive letters has one drive, the root that the root
    // entry below already shows: listed too, it would be a second "/" row in
    // the drive's highlight colours. It is listed only when no folder is.
    const size_t sep = state.nowdir.find('/');
    if (drives.size() == 1 && sep != std::string::npos && drives[0] == state.nowdir.substr(0, sep + 1))
      drives.clear();
    for (const std::string& d : drives) {
      BrowseMenuEntry e;
      e.kind = bkDrive;
      e.filename = e.caption = d;
      if (state.refresh_drives) {
        const std::string label = drive_label(d);
        if (!label.empty()) e.caption += " " + label;
      }
      entries.push_back(e);
    }
    state.drive_count = static_cast<int32_t>(entries.size());
    state.refresh_drives = false;
  }
  if (!state.nowdir.empty()) {
    const size_t first_sep = state.nowdir.find('/');
    // The root runs up to and including the first slash: "C:/games/" gives "C:/" and "/home/"
    // gives "/".
    const std::string root = state.nowdir.substr(0, first_sep == std::string::npos ? 0 : first_sep + 1);
    if (!browse_volume_present(root)) {
      // An unreadable drive leaves just the drive rows and an empty nowdir. need_update is cleared
      // so that browse() does not write a row's info over the alert.
      state.menu.need_update = 0;
      state.info = "Disk not readable";
      state.menu.pt = state.menu.top = 0;
      state.nowdir.clear();
    } else {
      BrowseMenuEntry r;
      r.kind = bkRoot;
      r.filename = root;
      r.caption = root;
      for (int i = 0; i < state.drive_count; ++i) {
        if (entries[i].filename != root) continue;
        const std::string label = drive_label(root);
        if (!label.empty()) entries[i].caption = root + " " + label;
        r.caption = entries[i].caption;
      }
      entries.push_back(r);
      std::string rest = state.nowdir.substr(root.size());
      std::string home = get_home_dir();
      if (!home.empty() && home.back() != '/') home += '/';
      // The home folder becomes one row. With home "/home/me/", the path "/home/me/games/old/"
      // gives the rows "/", "me/", "games/" and "old/"; the second has the filename "home/me/", so
      // joined filenames still make the full path. The slash added to home keeps "/home/me" from
      // matching "/home/mel/".
      if (home.size() > root.size() && starts_with(state.nowdir, home)) {
        BrowseMenuEntry h;
        h.kind = bkParentDir;
        h.filename = home.substr(root.size());
        h.caption = trimpath(trim_trailing_slashes(home)) + "/";
        entries.push_back(h);
        rest = state.nowdir.substr(home.size());
      }
      size_t at = 0;
      while (at < rest.size()) {
        size_t sep = rest.find('/', at);
        if (sep == std::string::npos) sep = rest.size() - 1;
        BrowseMenuEntry p;
        p.kind = bkParentDir;
        p.filename = rest.substr(at, sep - at + 1);
        entries.push_back(p);
        at = sep + 1;
      }
      std::vector<std::string> folders;
      findfiles(state.nowdir, "*.*", findKindFolders, state.show_hidden, folders);
      for (const std::string& f : folders) {
        const std::string lf = lower(f);
        if (f == "." || f == ".." || ends_with_ci(f, ".tmp")) continue;
        // In the game browser these folders are added further down as games, not as folders to
        // enter.
        if (state.is_game_browser && extension_of(lf) == "rpgdir") continue;
        if (state.mode != browseReload && extension_of(lf) == "saves") continue;
        BrowseMenuEntry s;
        s.kind = bkSubDir;
        s.filename = f;
        entries.push_back(s);
        advance_progress(state, entries.size());
      }
      if (!state.fmask.empty()) {
        browse_add_files(state.fmask, findKindFiles, state, entries);
      } else if (state.mode == browseFolders) {
        if (diriswriteable(state.nowdir)) {
          BrowseMenuEntry s;
          // The filename stays empty, so browse() returns nowdir for this row; without write
          // access the row is missing and nothing can be picked.
          s.kind = bkSelectable;
          s.caption = "Select this folder";
          s.about = decode_filename(state.nowdir);
          entries.push_back(s);
        }
      } else if (state.mode < 0 || state.mode > browseTilemaps) {
        showbug("browse(): unknown file type " + std::to_string(state.mode));
      } else if (state.mode == browseAny) {
        showbug("browse(): browseAny with missing fmask");
      } else {
        for (const char* mask : mode_masks(state.mode)) browse_add_files(mask, findKindFiles, state, entries);
        if (state.mode == browseGames) browse_add_files("*.rpgdir", findKindFolders, state, entries);
      }
    }
  }
  for (BrowseMenuEntry& e : entries) {
    e.display_name = decode_filename(e.filename);
    // Captions have to be complete before the sort, which compares them. One set earlier, such as
    // a game title, is kept.
    if (e.caption.empty()) e.caption = e.display_name;
  }
  // Drive, root and parent rows stay out of the sort: browse() joins filenames from the root row
  // down, so they must keep path order.
  size_t start = entries.size();
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i].kind == bkSubDir || entries[i].kind == bkSelectable || entries[i].kind == bkUnselectable) {
      start = i;
      break;
    }
  sort_browse_entries(entries, start, entries.size());
  state.menu.first = 0;
  state.menu.last = static_cast<int32_t>(entries.size()) - 1;
  int cursor = -1, first_sub = -1, last_dir = -1;
  for (size_t i = static_cast<size_t>(state.drive_count); i < entries.size(); ++i) {
    const int k = entries[i].kind;
    if (k == bkSelectable && cursor < 0) cursor = static_cast<int>(i);
    if (k == bkSubDir && first_sub < 0) first_sub = static_cast<int>(i);
    if (k == bkParentDir || k == bkRoot) last_dir = static_cast<int>(i);
  }
  // The cursor goes to the first selectable row, else the first subfolder, else the deepest folder
  // of the path. Drive rows are not searched, so with drives alone it lands on row 0.
  state.menu.pt = cursor >= 0 ? cursor : first_sub >= 0 ? first_sub : last_dir >= 0 ? last_dir : 0;
  state.menu.top = 0;
  correct_menu_state(state.menu);
  state.show_progress = true;
}
