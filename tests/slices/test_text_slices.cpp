// Text slices: the setter's keep values, the line and size updates in both
// modes, the stored keys, cloning, the Text branches of the tree code
// (resizing, recolouring, text search), and drawing compared with the same
// text drawn straight through the text functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "backends/resolution.h"
#include "core/needs_gamedata.h"
#include "core/needs_gfx.h"
#include "fixtures/slice_files.h"
#include "gfx/font.h"
#include "gfx/frame.h"
#include "gfx/palette.h"
#include "gfx/text.h"
#include "gfx/vpages.h"
#include "slices/slice.h"
#include "slices/slice_draw.h"
#include "slices/slice_layout.h"
#include "slices/slice_search.h"
#include "slices/types/slice_io.h"
#include "slices/types/text_slice.h"
#include "storage/reload.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

namespace {

using fixtures::slice_node;

// No colour the drawing tests use equals 99: they draw with small palette numbers such as 3, 4, 7
// and 9, or with the 150 to 209 that SetUp puts in uilook. A pixel that differs from it was
// therefore drawn.
constexpr uint8_t kBack = 99;   // what a page shows where nothing is drawn

// Each test gets two blank pages of equal size. The slice code draws on page, the test draws the
// expected picture on ref through the text functions, and the two are compared byte by byte.
// Slices handed to keep are deleted in TearDown, which also puts back the global font, text,
// colour and resolution state that SetUp replaced.
class TextSlices : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<int32_t> bits;
    get_default_game_font(bits);
    setfont(bits);
    set_fallback_font(bits);
    reset_text_module();
    saved_uilook = uilook;
    // Gives every UI colour slot its own value, so a pixel tells which slot it came from: 163 can
    // only be uilook[13], and 158 only uilook[8].
    for (int i = 0; i < 60; ++i) uilook[i] = 150 + i;
    saved_resolution = resolution;
    // The wrap width of narrow slices is worked out from the screen width, so the expected numbers
    // in the size tests depend on this 320.
    resolution = XYPair{320, 200};
    page = new_page();
    ref = new_page();
    doc = Reload::CreateDocument();
    node = Reload::createnode(doc, "");
    Reload::setrootnode(doc, node);
  }
  void TearDown() override {
    for (Slice*& sl : slices) DeleteSlice(&sl);
    free_page(page);
    free_page(ref);
    Reload::FreeDocument(doc);
    reset_font_module();
    palette16_empty_cache();
    reset_text_module();
    uilook = saved_uilook;
    resolution = saved_resolution;
  }

  static int32_t new_page() {
    Frame* f = frame_new(96, 64, 1, true);
    frame_clear(f, kBack);
    const int32_t p = register_page(f);
    // Gives up only this function's hold on the frame. The registered page keeps the frame alive,
    // and the tests reach it again through vpage_frame.
    frame_unload(&f);
    return p;
  }

  // Registers a slice for deletion in TearDown. Pass only slices that have no parent when the test
  // ends: a child goes away with its parent, so listing it as well would delete it twice.
  Slice* keep(Slice* sl) {
    slices.push_back(sl);
    return sl;
  }
  // Makes a parentless text slice. With w left at 0 it keeps the width the constructor measured;
  // otherwise w replaces it. The height stays 0 until something updates the lines, so tests can
  // set fields directly before the first update or draw.
  Slice* text(const std::string& s, int w = 0) {
    TextSliceData d;
    d.s = s;
    Slice* sl = keep(NewTextSlice(nullptr, d));
    if (w) sl->Width = w;
    return sl;
  }
  // The cast is unchecked, so the slice must already be a Text slice. Tests that load a slice from
  // a node assert its SliceType before they call this.
  static TextSliceData& dat(Slice* sl) { return *static_cast<TextSliceData*>(sl->SliceData); }

  uint8_t at(int32_t p, int x, int y) const {
    Frame* f = vpage_frame(p);
    // Rows are pitch bytes apart, which need not equal the visible width, so the row offset uses
    // pitch.
    return f->image[y * f->pitch + x];
  }
  // Whether anything at all was drawn on page p, so that two equal pages
  // are not equal for being blank.
  bool drawn_on(int32_t p) const {
    for (uint8_t px : pixels(p))
      if (px != kBack) return true;
    return false;
  }
  std::vector<uint8_t> pixels(int32_t p) const {
    Frame* f = vpage_frame(p);
    return std::vector<uint8_t>(f->image, f->image + f->pitch * f->h);
  }
  void clear_pages() {
    frame_clear(vpage_frame(page), kBack);
    frame_clear(vpage_frame(ref), kBack);
  }
  // Every pixel of the w x h box at (x, y) on the slice's page is colour.
  void expect_box(int x, int y, int w, int h, int colour) const {
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx)
        ASSERT_EQ(at(page, xx, yy), colour) << "at " << xx << "," << yy;
  }

  UIColors saved_uilook;
  XYPair saved_resolution;
  int32_t page = -1;
  int32_t ref = -1;   // drawn on by the tests through the text functions
  Reload::Doc* doc = nullptr;
  Reload::Node* node = nullptr;
  std::vector<Slice*> slices;
  LogCapture log;
};

