// Slice lookup codes: a slice's Lookup names its role so that code can find
// it in a tree built from a file. 0 is no code; positive codes are the game
// author's own, named by the lines of "slicelookup.txt" in the game's
// working folder; negative codes are built into the engine, each with a
// fixed name and a fixed meaning to the screen that looks for it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Slice;

// The special codes. A code and its name never change: screens look their
// slices up by them and slice files store them.
enum SpecialLookupCodes : int32_t {
  // Editor tools
  SL_EDITOR_SPLASH_MENU = -100,
  SL_EDITOR_THINGBROWSER_THINGLIST = -200,
  SL_EDITOR_THINGBROWSER_PLANK_SPRITE = -201,
  SL_EDITOR_THINGBROWSER_BACK_HOLDER = -202,
  SL_EDITOR_THINGBROWSER_MODE_INDICATOR = -203,
  SL_EDITOR_THINGBROWSER_NEW_HOLDER = -204,
  SL_EDITOR_THINGBROWSER_NOSCROLL_AREA = -205,
  SL_EDITOR_THINGBROWSER_FILTER_HOLDER = -206,
  SL_EDITOR_THINGBROWSER_TYPE_QUERY = -207,
  SL_EDITOR_THINGBROWSER_FILTER_TEXT = -208,
  SL_EDITOR_PROMPT_FOR_STRING_TEXT = -300,
  SL_EDITOR_PROMPT_FOR_STRING_CAPTION = -301,
  SL_EDITOR_SSED_LIST = -400,
  SL_EDITOR_SSED_SET_TEMPL = -401,
  SL_EDITOR_SSED_FRAME_HOLDER = -402,
  SL_EDITOR_SSED_FRAME_TEMPL = -403,
  SL_EDITOR_SSED_FRAME_SPRITE = -404,
  SL_EDITOR_SSED_INFO_TEXT = -405,
  SL_EDITOR_SSED_PALETTE_GRID = -406,
  SL_EDITOR_SSED_PALETTE_TEXT = -407,
  SL_EDITOR_SSED_SET_INFO = -408,
  SL_EDITOR_SSED_SET = -409,
  SL_EDITOR_SSED_PALETTE_ROOT = -410,
  SL_EDITOR_SSED_TOOLTIP_TEXT = -411,
  SL_EDITOR_SSED_CAPTION_TEXT = -412,
  SL_EDITOR_SSED_FRAME_SEPARATOR_TEMPL = -413,

  // Screen structure
  SL_ROOT = -100000,
  SL_TEXTBOX_TEXT = -100001,
  SL_TEXTBOX_PORTRAIT = -100002,
  SL_TEXTBOX_CHOICE0 = -100003,
  SL_TEXTBOX_CHOICE1 = -100004,
  SL_SCRIPT_LAYER = -100005,
  SL_TEXTBOX_LAYER = -100006,
  SL_STRING_LAYER = -100007,
  SL_MAPROOT = -100008,
  SL_OBSOLETE_OVERHEAD = -100009,
  SL_WALKABOUT_LAYER = -100010,
  SL_HERO_LAYER = -100011,
  SL_NPC_LAYER = -100012,
  SL_SPRITE = -100013,
  SL_SHADOW = -100014,
  SL_BACKDROP = -100015,
  SL_TEXTBOX_BOX = -100016,
  SL_TEXTBOX_PORTRAIT_BOX = -100017,
  SL_TEXTBOX_CHOICE_BOX = -100018,
  SL_TEXTBOX_ROOT = -100019,
  SL_MAP_OVERLAY = -100020,
  SL_RESERVE = -100021,

  // Map layers: SL_MAP_LAYER0 - n is layer n
  SL_MAP_LAYER0 = -101000,
  SL_MAP_LAYER1 = -101001,
  SL_MAP_LAYER2 = -101002,
  SL_MAP_LAYER3 = -101003,
  SL_MAP_LAYER4 = -101004,
  SL_MAP_LAYER5 = -101005,
  SL_MAP_LAYER6 = -101006,
  SL_MAP_LAYER7 = -101007,
  SL_MAP_LAYER8 = -101008,
  SL_MAP_LAYER9 = -101009,
  SL_MAP_LAYER10 = -101010,
  SL_MAP_LAYER11 = -101011,
  SL_MAP_LAYER12 = -101012,
  SL_MAP_LAYER13 = -101013,
  SL_MAP_LAYER14 = -101014,
  SL_MAP_LAYER15 = -101015,

