// The slice-file subcommands of enginetool, run as a program: printing a
// tree, saving it again, and rendering it to a BMP checked pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/lumps.h"
#include "fixtures/slice_files.h"
#include "storage/reload.h"
#include "support/test_files.h"

namespace {

using fixtures::DocNode;
using fixtures::slice_node;

// std::getline drops the newline and reports no extra empty line after a final one, so the size of
// the result is the number of printed lines. Empty output gives an empty vector.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The document file's root subtree as lines "name=value", two blanks per
// depth; empty when the file is no document.
std::vector<std::string> outline_of_file(const std::string& file) {
  std::vector<std::string> out;
  // A file that can't be loaded gives an empty outline, not an error. Two such files would compare
  // equal, so a caller that compares outlines has to check that one of them holds something.
  Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole | Reload::optQuietIfMissing);
  if (!doc) return out;
  // A lambda has no name to call itself by, so it receives itself as its first parameter. The
  // explicit void return type is needed too: the recursive call comes before a deduced type would
  // be known.
  auto walk = [&out](auto& self, Reload::Node* node, int depth) -> void {
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += "'" + Reload::NodeName(node) + "'";
    // Integers and strings are printed with their value, strings in double quotes so that "5" and
    // 5 stay apart. Other kinds of node show just their name, so a difference in such a value does
    // not show in the outline.
    if (Reload::GetNodeType(node) == Reload::rltInt)
      line += "=" + std::to_string(Reload::GetInteger(node));
    else if (Reload::GetNodeType(node) == Reload::rltString)
      line += "=\"" + Reload::GetString(node) + "\"";
    out.push_back(line);
    // Children follow their parent in document order, which makes a comparison of two outlines
    // sensitive to the order of the keys as well as to their values.
    for (Reload::Node* c = Reload::FirstChild(node); c; c = Reload::NextSibling(c))
      self(self, c, depth + 1);
  };
  walk(walk, Reload::DocumentRoot(doc), 0);
  // The lines are strings of their own by now, so the document can go; the node pointers used by
  // the walk must not be touched after this.
  Reload::FreeDocument(doc);
  return out;
}

// googletest builds a new fixture object for each test, and the temporary directory with it. Tests
// write files through path() but name them without a directory on the command line, so path() and
// tool() have to work on the same directory.
class SliceToolTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir.path() + "/" + name; }
  CommandRun tool(const std::string& args) { return run_enginetool(dir.path(), args); }
  fixtures::TempDir dir{"qnd_slice_tools"};
};

