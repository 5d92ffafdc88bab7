// How slices are named in messages: type names, descriptions, paths, the
// slice error helpers, the tree dump and the names of lookup codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/array_convert.h"
#include "fixtures/lumps.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/slice_handles.h"
#include "slices/slice_lookup_codes.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "support/log_capture.h"
#include "support/slices_state_hooks.h"

namespace {

// A game folder whose "slicelookup.txt" holds the given bytes (none: no file).
class NamesFile {
 public:
  // The old workingdir is saved before it is changed. Null bytes leave the folder without a file,
  // while an empty string creates an empty file; the list tests need both.
  explicit NamesFile(const char* bytes) : saved_(workingdir) {
    workingdir = dir_.path() + "/";
    if (bytes) fixtures::write_file_bytes(dir_.at("slicelookup.txt"), bytes);
  }
  // Lazily opened files are closed here because dir_ is destroyed after this body has run, and the
  // folder should not go while a file in it is still open.
  ~NamesFile() {
    really_close_lazy_files();
    workingdir = saved_;
  }
  std::string path() const { return dir_.at("slicelookup.txt"); }

 private:
  fixtures::TempDir dir_{"qnd_lookup"};
  std::string saved_;
};

class SliceDiagnosticsTest : public ::testing::Test {
 protected:
  // The handle table is cleared before and after each test, so that the first handle made in a
  // test gets slot 1, as the dump tests expect.
  void SetUp() override { reset_plotslices_for_tests(); }
  void TearDown() override {
    // The tree goes before the table is reset, while its handles still match their entries. Tests
    // that build no tree arrive here with a null root.
    DeleteSlice(&root);
    reset_plotslices_for_tests();
  }
  LogCapture log;
  Slice* root = nullptr;
};

TEST(SliceTypeNames, ByCodeLongAndShort) {
  struct Case {
    int code;
    const char* name;
    const char* short_name;
  };
  // Valid codes run from 1 to 13. Code 0 and those just outside, -1 and 14, give "Unknown" with an
  // empty short name, so a caller that prints the short form has to cope with an empty string.
  const Case cases[] = {
      {0, "Unknown", ""},           {1, "Special", "Specl"},     {2, "Container", "Cont"},
      {3, "Rectangle", "Rect"},     {4, "Sprite", "Sprite"},     {5, "Text", "Text"},
      {6, "Map", "Map"},            {7, "Grid", "Grid"},         {8, "Ellipse", "Ellps"},
      {9, "Scroll", "Scrol"},       {10, "Select", "Selct"},     {11, "Panel", "Panel"},
      {12, "Layout", "Layout"},     {13, "Line", "Line"},        {14, "Unknown", ""},
      {-1, "Unknown", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SliceTypeNameByCode(c.code), c.name);
    EXPECT_EQ(SliceTypeShortName(c.code), c.short_name);
  }
}

TEST_F(SliceDiagnosticsTest, TypeNameOfANullSlice) {
  EXPECT_EQ(SliceTypeName(nullptr), "<null ptr>");
  // Comparing the whole list of error lines shows that a null slice is reported exactly once,
  // besides returning a printable placeholder.
  EXPECT_EQ(log.error_lines(), std::vector<std::string>{"SliceTypeName null ptr"});
  root = NewSliceByType(slLine);
  EXPECT_EQ(SliceTypeName(root), "Line");
}

TEST_F(SliceDiagnosticsTest, DescribeSliceLongAndShort) {
  struct Case {
    int type, slot, lookup;
    const char* long_form;
    const char* short_form;
  };
  // A slot or lookup of 0 is left out of both forms. The short form joins the lookup name with a
  // colon and cuts it to twelve characters, so "battle player turn overlay" becomes "battle
  // playe".
  const Case cases[] = {
      {slContainer, 0, 0, "Container slice", "Cont"},
      {slSprite, 12, -100013, "Sprite slice 12 (sprite)", "Sprite 12:sprite"},
      {slRectangle, 3, 0, "Rectangle slice 3", "Rect 3"},
      {slText, 0, -200117, "Text slice (battle player turn overlay)", "Text:battle playe"},
      {slGrid, 0, -999, "Grid slice (Lookup-999)", "Grid:Lookup-999"},
      {slSpecial, 0, 77, "Special slice (Lookup77)", "Specl:Lookup77"},   // no game: unnamed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.long_form);
    // The slice lives on the stack, outside any tree, with every other field zero. Describing it
    // needs just the type, the slot and the lookup code.
    Slice s{};
    s.SliceType = c.type;
    s.TableSlot = c.slot;
    s.Lookup = c.lookup;
    EXPECT_EQ(DescribeSlice(&s), c.long_form);
    EXPECT_EQ(DescribeSlice(&s, true), c.short_form);
  }
  EXPECT_EQ(DescribeSlice(nullptr), "(invalid slice)");
  EXPECT_EQ(DescribeSlice(nullptr, true), "(invalid slice)");
}

TEST_F(SliceDiagnosticsTest, SlicePathCountsTemplatesAndNamesCodes) {
  root = NewSliceByType(slContainer, nullptr, -100000);
  // The template is child 0 and still takes up an index, so the text slice below is number 2. An
  // index is written after the parent's name and tells which child the path enters next; the last
  // slice has none.
  Slice* templ = NewSlice(root);
  templ->Template = 1;
  NewSlice(root);
  Slice* text = NewSliceByType(slText, root);
  Slice* deep = NewSliceByType(slRectangle, text, -100016);
  EXPECT_EQ(SlicePath(root), "/Container(root)");
  EXPECT_EQ(SlicePath(text), "/Container(root)[2]/Text");
  EXPECT_EQ(SlicePath(deep), "/Container(root)[2]/Text[0]/Rectangle(textbox box)");
  EXPECT_EQ(SlicePath(templ), "/Container(root)[0]/Container");
}

TEST_F(SliceDiagnosticsTest, SlicePathOfASliceItsParentDoesNotList) {
  root = NewSlice();
  NewSlice(root);
  // The stray points to a parent whose child list does not contain it, so no true index exists.
  // The path falls back to 0 and the mismatch is logged. Being on the stack and unlisted, it is
  // not deleted with the root.
  Slice stray{};
  stray.SliceType = slEllipse;
  stray.Parent = root;
  EXPECT_EQ(SlicePath(&stray), "/Container[0]/Ellipse");
  EXPECT_TRUE(log.contains("slice not a child of its parent"));
}

TEST_F(SliceDiagnosticsTest, SliceErrorPlacesTheDescription) {
  root = NewSliceByType(slSprite, nullptr, -100013);
  struct Case {
    const char* message;
    const char* reported;
  };
  // The description replaces each "$SL" in the message, as the third case shows with two. A
  // message without the marker gets the description and a space put in front of it.
  const Case cases[] = {
      {"$SL can't be moved", "Sprite slice (sprite) can't be moved"},
      {"can't be resized", "Sprite slice (sprite) can't be resized"},
      {"copy $SL onto $SL!", "copy Sprite slice (sprite) onto Sprite slice (sprite)!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    slice_error(root, c.message, 5);
    // The line break directly after the message is part of the match, so anything the report adds
    // has to start on a line of its own.
    EXPECT_TRUE(log.contains(std::string(c.reported) + "\r\n"));
  }
  EXPECT_FALSE(log.contains("$SL"));
}

TEST_F(SliceDiagnosticsTest, TypeErrorNamesTheSliceItsPathAndTheExpectedType) {
  root = NewSliceByType(slContainer, nullptr, -100000);
  Slice* child = NewSlice(root);
  NewSlice(root);
  // Two containers come before this slice, which is why the expected path enters it through index
  // 2.
  Slice* target = NewSliceByType(slEllipse, root);
  report_slice_type_err(target, slRectangle);
  EXPECT_TRUE(log.contains(
      "Attempt to treat Ellipse slice (at /Container(root)[2]/Ellipse) as a Rectangle\r\n"));
  report_slice_type_err(child, slText);
  EXPECT_TRUE(log.contains("Attempt to treat Container slice (at /Container(root)[0]/Container) as a Text"));
}

TEST_F(SliceDiagnosticsTest, DebugDumpWritesTheTreeOneLineASlice) {
  root = NewSliceByType(slContainer, nullptr, -100000);
  root->Width = 320;
  root->Height = 200;
  Slice* special = NewSliceByType(slSpecial, root);
  special->X = -5;
  special->Y = 7;
  Slice* rect = NewSliceByType(slRectangle, special);
  rect->Template = 1;
  rect->Visible = 0;
  Slice* last = NewSlice(root);
  // Twelve entries are stored, but the dump prints the first ten after giving the true length, so
  // a long array cannot flood the line. Values of ten times the index keep the two numbers apart
  // in the text.
  resize_extra(&rect->Extra, 12);
  for (int i = 0; i < 12; ++i) set_int_array_elem(&rect->Extra, i, i * 10);
  // Creating the handle also gives the slice its table slot. The table was cleared in SetUp, so
  // this is slot 1, and the handle's number appears at the end of the line.
  const int handle = create_plotslice_handle(last);

  SliceDebugDump(root);
  // Depth shows as one leading space per level. The lines follow the tree, with a slice's children
  // coming before its next sibling.
  const std::vector<std::string> expected = {
      "Container lookup:root tableslot:0 pos:0,0 size:320*200",
      " Special (P) lookup: tableslot:0 pos:-5,7 size:0*0",
      "  Rectangle lookup: tableslot:0 pos:0,0 size:0*0 template visible:false extra(len=12):  "
      "0:0 1:10 2:20 3:30 4:40 5:50 6:60 7:70 8:80 9:90",
      " Container lookup: tableslot:1 pos:0,0 size:0*0 handle:" + std::to_string(handle),
  };
  EXPECT_EQ(log.error_lines(), expected);
}

TEST_F(SliceDiagnosticsTest, DebugDumpOfAChildAlsoDumpsTheSiblingsAfterIt) {
  root = NewSlice();
  NewSliceByType(slLine, root);
  Slice* second = NewSliceByType(slEllipse, root);
  NewSliceByType(slRectangle, second);
  NewSliceByType(slText, root);
  // The second argument is the starting indent, so the given slice gets two spaces and its child
  // three. The line slice is missing from the output because it comes before the starting point.
  SliceDebugDump(second, 2);
  const std::vector<std::string> expected = {
      "  Ellipse lookup: tableslot:0 pos:0,0 size:0*0",
      "   Rectangle lookup: tableslot:0 pos:0,0 size:0*0",
      "  Text lookup: tableslot:0 pos:0,0 size:0*0",
  };
  EXPECT_EQ(log.error_lines(), expected);
  // A null slice dumps nothing and logs nothing: the capture still holds the same number of lines
  // as before.
  SliceDebugDump(nullptr);
  EXPECT_EQ(log.error_lines().size(), expected.size());
}

TEST_F(SliceDiagnosticsTest, DebugDumpReportsAHandleTableMismatch) {
  root = NewSlice();
  Slice* other = NewSlice(root);
  create_plotslice_handle(other);
  root->TableSlot = other->TableSlot;   // claims the other slice's entry
  SliceDebugDump(root);
  EXPECT_TRUE(log.contains("TableSlot mismatch!"));
  // The false claim is withdrawn before TearDown, so that deleting the root does not act on a
  // table entry belonging to the other slice.
  root->TableSlot = 0;
}

// ---- Lookup code names ---------------------------------------------------------

TEST(SpecialLookupCodeNames, BuiltInCodes) {
  struct Case {
    int code;
    bool show_unknown;
    const char* name;
  };
  // Map layer names are built from the code: -101007 is 7 below -101000 and gives "map layer7".
  // The range ends at -101015, and the next code is unknown. show_unknown chooses between "Lookup"
  // plus the number and an empty string; it has no effect on code 0 or on named codes.
  const Case cases[] = {
      {0, true, ""},
      {-100, true, "editor splash menu"},
      {-208, true, "editor thingbrowser filter text"},
      {-413, true, "editor ssed frame separator templ"},
      {-100000, true, "root"},
      {-100021, true, "reserve"},
      {-101000, true, "map layer0"},
      {-101007, false, "map layer7"},
      {-101015, true, "map layer15"},
      {-101016, true, "Lookup-101016"},
      {-102029, true, "item description box"},
      {-102100, true, "pathfind dest display"},
      {-102200, true, "single caption text"},
      {-200100, true, "battle ui layer"},
      {-200129, true, "battle submenu area"},
      {-999, true, "Lookup-999"},
      {-999, false, ""},
      {-414, true, "Lookup-414"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SpecialLookupCodeName(c.code, c.show_unknown), c.name);
  }
}

TEST(SpecialLookupCodeNames, AuthorsCodesComeFromTheGamesNamesFile) {
  LogCapture log;
  // The line number, counted from 0, is the lookup code, so the file opens with an empty line for
  // code 0. The backslash escape holds a decimal character number: 100 is "d", which turns the
  // fourth line into "bigdoor".
  NamesFile names("\nfirst\n\nbig\\100oor\r\n");
  struct Case {
    int code;
    bool show_unknown;
    const char* name;
  };
  const Case cases[] = {
      {1, true, "first"},
      {2, true, "Lookup2"},     // an empty line names nothing
      {2, false, ""},
      {3, true, "bigdoor"},     // escapes decoded, CR LF taken as the line end
      {4, true, "Lookup4"},     // beyond the file's end
      {4, false, ""},
      {-100013, true, "sprite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(SpecialLookupCodeName(c.code, c.show_unknown), c.name);
  }
}

TEST(SpecialLookupCodeNames, TheNamesFileIsReadAfreshEachTime) {
  LogCapture log;
  NamesFile names("\nold\n");
  EXPECT_EQ(SpecialLookupCodeName(1), "old");
  // The first lookup may have left the file open for lazy reuse, so it is really closed before the
  // contents are replaced.
  really_close_lazy_files();
  fixtures::write_file_bytes(names.path(), "\nnew\n");
  EXPECT_EQ(SpecialLookupCodeName(1), "new");
}

TEST(LoadStringList, OneElementALineAndNeverEmpty) {
  LogCapture log;
  struct Case {
    const char* bytes;   // null: no file
    std::vector<std::string> list;
  };
  // A line end closes an element and does not open another, so "a\nb\n" gives two. Blank lines in
  // the middle are kept, because a position in the list matters. A missing file, an empty one and
  // a lone line end all give one empty string.
  const Case cases[] = {
      {nullptr, {""}},
      {"", {""}},
      {"one", {"one"}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\n\r\nc", {"a", "", "c"}},
      {"tab\\tbed\n", {"tab\tbed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes ? c.bytes : "(no file)");
    NamesFile file(c.bytes);
    // The list starts with an entry of its own to show that loading replaces the contents instead
    // of appending to them.
    std::vector<std::string> list = {"left over"};
    load_string_list(list, file.path());
    EXPECT_EQ(list, c.list);
  }
}

}  // namespace
