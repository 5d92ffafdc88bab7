// Names of lookup codes: the engine's special codes and the author's names
// from "slicelookup.txt".
#include "slices/slice_lookup_codes.h"

#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "core/needs_debug.h"
#include "core/needs_game.h"
#include "core/needs_menus.h"
#include "core/paths.h"
#include "core/strutil.h"
#include "core/textcodes.h"
#include "core/timers.h"
#include "slices/slice.h"
#include "slices/slice_collections.h"
#include "slices/types/sprite_slice.h"
#include "storage/filelayer.h"
#include "storage/folders.h"

namespace {

// Turns lookup codes into names, keeps the author's list of names on disk, and applies codes to
// slices. A name is sought in the built-in table first and then, for a positive code, in the names
// file, whose line index is the code. The tables further down pair codes with kind limits;
// init_special_lookup_codes picks one of them for a collection and fills in the display names, and
// special_code_kindlimit_check decides whether a slice may carry such a code. lookup_code_grabber
// edits a caller's code and name list in place, tidying the list after each rename. The last two
// functions walk a subtree and change the slices that match a code.
struct SpecialCodeName {
  int code;
  const char* name;
};

// Screens look their slices up by these codes, and slice files store them:
// a code and its name never change.
constexpr SpecialCodeName kSpecialCodes[] = {
    {-100, "editor splash menu"},
    {-200, "editor thingbrowser thinglist"},
    {-201, "editor thingbrowser plank sprite"},
    {-202, "editor thingbrowser back holder"},
    {-203, "editor thingbrowser mode indicator"},
    {-204, "editor thingbrowser new holder"},
    {-205, "editor thingbrowser noscroll area"},
    {-206, "editor thingbrowser filter holder"},
    {-207, "editor thingbrowser type query"},
    {-208, "editor thingbrowser filter text"},
    {-300, "editor prompt for string text"},
    {-301, "editor prompt for string caption"},
    {-400, "editor ssed list"},
    {-401, "editor ssed set templ"},
    {-402, "editor ssed frame holder"},
    {-403, "editor ssed frame templ"},
    {-404, "editor ssed frame sprite"},
    {-405, "editor ssed info text"},
    {-406, "editor ssed palette grid"},
    {-407, "editor ssed palette text"},
    {-408, "editor ssed set info"},
    {-409, "editor ssed set"},
    {-410, "editor ssed palette root"},
    {-411, "editor ssed tooltip text"},
    {-412, "editor ssed caption text"},
    {-413, "editor ssed frame separator templ"},

    {-100000, "root"},
    {-100001, "textbox text"},
    {-100002, "textbox portrait"},
    {-100003, "textbox choice0"},
    {-100004, "textbox choice1"},
    {-100005, "script layer"},
    {-100006, "textbox layer"},
    {-100007, "string layer"},
    {-100008, "maproot"},
    {-100009, "obsolete overhead"},
    {-100010, "walkabout layer"},
    {-100011, "hero layer"},
    {-100012, "npc layer"},
    {-100013, "sprite"},
    {-100014, "shadow"},
    {-100015, "backdrop"},
    {-100016, "textbox box"},
    {-100017, "textbox portrait box"},
    {-100018, "textbox choice box"},
    {-100019, "textbox root"},
    {-100020, "map overlay"},
    {-100021, "reserve"},

    {-101000, "map layer0"},
    {-101001, "map layer1"},
    {-101002, "map layer2"},
    {-101003, "map layer3"},
    {-101004, "map layer4"},
    {-101005, "map layer5"},
    {-101006, "map layer6"},
    {-101007, "map layer7"},
    {-101008, "map layer8"},
    {-101009, "map layer9"},
    {-101010, "map layer10"},
    {-101011, "map layer11"},
    {-101012, "map layer12"},
    {-101013, "map layer13"},
    {-101014, "map layer14"},
    {-101015, "map layer15"},

    {-102000, "status portrait"},
    {-102001, "status walkabout"},
    {-102002, "status battlesprite"},
    {-102003, "status page select"},
    {-102004, "status statlist"},
    {-102005, "status hide if no mp"},
    {-102006, "status hide if no lmp"},
    {-102007, "status hide if max lev"},
    {-102008, "plank holder"},
    {-102009, "status hide if no portrait"},
    {-102010, "item itemlist"},
    {-102011, "item exitbutton"},
    {-102012, "item sortbutton"},
    {-102013, "item trashbutton"},
    {-102014, "plank menu selectable"},
    {-102015, "spell listlist"},
    {-102016, "spell spelllist"},
    {-102017, "spell hide if no list"},
    {-102018, "spell cancelbutton"},
    {-102019, "virtual keyboard button"},
    {-102020, "virtual keyboard buttontext"},
    {-102021, "virtual keyboard shift"},
    {-102022, "virtual keyboard symbols"},
    {-102023, "virtual keyboard select"},
    {-102024, "virtual keyboard entrytext"},
    {-102025, "virtual keyboard del"},
    {-102026, "virtual keyboard enter"},
    {-102027, "shop buy info panel"},
    {-102028, "status hide if no hp"},
    {-102029, "item description box"},
    {-102100, "pathfind dest display"},
    {-102200, "single caption text"},

    {-200100, "battle ui layer"},
    {-200101, "battle hero info area"},
    {-200102, "battle hero info template"},
    {-200103, "battle ready meter"},
    {-200104, "battle ready meter panel"},
    {-200105, "battle hp meter"},
    {-200106, "battle hp meter panel"},
    {-200107, "battle text selected player"},
    {-200108, "battle mp meter"},
    {-200109, "battle mp meter panel"},
    {-200110, "battle hero info instance"},
    {-200111, "battle indicator area"},
    {-200112, "battle poison indicator"},
    {-200113, "battle regen indicator"},
    {-200114, "battle stun indicator"},
    {-200115, "battle mute indicator"},
    {-200116, "battle caption area"},
    {-200117, "battle player turn overlay"},
    {-200118, "battle toggle bounce"},
    {-200119, "battle targetting layer"},
    {-200120, "battle targetting template"},
    {-200121, "battle targetting overlay"},
    {-200122, "battle targ hover layer"},
    {-200123, "battle targ hover template"},
    {-200124, "battle targ hover overlay"},
    {-200125, "battle targ hover select"},
    {-200126, "battle targetting cursor"},
    {-200127, "battle targ hover cursor"},
    {-200128, "battle menu area"},
    {-200129, "battle submenu area"},
};
// Stops the build when an entry is dropped or added without updating the count. It does not
// compare the codes or names with the enum, so those must be kept in step by hand.
static_assert(sizeof(kSpecialCodes) / sizeof(kSpecialCodes[0]) == 126);

// Null means the code is not in the table, which lets the caller go on to other sources of a name.
const char* special_code_name(int code) {
  for (const SpecialCodeName& entry : kSpecialCodes)
    if (entry.code == code) return entry.name;
  return nullptr;
}

// Expects a code that is not negative, since it is used as an index; SpecialLookupCodeName calls
// it for positive codes only. The whole file is loaded for one name.
std::string user_code_name(int code) {
  // Without a game there is no working folder and so no names file; the
  // current folder is not the game's.
  const std::string path = slice_lookup_names_path();
  if (path.empty()) return "";
  std::vector<std::string> names;
  load_string_list(names, path);
  // Codes past the end of the file simply have no name, so a short file is not an error.
  if (code < static_cast<int>(names.size())) return names[static_cast<size_t>(code)];
  return "";
}

}  // namespace