// The tree is a Container holding a Rectangle, which holds a Line, and an Ellipse. The dump walks
// parents before children, so the lines come as Container, Rectangle, Line, Ellipse, with two more
// blanks for each level.
TEST_F(SliceToolTest, DumpPrintsOneSliceALineInKeyOrder) {
  ASSERT_TRUE(fixtures::write_slice_file(
      path("tree.slice"),
      slice_node({{"type", "Container"}, {"w", 8}, {"h", 6}, {"vis", -1}, {"extra1", 7}},
                 {slice_node({{"type", "Rectangle"}, {"x", 1}, {"bg", 5}, {"border", -2}},
                             {slice_node({{"type", "Line"}, {"col", 9}})}),
                  slice_node({{"type", "Ellipse"}, {"fillcol", 3}, {"vis", -1}})})));
  const CommandRun r = tool("slice-dump tree.slice");
  // Without a started process the exit code and the output mean nothing, so the test ends here
  // instead of failing on each later check.
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = lines_of(r.out);
  // This must be an ASSERT: the checks below index lines[0] to lines[3].
  ASSERT_EQ(lines.size(), 4u) << r.out;
  // The root line is compared whole, which fixes the order of the generic properties and the
  // values printed for absent keys. The file's vis of -1 is printed as 1, and the single key
  // extra1=7 becomes a three-element array with 7 in the middle.
  EXPECT_EQ(lines[0],
            "Container template=0 lookup=0 x=0 y=0 w=8 h=6 vis=1 editorhidechildren=0 paused=0 "
            "clip=0 vx=0 vy=0 vtickx=0 vticky=0 tx=0 ty=0 ttick=0 alignh=0 alignv=0 anchorh=0 "
            "anchorv=0 clamph=1 clampv=1 clamptoscreen=0 padt=0 padl=0 padr=0 padb=0 cover=0 "
            "fill=0 fillmode=0 sort=0 autosort=0 extra=[0,7,0] context=\"Collection\"");
  // rfind with a start of 0 can match at position 0 alone, so this is a test for a prefix. The
  // Rectangle has no vis key and is therefore printed with vis=0, unlike its parent.
  EXPECT_EQ(lines[1].rfind("  Rectangle template=0 lookup=0 x=1 y=0 w=0 h=0 vis=0 ", 0), 0u)
      << lines[1];
  // Just bg and border come from the file; the other values in this stretch are what a Rectangle
  // holds when the keys are absent. The leading blank keeps the match from starting inside a
  // longer property name.
  EXPECT_NE(lines[1].find(" extra=none style=-1 fg=0 bg=5 border=-2 raw_box_border=-1 trans=0 "
                          "fuzzfactor=50 fz_stationary=0 fz_zoom=1"),
            std::string::npos)
      << lines[1];
  EXPECT_EQ(lines[2].rfind("    Line template=0 ", 0), 0u) << lines[2];
  EXPECT_NE(lines[2].find(" col=9"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[3].rfind("  Ellipse template=0 ", 0), 0u) << lines[3];
  EXPECT_NE(lines[3].find(" vis=1 "), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find(" bordercol=0 fillcol=3"), std::string::npos) << lines[3];
}

TEST_F(SliceToolTest, DumpPrintsTheArrangingTypesProperties) {
  // Grid, Panel and Layout records as read: the Layout's same-axis pair of
  // directions is corrected on reading.
  ASSERT_TRUE(fixtures::write_slice_file(
      path("arrangers.slice"),
      slice_node({{"type", "Panel"}, {"vertical", -1}, {"primary", 1}, {"pixels", 7},
                  {"percent", 0.25}, {"padding", 3}, {"size_by_child", -1}},
                 {slice_node({{"type", "Grid"}, {"cols", 4}, {"rows", 3}, {"show", -1}}),
                  slice_node({{"type", "Layout"}, {"dir0", 2}, {"dir1", 0}, {"padding0", 5},
                              {"padding1", 6}, {"skip_hidden", -1}, {"min_breadth", 8},
                              {"justified", -1}, {"last_row_justified", -1}, {"row_align", 2},
                              {"cell_align", 1}})})));
  // The file has a Panel as its root, so the dump does not depend on a Container at the top; the
  // Grid and the Layout follow as its children.
  const CommandRun r = tool("slice-dump arrangers.slice");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // Type-specific flags are printed as stored, -1 for true, while the generic vis comes out as 1.
  // The fraction 0.25 has an exact binary form, so its text carries no rounding.
  EXPECT_NE(lines[0].find(" vertical=-1 primary=1 pixels=7 percent=0.25 padding=3 "
                          "size_by_child=-1"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find(" cols=4 rows=3 show=-1"), std::string::npos) << lines[1];
  // The file says dir0=2 and dir1=0. The first direction is kept and the second is changed to 1,
  // so that the two lie on different axes.
  EXPECT_NE(lines[2].find(" dir0=2 dir1=1 padding0=5 padding1=6 skip_hidden=-1 min_breadth=8 "
                          "justified=-1 last_row_justified=-1 row_align=2 cell_align=1"),
            std::string::npos)
      << lines[2];
}

TEST_F(SliceToolTest, DumpPrintsMapSlicesWithTheirLayerSettings) {
  // Stray keys in a Map node are not read: its layer comes from the loaded
  // map, never from the file.
  ASSERT_TRUE(fixtures::write_slice_file(
      path("map.slice"),
      slice_node({{"type", "Map"}, {"x", 3}, {"w", 60}, {"h", 40}, {"vis", -1},
                  {"transparent", -1}, {"overlay", 2}, {"blend", -1}})));
  const CommandRun r = tool("slice-dump map.slice");
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  EXPECT_EQ(lines[0].rfind("Map template=0 lookup=0 x=3 y=0 w=60 h=40 vis=1 ", 0), 0u) << lines[0];
  // The file asks for transparent -1, overlay 2 and blend -1, yet all three are expected as 0
  // here, which is how the ignored keys show.
  const std::string tail =
      " extra=none transparent=0 overlay=0 tiles=none pass=none tileset=none blend=0 "
      "blend_mode=0 opacity=1 context=\"Collection\"";
  // A line shorter than the tail would make the unsigned subtraction below wrap round, and substr
  // would throw instead of giving a readable failure.
  ASSERT_GE(lines[0].size(), tail.size());
  EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail) << lines[0];
}

TEST_F(SliceToolTest, DumpOfABrokenOrMissingFile) {
  // Gizmo is not a slice type. The loader turns such a node into a Container but still reads its
  // generic keys, which is why x=4 is looked for on the second line.
  ASSERT_TRUE(fixtures::write_slice_file(path("bad.slice"),
                                         slice_node({{"type", "Container"}, {"vis", -1}},
                                                    {slice_node({{"type", "Gizmo"}, {"x", 4}})})));
  const CommandRun partly = tool("slice-dump bad.slice");
  // A partial load has an exit code of its own and still prints the tree. A file that is missing
  // gives 1 and no output, so a script can tell the two apart.
  EXPECT_EQ(partly.exit_code, 3) << "loaded only in part";
  const std::vector<std::string> lines = lines_of(partly.out);
  ASSERT_EQ(lines.size(), 2u) << partly.out;
  EXPECT_EQ(lines[1].rfind("  Container template=0 lookup=0 x=4 ", 0), 0u) << lines[1];

  const CommandRun missing = tool("slice-dump nothing.slice");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out, "");
}

