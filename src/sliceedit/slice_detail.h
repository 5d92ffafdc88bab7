// The slice detail editor: every property of one slice as a row of a list
// menu, edited in place while the tree stays drawn behind it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/needs_menus.h"
#include "menus/list_menus.h"

struct Slice;
struct SliceEditState;
struct DrawOptions;

// How a row edits its value.
enum SliceEditRuleKind : int32_t {
  erNone = 0,
  erInt,
  erByte,
  erString,
  erText,
  erBool,
  erByteBool,
  erPercent,
  erSinglePercent,
  erLookup,
};

// Action bits of a row (performed by the row actions of the detail editor).
enum SliceEditAction : uint32_t {
  actChooseType = 1u << 0,
  actMove = 1u << 1,
  actResize = 1u << 2,
  actColorBrowser = 1u << 3,
  actSpriteRefresh = 1u << 4,
  actCustomStyle = 1u << 5,
  actRestyle = 1u << 6,
  actLookupBrowser = 1u << 7,
  actClearSelectOverride = 1u << 8,
  actImportAsset = 1u << 9,
  actSpriteBrowser = 1u << 10,
  actBorderBrowser = 1u << 11,
  actFlipStacking = 1u << 12,
  actExtraLength = 1u << 13,
  actExtraEditor = 1u << 14,
  actExtraValue = 1u << 15,
  actStopTarget = 1u << 16,
  actRetarget = 1u << 17,
  actDeleteContextVar = 1u << 26,
  actAddContextVar = 1u << 27,
  actPreviewAnimations = 1u << 28,
  actPlayAnimation = 1u << 30,
  actFrameId = 1u << 31,
};

struct SliceEditRule {
  void* value = nullptr;
  std::string name;
  int32_t kind = erNone;
  int32_t lower = 0;
  int32_t upper = 0;
  int32_t reset = 0;
  uint32_t actions = 0;
  std::string helpkey;   // without "sliceedit_"; empty means "detail"
};

// Sections, the index into SliceEditState.section_expanded.
enum SliceEditSection : int32_t {
  secPositionSize = 0,
  secVisibility,
  secAlignment,
  secTypeSettings,
  secPadding,
  secMovement,
  secAnimation,
  secExtraData,
  secSorting,
  secMetadata,
  secContextData,
};

// The rows of the menu: caption, colour code (0 the default) and rule, kept
// together.
struct SliceDetailRows {
  std::vector<std::string> captions;
  std::vector<int32_t> colours;
  std::vector<SliceEditRule> rules;

  // One row; returns its rule so that reset or a name can be set on it.
  SliceEditRule& add(const std::string& caption, const std::string& helpkey, int kind = erNone,
                     void* value = nullptr, int32_t lower = 0, int32_t upper = 0,
                     uint32_t actions = 0);
  void clear();
};

// The rule of a row (slice_edit_rule_add).
void slice_edit_rule_add(SliceDetailRows& rows, const std::string& helpkey, int kind, void* value,
                         int32_t lower, int32_t upper, uint32_t actions = 0);
void slice_edit_section_header(SliceDetailRows& rows, const std::string& caption, int32_t* flag);

// Builds every row for the slice (the catalogue, with the type rows).
void slice_edit_detail_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice);
// Appends the rows of the slice's type.
void slice_edit_type_rows(SliceDetailRows& rows, SliceEditState& editor, Slice* slice);
void slice_edit_drawopts_rows(SliceDetailRows& rows, SliceEditState& editor, DrawOptions& opts);

// Rebuilds rows and items, sets up the cursor state and restores the cursor
// by the caption's text up to its first ":".
void slice_edit_detail_refresh(std::vector<BasicMenuItem>& items, SliceEditState& editor,
                               MenuState& state, MenuOptions& options, Slice* slice,
                               SliceDetailRows& rows);
void slice_edit_detail(SliceEditState& editor, Slice* tree, Slice* slice);
// One tick of the row under the cursor: the reset key, the editing by the
// row's kind and the fix-up after a change. True when something changed.
bool slice_edit_detail_keys(SliceEditState& editor, MenuState& state, Slice* slice,
                            std::vector<SliceEditRule>& rules, bool cursor_moved);
// The frame id the " Frame ID: " row edits, applied to the sprite each tick.
extern int32_t slice_detail_frame_id;
// Set by each rebuild while the cursor rests on that row.
extern bool slice_detail_frame_id_editing;
// One tick of the row's actions (browsers, dragging, type change, ...);
// changed says whether the value was edited this tick and becomes true when
// an action changes something. False when the handler must stop at once.
bool slice_edit_detail_actions(SliceEditState& editor, MenuState& state, Slice* slice,
                               const SliceEditRule& rule, bool& changed);
// The chosen image file name relative to the data folder, or "" after the
// notice "Not a valid asset file: not inside <folder>" when the file (links
// resolved) is not directly in the data folder.
std::string validate_asset_path(const std::string& path);
std::string validate_asset_path(const std::string& path, const std::string& data_dir);
// The check alone: the name, or "" with the notice's text in refusal.
std::string check_asset_path(const std::string& path, const std::string& data_dir,
                             std::string& refusal);
// The detail editor's remembered cursor row.
extern int32_t slice_detail_remembered_row;

// The value editors of booleans: true when they flipped the value.
bool boolgrabber(int32_t& value, MenuState& state);
bool byte_boolgrabber(uint8_t& value, MenuState& state);

// ---- Caption helpers ---------------------------------------------------------------
// A percentage row's value text: format_percent with 5 digits, or, while
// that very value is being typed into, the text typed so far.
std::string slice_detail_percent_caption(const double* value);
std::string slice_detail_percent_caption(const float* value);
std::string lookup_code_caption(int code, const std::vector<std::string>& lookup_names);
std::string color_value_text(int colour, const std::string& zero_text);
std::string int_text_unless(int number, const std::string& text, int sentinel);
std::string layout_alignment_caption(int direction, int value);
std::string dissolve_type_name(int value);
std::string clamp_caption(int value, bool vertical);