  // Menus and screens
  SL_STATUS_PORTRAIT = -102000,
  SL_STATUS_WALKABOUT = -102001,
  SL_STATUS_BATTLESPRITE = -102002,
  SL_STATUS_PAGE_SELECT = -102003,
  SL_STATUS_STATLIST = -102004,
  SL_STATUS_HIDE_IF_NO_MP = -102005,
  SL_STATUS_HIDE_IF_NO_LMP = -102006,
  SL_STATUS_HIDE_IF_MAX_LEV = -102007,
  SL_PLANK_HOLDER = -102008,
  SL_STATUS_HIDE_IF_NO_PORTRAIT = -102009,
  SL_ITEM_ITEMLIST = -102010,
  SL_ITEM_EXITBUTTON = -102011,
  SL_ITEM_SORTBUTTON = -102012,
  SL_ITEM_TRASHBUTTON = -102013,
  SL_PLANK_MENU_SELECTABLE = -102014,
  SL_SPELL_LISTLIST = -102015,
  SL_SPELL_SPELLLIST = -102016,
  SL_SPELL_HIDE_IF_NO_LIST = -102017,
  SL_SPELL_CANCELBUTTON = -102018,
  SL_VIRTUAL_KEYBOARD_BUTTON = -102019,
  SL_VIRTUAL_KEYBOARD_BUTTONTEXT = -102020,
  SL_VIRTUAL_KEYBOARD_SHIFT = -102021,
  SL_VIRTUAL_KEYBOARD_SYMBOLS = -102022,
  SL_VIRTUAL_KEYBOARD_SELECT = -102023,
  SL_VIRTUAL_KEYBOARD_ENTRYTEXT = -102024,
  SL_VIRTUAL_KEYBOARD_DEL = -102025,
  SL_VIRTUAL_KEYBOARD_ENTER = -102026,
  SL_SHOP_BUY_INFO_PANEL = -102027,
  SL_STATUS_HIDE_IF_NO_HP = -102028,
  SL_ITEM_DESCRIPTION_BOX = -102029,
  SL_PATHFIND_DEST_DISPLAY = -102100,
  SL_SINGLE_CAPTION_TEXT = -102200,

  // Battle
  SL_BATTLE_UI_LAYER = -200100,
  SL_BATTLE_HERO_INFO_AREA = -200101,
  SL_BATTLE_HERO_INFO_TEMPLATE = -200102,
  SL_BATTLE_READY_METER = -200103,
  SL_BATTLE_READY_METER_PANEL = -200104,
  SL_BATTLE_HP_METER = -200105,
  SL_BATTLE_HP_METER_PANEL = -200106,
  SL_BATTLE_TEXT_SELECTED_PLAYER = -200107,
  SL_BATTLE_MP_METER = -200108,
  SL_BATTLE_MP_METER_PANEL = -200109,
  SL_BATTLE_HERO_INFO_INSTANCE = -200110,
  SL_BATTLE_INDICATOR_AREA = -200111,
  SL_BATTLE_POISON_INDICATOR = -200112,
  SL_BATTLE_REGEN_INDICATOR = -200113,
  SL_BATTLE_STUN_INDICATOR = -200114,
  SL_BATTLE_MUTE_INDICATOR = -200115,
  SL_BATTLE_CAPTION_AREA = -200116,
  SL_BATTLE_PLAYER_TURN_OVERLAY = -200117,
  SL_BATTLE_TOGGLE_BOUNCE = -200118,
  SL_BATTLE_TARGETTING_LAYER = -200119,
  SL_BATTLE_TARGETTING_TEMPLATE = -200120,
  SL_BATTLE_TARGETTING_OVERLAY = -200121,
  SL_BATTLE_TARG_HOVER_LAYER = -200122,
  SL_BATTLE_TARG_HOVER_TEMPLATE = -200123,
  SL_BATTLE_TARG_HOVER_OVERLAY = -200124,
  SL_BATTLE_TARG_HOVER_SELECT = -200125,
  SL_BATTLE_TARGETTING_CURSOR = -200126,
  SL_BATTLE_TARG_HOVER_CURSOR = -200127,
  SL_BATTLE_MENU_AREA = -200128,
  SL_BATTLE_SUBMENU_AREA = -200129,
};