// The old contents go first, so a file that is missing or cannot be opened does not leave earlier
// names behind.
void load_string_list(std::vector<std::string>& list, const std::string& filename) {
  list.clear();
  if (isfile(filename)) {
    int fh = 0;
    if (OPENFILE(filename, FOR_INPUT, fh) == FILE_OK) {
      bool warn = true;
      std::string line;
      while (file_read_line(fh, line)) list.push_back(decode_backslash_codes(line, filename, warn));
      lazyclose(fh);
    }
  }
  // Guarantees that element 0 exists for callers, even when nothing was read.
  if (list.empty()) list.emplace_back();
}

// The sources are tried in order and the first name found wins. With show_unknown, an unnamed code
// 57 becomes "Lookup57" and an unlisted -5 becomes "Lookup-5"; without it both give an empty
// string.
std::string SpecialLookupCodeName(int code, bool show_unknown) {
  if (code == 0) return "";
  if (const char* name = special_code_name(code)) return name;
  if (code > 0) {
    std::string name = user_code_name(code);
    if (!name.empty()) return name;
  }
  return show_unknown ? "Lookup" + std::to_string(code) : "";
}

// Index 0 is skipped because code 0 means no code. An empty entry in names does not end the
// search: SpecialLookupCodeName then looks in the file, which may still hold a name that the
// caller's list lacks.
std::string SliceLookupCodename(int code, const std::vector<std::string>& names,
                                bool show_unknown) {
  if (code >= 1 && code < static_cast<int>(names.size()) &&
      !names[static_cast<size_t>(code)].empty())
    return names[static_cast<size_t>(code)];
  return SpecialLookupCodeName(code, show_unknown);
}