TEST_F(SliceToolTest, DumpPrintsScrollAndSelectSettings) {
  // A Select slice's override is never stored: it reads back as -1.
  ASSERT_TRUE(fixtures::write_slice_file(
      path("views.slice"),
      slice_node({{"type", "Scroll"}, {"style", 4}, {"check_depth", -1}},
                 {slice_node({{"type", "Select"}, {"index", 2}, {"override", 1}})})));
  const CommandRun r = tool("slice-dump views.slice");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_NE(lines[0].find(" extra=none style=4 check_depth=-1"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" extra=none index=2 override=-1"), std::string::npos) << lines[1];
}

TEST_F(SliceToolTest, SaveWritesWhatTheWriterWrites) {
  // Every generic key in the writer's order: saved again, node for node.
  ASSERT_TRUE(fixtures::write_slice_file(
      path("in.slice"), slice_node({{"type", "Container"}, {"w", 1}, {"h", 2}, {"vis", -1}},
                                   {fixtures::slice_with_every_generic_key()})));
  // The input and output names differ, so the original is still there to be compared with the
  // saved copy.
  const CommandRun r = tool("slice-save in.slice out.slice");
  EXPECT_EQ(r.exit_code, 0);
  const std::vector<std::string> written = outline_of_file(path("out.slice"));
  // outline_of_file returns nothing for a file it can't load, so without this check two unreadable
  // files would pass as equal.
  EXPECT_FALSE(written.empty());
  EXPECT_EQ(written, outline_of_file(path("in.slice")));

  // Legacy extras and absent defaults come out in the current form.
  ASSERT_TRUE(fixtures::write_slice_file(path("old.slice"),
                                         slice_node({{"type", "Container"}, {"extra2", 5}})));
  // The old file holds a type and extra2=5. Saving writes w, h and vis as explicit zeros and turns
  // the legacy key into a three-element array: a run of two zeros, then 5, that is [0,0,5].
  EXPECT_EQ(tool("slice-save old.slice new.slice").exit_code, 0);
  ASSERT_TRUE(fixtures::write_slice_file(
      path("expected.slice"), slice_node({{"type", "Container"},
                                          {"w", 0},
                                          {"h", 0},
                                          {"vis", 0},
                                          fixtures::extra_node(3, {{"repeat", 2}, {"int", 5}})})));
  // The expected form is written as a file as well, so both sides go through the same reader
  // before they are compared.
  EXPECT_EQ(outline_of_file(path("new.slice")), outline_of_file(path("expected.slice")));
}

// ---- Rendering ------------------------------------------------------------------

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // top row first
  // There is no bounds check: x and y must lie inside width and height, so a caller has to confirm
  // the size of the image first.
  uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Each byte goes through uint8_t before it is widened, because plain char may be signed: 0xC0
// would otherwise become 0xFFFFFFC0 and spoil the upper bytes. Building the number by shifts also
// makes it independent of the machine's byte order. The caller ensures that at + 3 is inside the
// string.
uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 |
         uint32_t(uint8_t(b[at + 2])) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}