// ---- Construction and the setter ----------------------------------------------------

TEST_F(TextSlices, NewSliceCopiesTheTemplateAndTakesTheTextWidth) {
  TextSliceData d;
  d.s = "hello";
  d.col = 4;
  d.line_limit = 3;
  d.font = 2;
  d.s_orig = "${X}";
  Slice* sl = keep(NewTextSlice(nullptr, d));
  EXPECT_EQ(dat(sl), d);
  // Five characters at 8 pixels each.
  EXPECT_EQ(sl->Width, 40);
  EXPECT_EQ(sl->Height, 0);   // until the lines are first updated

  Slice* by_type = keep(NewSliceByType(slText, nullptr, 7));
  EXPECT_EQ(by_type->SliceType, slText);
  EXPECT_EQ(by_type->Lookup, 7);
  EXPECT_EQ(dat(by_type), TextSliceData{});
}

// Each argument has its own value for "leave as it is": the keep text for s, -999 for the two
// colours, -2 for the two flags and 127 for row_align. 0 cannot serve for these, since it is a
// real colour code, flag value and alignment.
TEST_F(TextSlices, ChangeKeepsWhatIsGivenItsKeepValue) {
  struct Case {
    const char* what;
    std::string s;
    int col, outline, wrap, bgcol, row_align;
    TextSliceData want;
  };
  TextSliceData start;
  start.s = "ab\ncd";
  start.col = 3;
  start.bgcol = 4;
  start.outline = -1;
  start.row_align = 2;
  auto with = [&](auto change) {
    TextSliceData d = start;
    change(d);
    return d;
  };
  // An empty string could not mean "keep", because clearing the text is a valid change, as the
  // fourth case shows.
  const std::string keep_s = text_slice_keep_text;
  const Case cases[] = {
      {"all kept", keep_s, -999, -2, -2, -999, 127, start},
      {"colour only", keep_s, 7, -2, -2, -999, 127, with([](TextSliceData& d) { d.col = 7; })},
      {"text only", "xyz", -999, -2, -2, -999, 127, with([](TextSliceData& d) { d.s = "xyz"; })},
      {"an empty text is a text", "", -999, -2, -2, -999, 127,
       with([](TextSliceData& d) { d.s.clear(); })},
      {"flags are stored as -1", keep_s, -999, 0, 5, -999, 127,
       with([](TextSliceData& d) { d.outline = 0; d.wrap = -1; })},
      {"colour code 0 and UI colours", keep_s, 0, -2, -2, -5, 0,
       with([](TextSliceData& d) { d.col = 0; d.bgcol = -5; d.row_align = 0; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slice* sl = keep(NewTextSlice(nullptr, start));
    sl->Width = 77;
    ChangeTextSlice(sl, c.s, c.col, c.outline, c.wrap, c.bgcol, c.row_align);
    // line_count is worked out by the setter rather than passed in, so the expected value borrows
    // it from the result. Every other field must match exactly.
    EXPECT_EQ(dat(sl), [&] {
      TextSliceData w = c.want;
      w.line_count = dat(sl).line_count;
      return w;
    }());
    // The size follows the (possibly unchanged) text every time.
    EXPECT_EQ(sl->Height, 10 * dat(sl).line_count);
    // Without this check, a setter that never counted the lines could leave both the count and the
    // height at 0 and still pass the line above.
    EXPECT_GE(dat(sl).line_count, 1);
  }
}

TEST_F(TextSlices, ChangeRecomputesTheSizeEvenWhenOnlyTheColourChanges) {
  Slice* sl = text("one\ntwo\nthree");
  EXPECT_EQ(sl->Height, 0);
  ChangeTextSlice(sl, text_slice_keep_text, 7);
  EXPECT_EQ(dat(sl).s, "one\ntwo\nthree");
  EXPECT_EQ(dat(sl).col, 7);
  // Three lines of 10 pixels. The width below is that of "three", the longest line: 5 * 8 = 40.
  EXPECT_EQ(sl->Height, 30);
  EXPECT_EQ(sl->Width, 40);
}

TEST_F(TextSlices, WrongAndMissingSlicesAreReported) {
  // A plain slice carries no SliceData, so the setter has to refuse it by type, log the mistake
  // and leave the slice as it was.
  Slice* box = keep(NewSlice(nullptr));
  ChangeTextSlice(box, "x");
  EXPECT_TRUE(log.contains("as a Text"));
  EXPECT_EQ(box->SliceData, nullptr);
  ChangeTextSlice(nullptr, "x");
  EXPECT_TRUE(log.contains("ChangeTextSlice null ptr"));
  EXPECT_EQ(GetTextSliceData(box), nullptr);
  EXPECT_EQ(GetTextSliceData(nullptr), nullptr);

  CloneTextSlice(nullptr, nullptr);
  SaveTextSlice(nullptr, node);
  // Here the slice is real and the node is null, so the message shows that the node argument is
  // checked as well.
  LoadTextSlice(text("a"), nullptr);
  DrawTextSlice(nullptr, page);
  for (const char* message : {"CloneTextSlice null ptr", "SaveTextSlice null ptr",
                              "LoadTextSlice null ptr", "DrawTextSlice null ptr"})
    EXPECT_TRUE(log.contains(message)) << message;
}

// ---- Lines and size -------------------------------------------------------------------

TEST_F(TextSlices, PlainModeSize) {
  struct Case {
    const char* what;
    std::string s;
    int32_t wrap, width, screen_x, line_limit;
    int32_t want_lines, want_w, want_h;
  };
  const std::string word30(30, 'x');
  // Wrapping at 100 pixels fits 100 / 8 = 12 characters, so 30 characters break into 12, 12 and 6.
  // With width 0 at screen x 240, the room left is 320 - 240 = 80 pixels, or 10 characters, again
  // three lines. A trailing line feed starts one more, empty line, so "ab\ncdef\n" counts as
  // three.
  const Case cases[] = {
      {"empty text is one line", "", 0, 0, 0, -1, 1, 0, 10},
      {"one line", "abc", 0, 0, 0, -1, 1, 24, 10},
      {"widest line", "ab\ncdef\n", 0, 0, 0, -1, 3, 32, 30},
      {"wrap at 100 pixels is 12 characters", word30, -1, 100, 0, -1, 3, 100, 30},
      {"wrap keeps words whole", "aaa bbb ccc", -1, 56, 0, -1, 2, 56, 20},
      {"narrow slice wraps in the room on screen", word30, -1, 0, 240, -1, 3, 0, 30},
      {"less than 16 pixels of room is one character", "abcd", -1, 7, 310, -1, 4, 7, 40},
      {"no room at all is one character", "abc", -1, 0, 400, -1, 3, 0, 30},
      {"line window smaller than the text", "a\nb\nc\nd\ne", 0, 0, 0, 2, 5, 8, 20},
      {"line window larger than the text", "a\nb", 0, 0, 0, 7, 2, 8, 20},
      {"empty line window", "a\nb", 0, 0, 0, 0, 2, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slice* sl = text(c.s);
    // The fields are set after text() has measured the slice, so the update below starts from the
    // case's own width and not from the measured one.
    sl->Width = c.width;
    sl->ScreenX = c.screen_x;
    dat(sl).wrap = c.wrap;
    dat(sl).line_limit = c.line_limit;
    UpdateTextSliceLines(sl);
    EXPECT_EQ(dat(sl).line_count, c.want_lines);
    EXPECT_EQ(sl->Width, c.want_w);
    EXPECT_EQ(sl->Height, c.want_h);
  }
}

TEST_F(TextSlices, WrappedLinesAndWrapWidth) {
  Slice* sl = text(std::string(30, 'q'), 100);
  dat(sl).wrap = -1;
  std::vector<std::string> lines;
  WrapTextSliceLines(sl, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(12, 'q'), std::string(12, 'q'),
                                             std::string(6, 'q')}));
  EXPECT_EQ(text_slice_wrap_width(sl), 100);
  // A slice this narrow wraps at the room between its left edge and the screen's right edge, here
  // 320 - 300 = 20 pixels. At x 500 that room would be negative, so the result is held at 1.
  // Without wrapping, the width is a number too large for any line to reach.
  sl->Width = 5;
  sl->ScreenX = 300;
  EXPECT_EQ(text_slice_wrap_width(sl), 20);
  sl->ScreenX = 500;
  EXPECT_EQ(text_slice_wrap_width(sl), 1);
  dat(sl).wrap = 0;
  EXPECT_EQ(text_slice_wrap_width(sl), 999999999);
}

// The expected sizes come from textsize, called with the font the slice should end up using. The
// line window has no effect in this mode: a limit of 1 on two lines still gives the full height.
TEST_F(TextSlices, RenderedModeSizeComesFromTheRenderer) {
  struct Case {
    const char* what;
    std::string s;
    int32_t wrap, width, outline, font;
    int measured_font;
    int32_t line_limit = -1;
  };
  // Outline selects font 1 only when no font is chosen. The case with outline set and font 9
  // measures with font 0, so a chosen font that is not loaded falls back to 0 and not to the
  // outlined one.
  const Case cases[] = {
      {"plain font", "Hello\nthere", 0, 0, 0, 0, 0},
      {"the line window is the plain mode's", "Hello\nthere", 0, 0, 0, 0, 0, 1},
      {"markup takes no room", "${K3}Hi${K-1} you", 0, 0, 0, 0, 0},
      {"outlined is font 1", "Hello", 0, 0, -1, 0, 1},
      {"a chosen font", "Hello", 0, 0, 0, 4, 4},
      {"a font not loaded is font 0", "Hello", 0, 0, -1, 9, 0},
      {"wrapped at the width", "the quick brown fox", -1, 48, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slice* sl = text(c.s, c.width);
    // Kept from before the update, because a wrapping slice must come out with the width it went
    // in with.
    const int32_t start_w = sl->Width;
    TextSliceData& d = dat(sl);
    d.use_render_text = -1;
    d.wrap = c.wrap;
    d.outline = c.outline;
    d.font = c.font;
    d.line_limit = c.line_limit;
    UpdateTextSliceLines(sl);
    const XYPair want = textsize(c.s, c.wrap ? c.width : 999999999, c.measured_font);
    EXPECT_EQ(sl->Height, want.y);
    EXPECT_EQ(sl->Width, c.wrap ? start_w : want.x);
  }
  // The markup case is measured without its tags.
  EXPECT_EQ(textsize("${K3}Hi${K-1} you", 999999999, 0).x, textwidth("Hi you", 0));
}

// ---- Stored keys ------------------------------------------------------------------------

// The children of a node as "name=value", strings quoted.
std::vector<std::string> keys_of(Reload::Node* node) {
  std::vector<std::string> out;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
    const std::string value = Reload::GetNodeType(ch) == Reload::rltString
                                  ? "\"" + Reload::GetString(ch) + "\""
                                  : std::to_string(Reload::GetInteger(ch));
    out.push_back(Reload::NodeName(ch) + "=" + value);
  }
  return out;
}

TEST_F(TextSlices, SaveWritesOnlyTheStoredKeys) {
  Slice* plain = text("");
  SaveTextSlice(plain, node);
  // The text is written even when it is empty; the other settings leave no key while they hold
  // their defaults.
  EXPECT_EQ(keys_of(node), (std::vector<std::string>{"s=\"\""}));

  // A second node, so that the keys written for the plain slice do not mix with these. It is never
  // attached to the document's root, and the test frees it itself.
  Reload::Node* full = Reload::createnode(doc, "");
  Slice* sl = text("Hi\nthere");
  TextSliceData& d = dat(sl);
  d.col = -3;
  d.bgcol = 12;
  d.outline = -1;
  d.wrap = -1;
  d.row_align = 2;
  // Never stored:
  d.use_render_text = -1;
  d.font = 2;
  d.insert = 1;
  d.show_insert = -1;
  d.first_line = 1;
  d.line_limit = 1;
  d.s_orig = "orig";
  SaveTextSlice(sl, full);
  EXPECT_EQ(keys_of(full), (std::vector<std::string>{"s=\"Hi\nthere\"", "col=-3", "bgcol=12",
                                                     "outline=-1", "wrap=-1", "row_align=2"}));
  Reload::freenode(full);
}

TEST_F(TextSlices, LoadReadsTheKeysAndRecomputesTheSize) {
  struct Case {
    const char* what;
    fixtures::DocNode top;
    TextSliceData want;
    int32_t want_w, want_h;
  };
  TextSliceData loaded;
  loaded.s = "one\ntwo";
  loaded.col = 3;
  loaded.bgcol = -2;
  loaded.outline = -1;
  loaded.row_align = 2;   // 258 truncated to a byte
  loaded.line_count = 2;
  TextSliceData wrapped;
  wrapped.s = "abcdef";
  wrapped.wrap = -1;
  wrapped.line_count = 3;
  TextSliceData empty;
  empty.line_count = 1;
  // The stored w and h do not decide the size of unwrapped text: w 5 and h 99 become 3 * 8 = 24
  // and 2 * 10 = 20. With wrapping the stored width does count: 16 pixels hold two characters, so
  // "abcdef" takes three lines and is 30 high. An outline stored as 1 is loaded as -1.
  const Case cases[] = {
      {"every key",
       slice_node({{"type", "Text"}, {"w", 5}, {"h", 99}, {"vis", -1}, {"s", "one\ntwo"},
                   {"col", 3}, {"bgcol", -2}, {"outline", 1}, {"row_align", 258}}),
       loaded, 24, 20},
      {"wrapped at the stored width", slice_node({{"type", "Text"}, {"w", 16}, {"s", "abcdef"}, {"wrap", -1}}),
       wrapped, 16, 30},
      {"no keys", slice_node({{"type", "Text"}}), empty, 0, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reload::Doc* d = fixtures::slice_document(c.top);
    Slice* sl = keep(NewSlice(nullptr));
    EXPECT_TRUE(sliceloadfromnode(sl, Reload::DocumentRoot(d)));
    // The document is freed before the checks, so the loaded text has to be the slice's own and
    // not a reference into the node.
    Reload::FreeDocument(d);
    ASSERT_EQ(sl->SliceType, slText);
    EXPECT_EQ(dat(sl), c.want);
    EXPECT_EQ(sl->Width, c.want_w);
    EXPECT_EQ(sl->Height, c.want_h);
  }
}

TEST_F(TextSlices, SaveAndLoadRoundTrip) {
  Slice* sl = text("A \"quoted\" line\n\nand more");
  ChangeTextSlice(sl, text_slice_keep_text, 5, 1, 1, 9, 1);
  // Set after the setter has turned wrapping on and updated the size, so it stays 64 and is the
  // width that gets stored.
  sl->Width = 64;
  SliceSaveToNode(sl, node);
  Slice* back = keep(NewSlice(nullptr));
  ASSERT_TRUE(sliceloadfromnode(back, node));
  // The line count is not stored. The original was counted by the setter before its width became
  // 64, while the loaded slice was counted at 64, so both are zeroed before the comparison.
  for (auto* d : {&dat(sl), &dat(back)}) d->line_count = 0;
  EXPECT_EQ(dat(back), dat(sl));
  EXPECT_EQ(back->Width, 64);
}

// ---- Cloning ------------------------------------------------------------------------------

TEST_F(TextSlices, CloneCopiesTheStoredSettingsOnly) {
  Slice* sl = text("hp: 10");
  TextSliceData& d = dat(sl);
  d.col = 1;
  d.bgcol = 2;
  d.outline = -1;
  d.wrap = -1;
  d.row_align = 1;
  d.use_render_text = -1;
  d.font = 3;
  d.insert = 2;
  d.show_insert = -1;
  d.insert_tog = 1;
  d.first_line = 1;
  d.line_limit = 4;
  d.line_count = 6;
  d.s_orig = "hp: ${X}";
  Slice* copy = keep(CloneSliceTree(sl, true, false, nullptr, false));
  ASSERT_NE(copy, nullptr);
  // The fields not set here must have gone back to their defaults in the copy: the rendered mode,
  // font, cursor, line window, line count and s_orig. They are the settings that SaveTextSlice
  // leaves out too.
  TextSliceData want;
  want.s = "hp: 10";
  want.col = 1;
  want.bgcol = 2;
  want.outline = -1;
  want.wrap = -1;
  want.row_align = 1;
  EXPECT_EQ(dat(copy), want);   // a plain-mode clone
  dat(copy).s += "!";
  EXPECT_EQ(d.s, "hp: 10");     // the text is the copy's own
}

// ---- The Text branches of the tree code -------------------------------------------------

TEST_F(TextSlices, ResizableAndCoverOnlyWhileWrapping) {
  Slice* sl = text("abc");
  EXPECT_EQ(SliceResizable(sl), 0);
  EXPECT_EQ(SliceLegalCoverModes(sl), 0);
  ChangeTextSlice(sl, text_slice_keep_text, -999, -2, 1);
  EXPECT_EQ(SliceResizable(sl), -1);
  EXPECT_EQ(SliceLegalCoverModes(sl), coverHoriz);
}

TEST_F(TextSlices, RecolourChangesTextAndBackgroundColours) {
  Slice* top = text("top");
  dat(top).col = 5;
  dat(top).bgcol = -3;
  Slice* child = keep(NewTextSlice(nullptr, TextSliceData{}));
  slices.pop_back();   // deleted with top
  SetSliceParent(child, top);
  dat(child).col = -3;
  dat(child).bgcol = 6;
  // Both old colours, 5 and -3, turn into 40 wherever they occur, in the text or background colour
  // and in children too. The child's background of 6 matches neither and stays.
  RecolorSliceTree(top, 40, 5, -3);
  EXPECT_EQ(dat(top).col, 40);
  EXPECT_EQ(dat(top).bgcol, 40);
  EXPECT_EQ(dat(child).col, 40);
  EXPECT_EQ(dat(child).bgcol, 6);
}

TEST_F(TextSlices, FindTextSliceByTextReadsTextSlices) {
  Slice* root = keep(NewSlice(nullptr));
  // Only root is passed to keep; the slices created under it are deleted along with it.
  ChangeTextSlice(NewSliceByType(slText, root), "Name");
  Slice* holder = NewSlice(root);
  Slice* hp = NewSliceByType(slText, holder);
  ChangeTextSlice(hp, "hp: 10");
  // The search ignores case and accepts part of the text, since "HP" finds "hp: 10". It also goes
  // below the root's direct children, as hp sits under holder.
  EXPECT_EQ(FindTextSliceByText(root, "HP"), hp);
  EXPECT_EQ(FindTextSliceByText(root, "mp"), nullptr);
}

// ---- Drawing, plain mode ------------------------------------------------------------------

TEST_F(TextSlices, PlainDrawMatchesTheTextFunctions) {
  struct Case {
    const char* what;
    std::string s;
    int32_t col, bgcol, outline, width;
    uint8_t row_align;
    // The reference: each line at its x offset with its colours.
    std::vector<std::pair<std::string, int>> lines;
    int colour, bg;
  };
  const Case cases[] = {
      {"colour 0 is the UI text colour", "Ab\ncd", 0, 0, 0, 0, 0, {{"Ab", 0}, {"cd", 0}},
       150 + 13, 0},
      {"palette colour on a background", "Hi", 9, 4, 0, 0, 0, {{"Hi", 0}}, 9, 4},
      {"UI colour codes", "Hi", -3, -1, 0, 0, 0, {{"Hi", 0}}, 152, 150},
      {"centred, half rounds to even (2.5)", "a\nbc", 7, 0, 0, 21, 1, {{"a", 6}, {"bc", 2}},
       7, 0},
      {"centred, half rounds to even (3.5)", "a", 7, 0, 0, 15, 1, {{"a", 4}}, 7, 0},
      {"centred in a too narrow slice", "abc", 7, 0, 0, 19, 1, {{"abc", -2}}, 7, 0},
      {"right aligned", "a\nbcd", 7, 0, 0, 40, 2, {{"a", 32}, {"bcd", 16}}, 7, 0},
      {"outlined", "Ok\nyes", 7, 0, -1, 0, 0, {{"Ok", 0}, {"yes", 0}}, 7, 0},
      {"outlined text has no background", "Ok", 7, 4, -1, 0, 0, {{"Ok", 0}}, 7, 0},
  };
  const int x0 = 20, y0 = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_pages();
    Slice* sl = text(c.s);
    TextSliceData& d = dat(sl);
    d.col = c.col;
    d.bgcol = c.bgcol;
    d.outline = c.outline;
    d.row_align = c.row_align;
    // Replaces the measured width. Drawing aligns the rows within this value even when it is
    // narrower than the text.
    if (c.width) sl->Width = c.width;
    sl->ScreenX = x0;
    sl->ScreenY = y0;
    DrawTextSlice(sl, page);

    int y = y0;
    for (const auto& [line, xoff] : c.lines) {
      if (c.outline) {
        edgeprint(line, x0 + xoff, y, c.colour, ref);
      } else {
        textcolor(c.colour, c.bg);
        printstr(line, x0 + xoff, y, ref);
      }
      y += 10;
    }
    EXPECT_TRUE(drawn_on(ref));
    EXPECT_EQ(pixels(page), pixels(ref));
    EXPECT_EQ(sl->Height, 10 * static_cast<int>(c.lines.size()));
  }
}

TEST_F(TextSlices, LineWindowShowsOnlyItsLines) {
  Slice* sl = text("a\nb\nc\nd\ne");
  dat(sl).line_limit = 2;
  dat(sl).first_line = 3;
  DrawTextSlice(sl, page);
  // This is the only textcolor call in the test, so the later printstr calls rely on the colour
  // set here.
  textcolor(uilook[13], 0);
  printstr("d", 0, 0, ref);
  printstr("e", 0, 10, ref);
  EXPECT_EQ(pixels(page), pixels(ref));
  EXPECT_EQ(sl->Height, 20);

  // A negative first line is taken as 0 (and kept so).
  clear_pages();
  dat(sl).first_line = -4;
  dat(sl).line_limit = -1;
  DrawTextSlice(sl, page);
  EXPECT_EQ(dat(sl).first_line, 0);
  for (int i = 0; i < 5; ++i) printstr(std::string(1, char('a' + i)), 0, 10 * i, ref);
  EXPECT_EQ(pixels(page), pixels(ref));

  // Any negative limit shows every line, as the height says.
  frame_clear(vpage_frame(page), kBack);
  dat(sl).line_limit = -2;
  DrawTextSlice(sl, page);
  EXPECT_EQ(sl->Height, 50);
  EXPECT_EQ(pixels(page), pixels(ref));

  // A window past the end draws nothing.
  clear_pages();
  dat(sl).first_line = 5;
  DrawTextSlice(sl, page);
  EXPECT_EQ(pixels(page), pixels(ref));
}

TEST_F(TextSlices, WrappedDrawBreaksLikeTheLineUpdate) {
  // 56 pixels hold seven characters, exactly "aaa bbb". The space after it is dropped at the break
  // and does not start the second line.
  Slice* sl = text("aaa bbb ccc", 56);
  dat(sl).wrap = -1;
  DrawTextSlice(sl, page);
  textcolor(uilook[13], 0);
  printstr("aaa bbb", 0, 0, ref);
  printstr("ccc", 0, 10, ref);
  EXPECT_EQ(pixels(page), pixels(ref));
  EXPECT_EQ(sl->Width, 56);
}

// insert is an index into the whole text with line feeds counted, and the cursor goes to the line
// that holds it. In "ab\n cd" the line feed is index 2, so 2 lies at the end of the first line (x
// 16) and 3 at the start of the second.
TEST_F(TextSlices, PlainCursorPlacement) {
  struct Case {
    const char* what;
    std::string s;
    int32_t insert, first_line, line_limit, outline;
    int x, y;   // where the cursor box is, relative to the slice
    int32_t wrap = 0, width = 0;
    uint8_t row_align = 0;
  };
  // In the hidden line case, the window's last line is "b", which starts at index 2. The cursor at
  // 8 is placed 8 - 2 = 6 characters along that line, at x 48. In the centred case "c" starts at
  // (40 - 8) / 2 = 16, and the cursor after it adds 8.
  const Case cases[] = {
      {"after the last character", "ab\n cd", 6, 0, -1, 0, 24, 10},
      {"at a line feed: the end of its line", "ab\n cd", 2, 0, -1, 0, 16, 0},
      {"at a line start: that line", "ab\n cd", 3, 0, -1, 0, 0, 10},
      {"in a hidden later line: on the window's last line", "a\nb\nc\nd\ne", 8, 0, 2, 0, 48,
       10},
      {"in a later line of a window", "x\n\ny\nz", 4, 1, 2, 0, 8, 10},
      {"outlined", "ab", 2, 0, -1, -1, 16, 0},
      // "aaa bbb" / "c d": the space the wrap dropped ends the first line.
      // (The box is drawn under the text, so these cursors sit on blanks.)
      {"at the space a wrap dropped", "aaa bbb c d", 7, 0, -1, 0, 56, 0, -1, 56},
      {"after a wrap", "aaa bbb c d", 9, 0, -1, 0, 8, 10, -1, 56},
      // Lines "ab" at x 24 and "c" at x 32 in a 40-pixel slice.
      {"follows a right-aligned line", "ab\nc", 2, 0, -1, 0, 40, 0, 0, 40, 2},
      {"follows a centred line", "ab\nc", 4, 0, -1, 0, 16 + 8, 10, 0, 40, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_pages();
    Slice* sl = text(c.s, c.width);
    TextSliceData& d = dat(sl);
    d.show_insert = -1;
    d.insert = c.insert;
    d.first_line = c.first_line;
    d.line_limit = c.line_limit;
    d.outline = c.outline;
    d.wrap = c.wrap;
    d.row_align = c.row_align;
    sl->ScreenX = 4;
    sl->ScreenY = 2;
    DrawTextSlice(sl, page);
    // The cursor box is one pixel larger each way for outlined text. A new slice shows its first
    // cursor in uilook[8], the colour the checks below look for.
    const int side = c.outline ? 9 : 8;
    expect_box(4 + c.x, 2 + c.y, side, side, uilook[8]);
    // Nothing of that colour anywhere else.
    int count = 0;
    for (uint8_t px : pixels(page)) count += px == uilook[8];
    EXPECT_EQ(count, side * side);
  }
}

TEST_F(TextSlices, CursorOutsideTheTextOrHiddenIsNotDrawn) {
  for (int32_t insert : {-1, 3}) {
    Slice* sl = text("ab\ncd");
    dat(sl).show_insert = -1;
    dat(sl).insert = insert;
    dat(sl).line_limit = 1;   // insert 3 lies in the line below the window
    clear_pages();
    DrawTextSlice(sl, page);
    int count = 0;
    // Both cursor colours are counted, so the result does not depend on which of the two this draw
    // uses. An 8 x 8 box gives 64.
    for (uint8_t px : pixels(page)) count += px == uilook[7] || px == uilook[8];
    // -1 lies before every line; 3 is in the hidden last line and so drawn
    // on the window's last line.
    EXPECT_EQ(count, insert == 3 ? 64 : 0) << insert;
  }
  Slice* hidden = text("ab");
  // The index is valid, but show_insert is left at its default, so the page must match the text
  // drawn without a cursor.
  dat(hidden).insert = 1;
  clear_pages();
  DrawTextSlice(hidden, page);
  textcolor(uilook[13], 0);
  printstr("ab", 0, 0, ref);
  EXPECT_EQ(pixels(page), pixels(ref));
}

TEST_F(TextSlices, CursorAlternatesOnEveryDraw) {
  for (bool rendered : {false, true}) {
    SCOPED_TRACE(rendered ? "rendered" : "plain");
    Slice* sl = text("ab");
    dat(sl).show_insert = -1;
    dat(sl).insert = 2;
    dat(sl).use_render_text = rendered ? -1 : 0;
    // The cursor alternates between two neighbouring slots, 7 and 8 in plain mode and 5 and 6 in
    // rendered mode, beginning with the higher one.
    const int first = rendered ? 5 : 7;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
      clear_pages();
      DrawTextSlice(sl, page);
      // The cursor stands after "ab", from x 2 * 8 = 16. Point (18, 3) lies inside its box and
      // clear of the letters, so it shows the cursor's colour alone.
      seen.push_back(at(page, 16 + 2, 3));
    }
    EXPECT_EQ(seen, (std::vector<int>{uilook[first + 1], uilook[first], uilook[first + 1],
                                      uilook[first]}));
  }
}

// ---- Drawing, rendered mode ---------------------------------------------------------------

TEST_F(TextSlices, RenderedDrawMatchesTheTextRenderer) {
  struct Case {
    const char* what;
    std::string s;
    int32_t col, bgcol, outline, font, wrap, width;
    int fontnum, colour, bg, wide;
  };
  const Case cases[] = {
      {"plain", "Hello\nyou", 0, 0, 0, 0, 0, 0, 0, 150 + 13, 0, 999999999},
      {"markup is honoured", "a${K9}b${K-1}c", 7, 0, 0, 0, 0, 0, 0, 7, 0, 999999999},
      {"on a background", "Hi", 7, 3, 0, 0, 0, 0, 0, 7, 3, 999999999},
      {"outlined is font 1", "Hi", 7, 0, -1, 0, 0, 0, 1, 7, 0, 999999999},
      {"a font not loaded is font 0", "Hi", 7, 0, 0, 8, 0, 0, 0, 7, 0, 999999999},
      {"wrapped", "aaa bbb ccc", 7, 0, 0, 0, -1, 40, 0, 7, 0, 40},
  };
  const int x0 = 11, y0 = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_pages();
    Slice* sl = text(c.s, c.width);
    TextSliceData& d = dat(sl);
    d.use_render_text = -1;
    d.col = c.col;
    d.bgcol = c.bgcol;
    d.outline = c.outline;
    d.font = c.font;
    d.wrap = c.wrap;
    sl->ScreenX = x0;
    sl->ScreenY = y0;
    DrawTextSlice(sl, page);

    // Builds by hand the render state the slice should arrive at: the font it resolves to, its
    // real colours, and a solid background only when one is set. The limit of 999999 passed to
    // render_text lies far beyond the end of these texts, so they are drawn whole.
    TextRenderState st;
    st.font = fonts[c.fontnum];
    st.fgcolor = c.colour;
    st.bgcolor = c.bg;
    st.not_transparent = c.bg ? -1 : 0;
    render_text(vpage_frame(ref), st, c.s, 999999, x0, y0, c.wide, true, true);
    palette16_unload(&st.localpal);
    EXPECT_TRUE(drawn_on(ref));
    EXPECT_EQ(pixels(page), pixels(ref));
    EXPECT_EQ(sl->Height, textsize(c.s, c.wide, c.fontnum).y);
  }
}

TEST_F(TextSlices, RenderedCursorFillsTheCharacterCell) {
  Slice* sl = text("ab\ncd");
  dat(sl).use_render_text = -1;
  dat(sl).show_insert = -1;
  dat(sl).insert = 5;   // after the last character
  sl->ScreenX = 3;
  sl->ScreenY = 4;
  DrawTextSlice(sl, page);
  // The cell is measured from the start of the text, so the slice's screen position is added when
  // the box is checked. The index 5 equals the text's length and still gets a cell with a real
  // size.
  TextCharPos cell;
  find_text_char_position(cell, "ab\ncd", 5, 999999999, 0, true, page);
  // An empty cell would make expect_box loop over nothing and pass, so the test stops here if the
  // size is not positive.
  ASSERT_GT(cell.w, 0);
  ASSERT_GT(cell.h, 0);
  EXPECT_EQ(cell.x, 16);
  EXPECT_GT(cell.y, 0);   // on the second line
  expect_box(3 + cell.x, 4 + cell.y, cell.w, cell.h, uilook[6]);
}

TEST_F(TextSlices, DrawnThroughTheTree) {
  Slice* root = keep(NewSlice(nullptr));
  // The root has the size of the page. A child 48 wide with its right edge on the root's right
  // edge then begins at 96 - 48 = 48.
  root->Width = 96;
  root->Height = 64;
  Slice* sl = NewSliceByType(slText, root);
  ChangeTextSlice(sl, "Top\nright", 9, -2, -2, -999, 2);
  // Has to come after ChangeTextSlice, which recomputes the size. The rows are aligned in these 48
  // pixels: "Top" is 24 wide and starts at 24, "right" is 40 wide and starts at 8.
  sl->Width = 48;
  sl->AlignHoriz = alignRight;
  sl->AnchorHoriz = alignRight;
  sl->Y = 3;
  DrawSlice(root, page);
  // The test never sets ScreenX itself; DrawSlice works it out from the alignment and anchor
  // before it draws the child.
  EXPECT_EQ(sl->ScreenX, 48);
  textcolor(9, 0);
  printstr("Top", 48 + 24, 3, ref);
  printstr("right", 48 + 8, 13, ref);
  EXPECT_EQ(pixels(page), pixels(ref));
}

}  // namespace