// ---- The author's names file ---------------------------------------------------

std::string slice_lookup_names_path() {
  // Callers take an empty path to mean that there is no names file to read or write.
  if (workingdir.empty()) return "";
  return add_trailing_slash(workingdir) + "slicelookup.txt";
}

namespace {

// True for an empty string as well as for one made of spaces and tabs, because in both cases there
// is no other character to find.
bool is_blank(const std::string& text) {
  return text.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

// Blank names before the last real one stay, since removing them would shift the codes of the
// names that follow. For the elements "", "door", "  ", "" the last name is at index 1, so the
// list is cut to three elements and the one at index 2 is emptied. The empty slot left at the end
// is what lets the editor name the next free code.
void tidy_lookup_names(std::vector<std::string>& names) {
  size_t last = 0;   // index of the last name that is not blank; 0 = none
  // Visits size - 1 down to 1. The test comes before the decrement takes effect, so a list of zero
  // or one elements skips the body and the unsigned index never wraps inside it. Element 0 is left
  // out because it belongs to no code.
  for (size_t i = names.size(); i-- > 1;) {
    if (!is_blank(names[i])) {
      last = i;
      break;
    }
  }
  names.resize(last + 2);
  // resize leaves existing elements as they were, so this slot may still hold spaces or tabs.
  names[last + 1].clear();
}

// Names are escaped because load_string_list decodes backslash codes when it reads them back. Line
// order is the list order, so line i stays the name of code i.
bool write_lookup_names(const std::vector<std::string>& names, const std::string& path) {
  std::vector<std::string> lines;
  lines.reserve(names.size());
  for (const std::string& name : names) lines.push_back(escape_string(name));
  // Written beside the file and moved over it, so a failed write never
  // leaves the editor a half list of names.
  const std::string temp = path + ".tmp";
  // On failure the partial temporary file is removed and the file at path has not been touched.
  if (!lines_to_file(lines, temp, "\n")) {
    killfile(temp);
    return false;
  }
  return renamefile(temp, path);
}

// ---- Kind limits -----------------------------------------------------------------

namespace {

// These codes mark the outer slice of a plank. The three item screen buttons count as planks
// themselves, so a selectable slice inside one of them passes the plank limits without a separate
// plank holder.
bool is_plank_code(int code) {
  return code == SL_PLANK_HOLDER || code == SL_ITEM_EXITBUTTON || code == SL_ITEM_SORTBUTTON ||
         code == SL_ITEM_TRASHBUTTON;
}

// The slice itself counts, so a plank holder is in a plank. A null slice is in none.
bool in_plank(Slice* slice) {
  for (Slice* at = slice; at; at = at->Parent)
    if (is_plank_code(at->Lookup)) return true;
  return false;
}

}  // namespace

// The type limits look only at slice_type and ignore slice; the two plank limits follow slice's
// parents, so their answer can change when the slice is moved in the tree.
bool special_code_kindlimit_check(int limit, int slice_type, Slice* slice) {
  switch (limit) {
    case kindlimitNone:
      return false;
    case kindlimitAny:
      return true;
    case kindlimitGrid:
      return slice_type == slGrid;
    case kindlimitSelect:
      return slice_type == slSelect;
    case kindlimitSprite:
      return slice_type == slSprite;
    case kindlimitPlank:
      return in_plank(slice);
    case kindlimitPlankSelectable:
      // Both conditions must hold: a Text slice outside a plank fails, and so does a Grid inside
      // one.
      return (slice_type == slRectangle || slice_type == slText || slice_type == slSelect) &&
             in_plank(slice);
    case kindlimitText:
      return slice_type == slText;
    case kindlimitGridOrLayout:
      return slice_type == slGrid || slice_type == slLayout;
    // Refuses the code, so a limit added to the enum without a case here shows up as a bug report
    // instead of letting every slice through.
    default:
      showbug("Unknown slice lookup code kindlimit constant " + std::to_string(limit));
      return false;
  }
}

// ---- Codes the slice editor offers -----------------------------------------------

namespace {

// Holds only numbers so that the tables can be constexpr; append_codes adds the name when a list
// is built.
struct OfferedCode {
  int32_t code;
  int32_t kindlimit;
};

// The order of a table is the order in which its codes reach the caller's list.
constexpr OfferedCode kItemScreenCodes[] = {
    {SL_ITEM_ITEMLIST, kindlimitGrid},      {SL_ITEM_EXITBUTTON, kindlimitAny},
    {SL_ITEM_SORTBUTTON, kindlimitAny},     {SL_ITEM_TRASHBUTTON, kindlimitAny},
    {SL_PLANK_HOLDER, kindlimitAny},        {SL_PLANK_MENU_SELECTABLE, kindlimitPlankSelectable},
};
// The hide codes take any slice, because hiding only sets Visible, a field that does not depend on
// the slice's type. The sprite codes are limited to Sprite slices, the only type
// set_sprites_by_lookup_code changes.
constexpr OfferedCode kStatusScreenCodes[] = {
    {SL_STATUS_STATLIST, kindlimitGrid},
    {SL_STATUS_PAGE_SELECT, kindlimitSelect},
    {SL_STATUS_PORTRAIT, kindlimitSprite},
    {SL_STATUS_WALKABOUT, kindlimitSprite},
    {SL_STATUS_BATTLESPRITE, kindlimitSprite},
    {SL_STATUS_HIDE_IF_NO_HP, kindlimitAny},
    {SL_STATUS_HIDE_IF_NO_MP, kindlimitAny},
    {SL_STATUS_HIDE_IF_NO_LMP, kindlimitAny},
    {SL_STATUS_HIDE_IF_MAX_LEV, kindlimitAny},
    {SL_STATUS_HIDE_IF_NO_PORTRAIT, kindlimitAny},
    {SL_PLANK_HOLDER, kindlimitAny},
};
constexpr OfferedCode kSpellScreenCodes[] = {
    {SL_SPELL_LISTLIST, kindlimitGrid},     {SL_SPELL_SPELLLIST, kindlimitGrid},
    {SL_SPELL_HIDE_IF_NO_LIST, kindlimitAny}, {SL_SPELL_CANCELBUTTON, kindlimitAny},
    {SL_PLANK_HOLDER, kindlimitAny},        {SL_PLANK_MENU_SELECTABLE, kindlimitPlankSelectable},
};
constexpr OfferedCode kVirtualKeyboardCodes[] = {
    {SL_VIRTUAL_KEYBOARD_BUTTON, kindlimitAny},
    {SL_VIRTUAL_KEYBOARD_BUTTONTEXT, kindlimitText},
    {SL_VIRTUAL_KEYBOARD_SELECT, kindlimitSelect},
    {SL_VIRTUAL_KEYBOARD_ENTRYTEXT, kindlimitText},
    {SL_VIRTUAL_KEYBOARD_SHIFT, kindlimitPlankSelectable},
    {SL_VIRTUAL_KEYBOARD_SYMBOLS, kindlimitPlankSelectable},
    {SL_VIRTUAL_KEYBOARD_DEL, kindlimitPlankSelectable},
    {SL_VIRTUAL_KEYBOARD_ENTER, kindlimitPlankSelectable},
};
constexpr OfferedCode kSplashMenuCodes[] = {
    {SL_EDITOR_SPLASH_MENU, kindlimitAny},
};
// The list itself may be a Grid or a Layout here, whereas the list codes of the item, status and
// spell screens demand a Grid.
constexpr OfferedCode kThingBrowserCodes[] = {
    {SL_EDITOR_THINGBROWSER_THINGLIST, kindlimitGridOrLayout},
    {SL_PLANK_HOLDER, kindlimitAny},
    {SL_PLANK_MENU_SELECTABLE, kindlimitPlankSelectable},
    {SL_EDITOR_THINGBROWSER_NOSCROLL_AREA, kindlimitAny},
    {SL_EDITOR_THINGBROWSER_BACK_HOLDER, kindlimitAny},
    {SL_EDITOR_THINGBROWSER_NEW_HOLDER, kindlimitAny},
    {SL_EDITOR_THINGBROWSER_FILTER_HOLDER, kindlimitAny},
    {SL_EDITOR_THINGBROWSER_MODE_INDICATOR, kindlimitText},
    {SL_EDITOR_THINGBROWSER_TYPE_QUERY, kindlimitText},
    {SL_EDITOR_THINGBROWSER_FILTER_TEXT, kindlimitText},
};
constexpr OfferedCode kPromptForStringCodes[] = {
    {SL_EDITOR_PROMPT_FOR_STRING_TEXT, kindlimitText},
    {SL_EDITOR_PROMPT_FOR_STRING_CAPTION, kindlimitText},
};

// N is deduced from the table, so a table can grow without a length to update. Entries are added
// after those already in codes; clearing is the caller's task.
template <size_t N>
void append_codes(std::vector<SpecialLookupCode>& codes, const OfferedCode (&table)[N]) {
  for (const OfferedCode& entry : table)
    codes.push_back({entry.code, SpecialLookupCodeName(entry.code, true), entry.kindlimit});
}

}  // namespace

// The list is cleared before anything is chosen, so an unknown kind or file name leaves it empty
// rather than keeping the codes of the previous collection.
void init_special_lookup_codes(std::vector<SpecialLookupCode>& codes, int kind,
                               const std::string& collection_file) {
  codes.clear();
  if (kind == -1) {
    // Only the bare file name is compared, so the same collection is recognised in whatever folder
    // it lies. The match is exact, including case, so renaming one of these files means changing
    // its string here.
    const std::string name = trimpath(collection_file);
    if (name == "choose_rpg.slice") append_codes(codes, kSplashMenuCodes);
    else if (name == "thingbrowser.slice") append_codes(codes, kThingBrowserCodes);
    else if (name == "prompt_for_string.slice") append_codes(codes, kPromptForStringCodes);
    return;
  }
  switch (kind) {
    case collectionItemScreen:
      append_codes(codes, kItemScreenCodes);
      break;
    case collectionStatusScreen:
      append_codes(codes, kStatusScreenCodes);
      break;
    case collectionSpellScreen:
      append_codes(codes, kSpellScreenCodes);
      break;
    case collectionVirtualKeyboard:
      append_codes(codes, kVirtualKeyboardCodes);
      break;
    default:
      break;
  }
}

// ---- The slice editor's lookup-code field -----------------------------------------

namespace {

constexpr int kLeftKey = -4;
constexpr int kRightKey = -5;
constexpr int kMaxLookupNameLength = 40;

}  // namespace

// One tick does at most one thing: a change of code returns before the name is looked at, so the
// same key press cannot also edit the name of the code just reached.
bool lookup_code_grabber(int32_t& code, std::vector<std::string>& lookup_names,
                         int32_t& lookup_typing, double& lookup_typing_time, int32_t min,
                         int32_t max) {
  const bool left = keyval(kLeftKey) > 1;
  const bool right = keyval(kRightKey) > 1;
  // While a name is being typed only Left and Right reach the number field. Otherwise digits meant
  // for the name would change the code.
  if (left || right || !lookup_typing) {
    const int32_t before = code;
    int_value_grabber(code, min, max);
    // The wrap is noticed by its result: a step left that lands on max. With a list of six
    // elements the code then becomes 5, the last index in the list.
    if (code != before) {
      // Stepping down past the lowest code wraps to the highest code that
      // has a name rather than to the top of the whole range.
      if (left && code == max && !lookup_names.empty())
        code = static_cast<int32_t>(lookup_names.size()) - 1;
      // Ends the typing state, so on the next tick any input may change the number again.
      lookup_typing = 0;
      return true;
    }
  }
  // Restricts renaming to codes with an element in the list, which shuts out 0, the negative
  // built-in codes and positive codes beyond the end. The empty last slot qualifies: with "",
  // "door", "" a name typed at code 2 makes tidy_lookup_names lengthen the list to four, and code
  // 3 can be named next.
  if (code >= 1 && code < static_cast<int32_t>(lookup_names.size())) {
    // This reference must not be used after tidy_lookup_names, whose resize may move the elements.
    std::string& name = lookup_names[static_cast<size_t>(code)];
    const std::string before = name;
    strgrabber(name, kMaxLookupNameLength);
    if (name != before) {
      // Cleaning comes before tidying, so the list is measured by the name that is really kept.
      name = sanitize_identifier(name, true, true);
      tidy_lookup_names(lookup_names);
      // While the editor supplied the working folder the names are the
      // editor's to write; otherwise they are saved with the game's lumps.
      if (!linked_to_editor()) {
        const std::string path = slice_lookup_names_path();
        if (!path.empty()) write_lookup_names(lookup_names, path);
      }
      // Marks typing as in progress, which sends later digits to the name. The time is only
      // stamped here and not read in this function.
      lookup_typing = -1;
      lookup_typing_time = timer_seconds();
      return true;
    }
  }
  return false;
}

// ---- Acting on every slice with a code ------------------------------------------------

void hide_slices_by_lookup_code(Slice* root, int code, bool hide) {
  if (!root) {
    debug_at_level(errShowBug, "HIDE_SLICES_BY_LOOKUP_CODE: null slice ptr");
    return;
  }
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root, true))
    if (sl->Lookup == code) sl->Visible = hide ? 0 : 1;
}

// Slices of another type may carry the same code; they are passed over, but their children are
// still visited.
void set_sprites_by_lookup_code(Slice* root, int code, int sprite_type, int record,
                                int palette) {
  if (!root) {
    debug_at_level(errShowBug, "SET_SPRITES_BY_LOOKUP_CODE: null slice ptr");
    return;
  }
  for (Slice* sl = root; sl; sl = NextSliceInTree(sl, root, true))
    if (sl->Lookup == code && sl->SliceType == slSprite)
      ChangeSpriteSlice(sl, sprite_type, record, palette);
}