// An uncompressed 8-bit BMP read directly from its bytes, rows bottom-up.
bool read_bmp8(const std::string& bytes, Image& img) {
  // 54 bytes are the 14-byte file header plus the 40-byte info header, so the fixed offsets read
  // below are all inside the string.
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  // Offset 28 holds the bits per pixel and offset 30 the compression, where 0 means plain rows.
  // Other formats are refused, since the loop below takes one byte for one pixel.
  if (uint8_t(bytes[28]) != 8 || le32(bytes, 30) != 0) return false;
  // The pixel data does not start right after the headers, as the palette lies between, so its
  // position is taken from the file header.
  const uint32_t offset = le32(bytes, 10);
  img.width = static_cast<int>(le32(bytes, 18));
  img.height = static_cast<int>(le32(bytes, 22));
  // BMP rows are padded to a multiple of four bytes. A width of 61 gives a stride of 64, and a
  // width of 64 stays 64.
  const size_t stride = (static_cast<size_t>(img.width) + 3) & ~size_t{3};
  // This keeps the loop below inside the string. On failure the width and height are already set
  // but no pixels are, so img must not be used after a false result.
  if (bytes.size() < offset + stride * static_cast<size_t>(img.height)) return false;
  img.pixels.resize(static_cast<size_t>(img.width * img.height));
  // Rows are turned over while copying: in a 48-row image, row 0 comes from stored row 47. The
  // values are palette indices, not colours.
  for (int y = 0; y < img.height; y++)
    for (int x = 0; x < img.width; x++)
      img.pixels[static_cast<size_t>(y * img.width + x)] =
          uint8_t(bytes[offset + stride * static_cast<size_t>(img.height - 1 - y) + size_t(x)]);
  return true;
}

// The far edges are exclusive: a box covers x to x + w - 1 and y to y + h - 1.
struct Box {
  int x, y, w, h;
};

// Pixels of the expected page, painted with plain integer rectangles that
// are cut to a clip box.
struct Canvas {
  int width, height;
  std::vector<uint8_t> pixels;
  // Pixels start at index 0, so wherever nothing is painted the rendered page is expected to hold
  // 0 as well.
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w * h), 0) {}
  // Each pixel is tested against the clip box and against the canvas, so a box may reach past
  // either. A box at x=60 that is 20 wide paints columns 60 to 63 of a 64-wide canvas.
  void fill(Box b, uint8_t colour, Box clip) {
    for (int y = b.y; y < b.y + b.h; y++)
      for (int x = b.x; x < b.x + b.w; x++)
        if (x >= clip.x && x < clip.x + clip.w && y >= clip.y && y < clip.y + clip.h && x >= 0 &&
            x < width && y >= 0 && y < height)
          pixels[static_cast<size_t>(y * width + x)] = colour;
  }
  // The one-pixel border lies inside the box, on its outermost rows and columns. It has to be
  // painted after the fill, which would cover it.
  void outline(Box b, uint8_t colour, Box clip) {
    fill({b.x, b.y, b.w, 1}, colour, clip);
    fill({b.x, b.y + b.h - 1, b.w, 1}, colour, clip);
    fill({b.x, b.y, 1, b.h}, colour, clip);
    fill({b.x + b.w - 1, b.y, 1, b.h}, colour, clip);
  }
};