// ---- Names ------------------------------------------------------------------

// Display name of any code: "" for 0, the special code's name, or the
// author's name for it; otherwise "Lookup" + the code when show_unknown, else
// "". Positive codes re-read the names file every time: for messages and
// editor displays, not for every frame.
std::string SpecialLookupCodeName(int code, bool show_unknown = true);
// The same, but positive codes are named from names (index = code), a list
// the caller already holds, before falling back to SpecialLookupCodeName.
std::string SliceLookupCodename(int code, const std::vector<std::string>& names,
                                bool show_unknown = true);

// Reads a text file into list, one element per line with backslash escapes
// decoded (line i at index i). A missing or empty file gives one empty element.
void load_string_list(std::vector<std::string>& list, const std::string& filename);

// ---- The author's names file ---------------------------------------------------

// The names file of the current game: the working folder + "slicelookup.txt".
std::string slice_lookup_names_path();
// Shortens or lengthens names so that exactly one empty name follows the
// last name that is not blank (after trimming); with no such name the list
// keeps elements 0 and 1.
void tidy_lookup_names(std::vector<std::string>& names);
// Writes every name escaped (escape_string), each followed by a line feed,
// through the file layer (so its write guard applies). False when the file
// could not be written.
bool write_lookup_names(const std::vector<std::string>& names, const std::string& path);

// ---- Which slices may carry a special code ----------------------------------------

// Kind limits of special codes.
enum SpecialCodeKindLimit : int32_t {
  kindlimitNone = -1,           // no slice
  kindlimitAny = 0,             // any slice
  kindlimitGrid = 1,            // Grid slices
  kindlimitSelect = 2,          // Select slices
  kindlimitSprite = 3,          // Sprite slices
  kindlimitPlank = 4,           // a plank or a slice inside one
  kindlimitPlankSelectable = 5, // a Rectangle, Text or Select slice in a plank
  kindlimitText = 6,            // Text slices
  kindlimitGridOrLayout = 7,    // Grid or Layout slices
};

// Whether a slice of slice_type may carry a code with that limit. The plank
// limits look at slice and its ancestors for "plank holder" or one of the
// item screen's three buttons. An unknown limit is a bug report and false.
bool special_code_kindlimit_check(int limit, int slice_type, Slice* slice);

// One special code the slice editor offers for a collection.
struct SpecialLookupCode {
  int32_t code = 0;
  std::string name;   // SpecialLookupCodeName of the code
  int32_t kindlimit = kindlimitAny;
};

// Fills codes with the special codes offered for a collection kind (see
// slices/slice_collections.h); kind -1 is a slice file opened by name, chosen
// by collection_file's name without its folder. Other kinds get none.
void init_special_lookup_codes(std::vector<SpecialLookupCode>& codes, int kind,
                               const std::string& collection_file = "");

// The slice editor's lookup-code field, one tick: Left/Right (or any input
// while no name is being typed) change code within min..max, a step left
// onto max going to the highest named user code instead; typing on a named
// user code renames it (at most 40 characters, cleaned to an identifier),
// tidies lookup_names and, while the player runs linked to the editor,
// writes them to the names file. lookup_typing (a -1/0 flag) and
// lookup_typing_time (seconds) are the editor's name-typing state. True when
// anything changed.
bool lookup_code_grabber(int32_t& code, std::vector<std::string>& lookup_names,
                         int32_t& lookup_typing, double& lookup_typing_time, int32_t min,
                         int32_t max);

// ---- Acting on every slice with a code ------------------------------------------------

// Sets Visible of every slice with the code in root's subtree, root
// included: hidden when hide, else shown.
void hide_slices_by_lookup_code(Slice* root, int code, bool hide);
// Changes the image of every Sprite slice with the code in root's subtree,
// root included, to sprite_type/record/palette; frames and other settings
// stay.
void set_sprites_by_lookup_code(Slice* root, int code, int sprite_type, int record,
                                int palette);