TEST_F(SliceToolTest, RenderDrawsTheLaidOutRectanglesWithClipping) {
  // The command line below spells the same size out as "64 48", so the numbers have to be changed
  // in both places.
  constexpr int W = 64, H = 48;
  // The top container is padded left 2 and top 1; every child is placed in
  // that padded area.
  ASSERT_TRUE(fixtures::write_slice_file(
      path("boxes.slice"),
      slice_node({{"type", "Container"}, {"w", W}, {"h", H}, {"vis", -1}, {"padt", 1}, {"padl", 2}},
                 {
                     // Filled with an outline.
                     slice_node({{"type", "Rectangle"},
                                 {"x", 4},
                                 {"y", 6},
                                 {"w", 20},
                                 {"h", 10},
                                 {"vis", -1},
                                 {"fg", 12},
                                 {"bg", 10},
                                 {"border", -1}}),
                     // Aligned to the bottom right corner and anchored by its own.
                     slice_node({{"type", "Rectangle"},
                                 {"x", -2},
                                 {"y", -3},
                                 {"w", 12},
                                 {"h", 8},
                                 {"vis", -1},
                                 {"alignh", 2},
                                 {"alignv", 2},
                                 {"anchorh", 2},
                                 {"anchorv", 2},
                                 {"bg", 20},
                                 {"border", -2}}),
                     // A clipping container whose child reaches outside it.
                     slice_node({{"type", "Container"},
                                 {"x", 30},
                                 {"y", 2},
                                 {"w", 10},
                                 {"h", 10},
                                 {"vis", -1},
                                 {"clip", -1}},
                                {slice_node({{"type", "Rectangle"},
                                             {"x", 5},
                                             {"y", 5},
                                             {"w", 20},
                                             {"h", 20},
                                             {"vis", -1},
                                             {"bg", 30},
                                             {"border", -2}})}),
                     // Hidden: not drawn.
                     slice_node({{"type", "Rectangle"},
                                 {"x", 0},
                                 {"y", 0},
                                 {"w", 30},
                                 {"h", 30},
                                 {"bg", 99},
                                 {"border", -2}}),
                     // Off the right edge of the page.
                     slice_node({{"type", "Rectangle"},
                                 {"x", 58},
                                 {"y", 20},
                                 {"w", 20},
                                 {"h", 5},
                                 {"vis", -1},
                                 {"bg", 40},
                                 {"border", -2}}),
                     // Drawn last, over the first one.
                     slice_node({{"type", "Rectangle"},
                                 {"x", 10},
                                 {"y", 10},
                                 {"w", 4},
                                 {"h", 4},
                                 {"vis", -1},
                                 {"bg", 50},
                                 {"border", -2}}),
                 })));
  const CommandRun r = tool("slice-render boxes.slice 64 48 boxes.bmp");
  ASSERT_EQ(r.exit_code, 0);
  Image img;
  ASSERT_TRUE(read_bmp8(fixtures::read_file_bytes(path("boxes.bmp")), img));
  // The sizes must be right before any pixel is read, because at() computes its index from the
  // image's own width.
  ASSERT_EQ(img.width, W);
  ASSERT_EQ(img.height, H);

  // Where the layout rules put them: the padded area starts at (2, 1) and
  // is 62 x 47; a right/bottom aligned and anchored slice ends at the far
  // edge plus its offset.
  const Box page{0, 0, W, H};
  const int area_x = 2, area_y = 1, area_w = W - 2, area_h = H - 1;
  Canvas expect(W, H);
  // The first Rectangle lands at (2+4, 1+6) = (6, 7) and covers columns 6 to 25 and rows 7 to 16.
  // Its outline then replaces the outer ring of that area.
  expect.fill({area_x + 4, area_y + 6, 20, 10}, 10, page);
  expect.outline({area_x + 4, area_y + 6, 20, 10}, 12, page);
  // The left edge is 2 + 62 - 2 - 12 = 50 and the top is 1 + 47 - 3 - 8 = 37. The negative offsets
  // move the slice inwards from the bottom right corner.
  expect.fill({area_x + area_w - 2 - 12, area_y + area_h - 3 - 8, 12, 8}, 20, page);
  const Box clipper{area_x + 30, area_y + 2, 10, 10};
  // The clipping container covers columns 32 to 41 and rows 3 to 12, and its child starts at (37,
  // 8). Of the child's 20 x 20 pixels, the 5 x 5 in that corner remain.
  expect.fill({clipper.x + 5, clipper.y + 5, 20, 20}, 30, clipper);
  // The box starts at column 60, so four of its twenty columns are on the page.
  expect.fill({area_x + 58, area_y + 20, 20, 5}, 40, page);
  // Painted last because it overlaps the first Rectangle, and later siblings cover earlier ones.
  // The hidden Rectangle has no line here: any pixel of its colour 99 would count as wrong.
  expect.fill({area_x + 10, area_y + 10, 4, 4}, 50, page);

  // Mismatches are counted and the first one is described, so a shifted picture gives one message
  // instead of up to 3072.
  int wrong = 0;
  std::string first_wrong;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (img.at(x, y) != expect.pixels[static_cast<size_t>(y * W + x)]) {
        if (wrong++ == 0)
          first_wrong = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " +
                        std::to_string(img.at(x, y)) + ", expected " +
                        std::to_string(expect.pixels[static_cast<size_t>(y * W + x)]);
      }
  EXPECT_EQ(wrong, 0) << "first: " << first_wrong;
}

TEST_F(SliceToolTest, RenderRefusesBadSizes) {
  ASSERT_TRUE(fixtures::write_slice_file(path("one.slice"), slice_node({{"type", "Container"}})));
  // The slice file is good, so the size is the sole reason for refusal: a zero, a negative number,
  // a word, and a height that is too large.
  for (const char* size : {"0 10", "10 -1", "ten 10", "10 5000"})
    EXPECT_EQ(tool(std::string("slice-render one.slice ") + size + " out.bmp").exit_code, 1)
        << size;
  EXPECT_EQ(tool("slice-render missing.slice 10 10 out.bmp").exit_code, 1);
}

}  // namespace
