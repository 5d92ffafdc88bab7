// The file layer: OPENFILE's flags, modes and numbers, the open filter and
// the write guard, lazy closing, positions, text lines, the case-insensitive
// fallback, and copying and renaming through the filter.
#include "storage/filelayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "storage/support_filelayer.h"
#include "support/storage_state_hooks.h"

using namespace filelayer_test;

namespace {

// What the last filter call saw, and the answer the next ones give.
std::atomic<int> filter_calls{0};
FilterAction filter_answer = FILTER_PLAIN;
std::string filter_name;
// 99 is neither of the values the tests expect, 0 and -1, so a filter that was not called is
// noticed.
int filter_writing = 99;
int filter_writable = 99;

// Records its arguments in globals for the test to compare. Only the counter is atomic, so tests
// that open files from several threads should not install it.
FilterAction probe_filter(const std::string& name, int writing, int writable) {
  ++filter_calls;
  filter_name = name;
  filter_writing = writing;
  filter_writable = writable;
  return filter_answer;
}

// Denies names containing "protected", hides names containing "hidden".
FilterAction guard_filter(const std::string& name, int, int) {
  // "protected" is looked for first, so a name holding both words is denied, not hidden.
  if (name.find("protected") != std::string::npos) return FILTER_DENY;
  if (name.find("hidden") != std::string::npos) return FILTER_HIDE;
  return FILTER_PLAIN;
}

class FileLayer : public FileLayerTest {
 protected:
  // The globals outlive a single test, so the call count and the answer are put back here, after
  // the base class has prepared the folder.
  void SetUp() override {
    FileLayerTest::SetUp();
    filter_calls = 0;
    filter_answer = FILTER_PLAIN;
  }
  // Opens, expecting success.
  int open(const std::string& name, uint32_t flags) {
    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // open the test therefore goes on, with the number 0.
    int fnum = -1;
    EXPECT_EQ(OPENFILE(name, flags, fnum), FILE_OK) << name;
    EXPECT_GE(fnum, 1);
    return fnum;
  }
  // Reads from position 1 wherever the file stands, and cuts the string to what arrived. The
  // number must be open: the length of a closed one is -1, which as a size would make the string
  // constructor throw.
  std::string read_all(int fnum) {
    std::string s(size_t(file_length(fnum)), '\0');
    s.resize(size_t(file_read(fnum, 1, s.data(), int64_t(s.size()))));
    return s;
  }
};

// ---------------------------------------------------------------------------
// Flags, names and numbers

TEST_F(FileLayer, RefusesEveryGroupHoldingTwoValues) {
  // The messages show the flags in hexadecimal as the caller gave them: FOR_BINARY is 10000 and
  // FOR_APPEND 80000, so together they read 90000.
  struct Case {
    uint32_t flags;
    const char* message;
  } cases[] = {
      {FOR_INPUT | FOR_OUTPUT, "OPENFILE: bad flags (bad FOR): 60000"},
      {FOR_BINARY | FOR_APPEND, "OPENFILE: bad flags (bad FOR): 90000"},
      {FOR_BINARY | ACCESS_READ | ACCESS_WRITE, "OPENFILE: bad flags (bad ACCESS): 610000"},
      {FOR_BINARY | ACCESS_ANY | ACCESS_READ_WRITE, "OPENFILE: bad flags (bad ACCESS): 910000"},
      {FOR_INPUT | ACCESS_READ,
       "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 220000"},
      {ACCESS_WRITE, "OPENFILE: bad flags (ACCESS_* only valid with FOR_BINARY): 400000"},
      {ENCODING_UTF8 | ENCODING_UTF16, "OPENFILE: bad flags (bad ENCODING): 6000000"},
      {FOR_BINARY | ENCODING_ASCII | ENCODING_UTF32, "OPENFILE: bad flags (bad ENCODING): 9010000"},
  };
  for (const Case& c : cases) {
    // Starts at a value that is not 0, to prove that a refusal overwrites the caller's number.
    int fnum = 77;
    EXPECT_EQ(OPENFILE(at("f.dat"), c.flags, fnum), FILE_REFUSED) << c.message;
    EXPECT_EQ(fnum, 0);
    // The log grows over the loop, but each message has its own flags value, so each must be there
    // exactly once.
    EXPECT_EQ(count_of(logged(), c.message), 1) << c.message;
  }
  EXPECT_FALSE(fs::exists(dir / "f.dat"));
}

TEST_F(FileLayer, RefusesAnEmptyName) {
  int fnum = 5;
  EXPECT_EQ(OPENFILE("", FOR_BINARY, fnum), FILE_REFUSED);
  EXPECT_EQ(fnum, 0);
  EXPECT_NE(logged().find("OPENFILE: empty filename"), std::string::npos);
}

TEST_F(FileLayer, KeepsOnlyTheThreeGroupsOfTheFlags) {
  // OR_ERROR and the stray 0x100 affect at most the call itself; the entry keeps just the FOR,
  // ACCESS and ENCODING bits.
  int fnum = open(at("f.dat"), FOR_BINARY | ACCESS_WRITE | OR_ERROR | 0x100);
  OpenFileEntry e;
  ASSERT_TRUE(openfile_entry(fnum, e));
  EXPECT_EQ(e.flags, FOR_BINARY | ACCESS_WRITE);
  EXPECT_EQ(e.name, at("f.dat"));
  EXPECT_EQ(e.in_use, 1);
  EXPECT_FALSE(e.hooked);
  EXPECT_EQ(openfile_name(fnum), at("f.dat"));
  EXPECT_EQ(file_close(fnum), FILE_OK);
  // A closed number and one that was never given out get the same placeholder instead of an error.
  EXPECT_EQ(openfile_name(fnum), "<Non-OPENFILE file>");
  EXPECT_EQ(openfile_name(0), "<Non-OPENFILE file>");
}

TEST_F(FileLayer, EachModeOpensAsItsTableSays) {
  // Opens that keep the contents turn "old content" into "new content", because three bytes
  // overwrite "old". Opens that empty the file leave only "new", and appending puts it behind the
  // old text.
  struct Case {
    uint32_t flags;
    bool write_ok;
    const char* after;  // contents after writing "new" at the start position
  } cases[] = {
      {FOR_OUTPUT, true, "new"},
      {FOR_APPEND, true, "old contentnew"},
      {FOR_BINARY | ACCESS_WRITE, true, "new"},
      {FOR_BINARY | ACCESS_READ_WRITE, true, "new content"},
      {0, true, "new content"},
      {FOR_BINARY, true, "new content"},
      {FOR_BINARY | ACCESS_ANY, true, "new content"},
      {FOR_BINARY | ACCESS_READ, false, "old content"},
      {FOR_INPUT, false, "old content"},
  };
  for (const Case& c : cases) {
    write_bytes(dir / "f.dat", "old content");
    int fnum = open(at("f.dat"), c.flags);
    // Compares success with the expected flag, so for the two read-only modes the write itself
    // must fail.
    EXPECT_EQ(file_write_text(fnum, "new") == FILE_OK, c.write_ok) << std::hex << c.flags;
    file_close(fnum);
    EXPECT_EQ(read_bytes(dir / "f.dat"), c.after) << std::hex << c.flags;
  }
}

TEST_F(FileLayer, ReadWriteOpensCreateAMissingFileAndReadOpensDoNot) {
  for (uint32_t flags : {0u, FOR_BINARY | ACCESS_READ_WRITE, FOR_BINARY | ACCESS_ANY, FOR_OUTPUT,
                         FOR_APPEND, FOR_BINARY | ACCESS_WRITE}) {
    // Each mode must create the file by itself, so the one from the round before is removed first.
    fs::remove(dir / "new.dat");
    int fnum = open(at("new.dat"), flags);
    file_close(fnum);
    EXPECT_TRUE(fs::exists(dir / "new.dat")) << std::hex << flags;
  }
  for (uint32_t flags : {FOR_INPUT, FOR_BINARY | ACCESS_READ}) {
    int fnum = 9;
    EXPECT_EQ(OPENFILE(at("missing.dat"), flags, fnum), FILE_NOT_FOUND);
    EXPECT_EQ(fnum, 0);
  }
  EXPECT_FALSE(fs::exists(dir / "missing.dat"));
}

TEST_F(FileLayer, AMissingFileIsSilentUnlessOrErrorIsGiven) {
  int fnum;
  EXPECT_EQ(OPENFILE(at("missing.dat"), FOR_BINARY | ACCESS_READ, fnum), FILE_NOT_FOUND);
  EXPECT_EQ(logged(), "");
  EXPECT_EQ(OPENFILE(at("missing.dat"), FOR_BINARY | ACCESS_READ | OR_ERROR, fnum), FILE_NOT_FOUND);
  EXPECT_NE(logged().find("Couldn't open file " + at("missing.dat") + ": "), std::string::npos);
  // A missing file has its own message, so the general failure line, which starts with
  // "OPENFILE(", must not appear as well.
  EXPECT_EQ(logged().find("OPENFILE("), std::string::npos);
}

TEST_F(FileLayer, OtherFailuresAreLoggedWithTheirCode) {
  fs::create_directory(dir / "folder");
  int fnum;
  // A folder exists, so this is not "not found", and it is logged even without OR_ERROR. The line
  // holds the flags, 0x210000 for FOR_BINARY with ACCESS_READ, and the result code.
  EXPECT_EQ(OPENFILE(at("folder"), FOR_BINARY | ACCESS_READ, fnum), FILE_IO_ERROR);
  EXPECT_NE(logged().find("OPENFILE(" + at("folder") + ", 0x210000)=3: "), std::string::npos);
}

TEST_F(FileLayer, TakesTheLowestFreeNumberAndHasNoneAfter255) {
  std::vector<int> numbers;
  for (int i = 0; i < 255; ++i) numbers.push_back(open(at("f" + std::to_string(i)), FOR_OUTPUT));
  // Numbers count from 1, so the file with index i has number i + 1.
  for (int i = 0; i < 255; ++i) EXPECT_EQ(numbers[size_t(i)], i + 1);
  int fnum = 12;
  EXPECT_EQ(OPENFILE(at("one_more"), FOR_OUTPUT, fnum), FILE_REFUSED);
  EXPECT_EQ(fnum, 0);
  EXPECT_NE(logged().find("OPENFILE: too many open files"), std::string::npos);
  // The table is checked before the file is touched, so a refused open creates nothing.
  EXPECT_FALSE(fs::exists(dir / "one_more"));
  // Frees a number in the middle; the next open must take that one and not look behind the
  // highest.
  file_close(7);
  EXPECT_EQ(open(at("one_more"), FOR_OUTPUT), 7);
}

// ---------------------------------------------------------------------------
// Positions and text

TEST_F(FileLayer, PositionsAreOneBasedAndZeroMeansTheCurrentOne) {
  int fnum = open(at("p.dat"), FOR_BINARY | ACCESS_READ_WRITE);
  ASSERT_EQ(file_write_text(fnum, "ABCDEFGH"), FILE_OK);
  char buf[8] = {};
  // Reading two bytes at position 3 gives "CD" and leaves the file at 5, where the read at 0
  // carries on with "EF".
  EXPECT_EQ(file_read(fnum, 3, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "CD");
  EXPECT_EQ(file_tell(fnum), 5);
  EXPECT_EQ(file_read(fnum, 0, buf, 2), 2);
  EXPECT_EQ(std::string(buf, 2), "EF");
  // The "x" at 2 leaves the position at 3, where the "y" lands, so "ABC" becomes "Axy" and the
  // length stays 8.
  EXPECT_EQ(file_write(fnum, 2, "x", 1), FILE_OK);
  EXPECT_EQ(file_tell(fnum), 3);
  EXPECT_EQ(file_write(fnum, 0, "y", 1), FILE_OK);
  EXPECT_EQ(file_length(fnum), 8);
  EXPECT_EQ(file_seek(fnum, 1), FILE_OK);
  EXPECT_EQ(file_tell(fnum), 1);
  EXPECT_FALSE(file_eof(fnum));
  // Position 9 is one past the eighth byte: a valid place to seek to, and the first that counts as
  // the end.
  EXPECT_EQ(file_seek(fnum, 9), FILE_OK);
  EXPECT_TRUE(file_eof(fnum));
  // For a seek, 0 is refused; only reads and writes take it as the current position.
  EXPECT_NE(file_seek(fnum, 0), FILE_OK);
  // Reading past the end or at a negative position gives zero bytes, not an error code.
  EXPECT_EQ(file_read(fnum, 20, buf, 4), 0);
  EXPECT_EQ(file_read(fnum, -1, buf, 4), 0);
  file_close(fnum);
  EXPECT_EQ(read_bytes(dir / "p.dat"), "AxyDEFGH");
  // On a closed number the position is 0, the length -1 and the end is reported as reached, so a
  // loop that reads until the end stops.
  EXPECT_EQ(file_tell(fnum), 0);
  EXPECT_EQ(file_length(fnum), -1);
  EXPECT_TRUE(file_eof(fnum));
}

TEST_F(FileLayer, TextLinesLoseTheCrOfCrLfAndAFinalCr) {
  // A CR inside a line stays, as in "a\rb". A file holding a single CR has one empty line, while
  // an empty file has none at all.
  struct Case {
    const char* bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"key = 1\r\nkey2 = x\r", {"key = 1", "key2 = x"}},
      {"a\rb\n", {"a\rb"}},
      {"\r\n\n", {"", ""}},
      {"\r", {""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    write_bytes(dir / "t.txt", c.bytes);
    int fnum = open(at("t.txt"), FOR_INPUT);
    std::vector<std::string> got;
    // Starts with text in it to show that the read that fails at the end also clears the line.
    std::string line = "junk";
    while (file_read_line(fnum, line)) got.push_back(line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(got, c.lines) << c.bytes;
    file_close(fnum);
  }
}

TEST_F(FileLayer, EncodedTextIsConvertedBothWays) {
  const std::string text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";  // café € 😀
  // The expected bytes are little-endian and have no byte-order mark. They contain zeros, so the
  // lengths are given: the text has 11 characters, which makes 44 bytes in UTF-32 and, with a
  // surrogate pair for the last symbol, 24 in UTF-16.
  struct Case {
    uint32_t encoding;
    std::string bytes;
  } cases[] = {
      {ENCODING_UTF8, text + "\r\nx"},
      {ENCODING_UTF16, std::string("c\0a\0f\0\xE9\0 \0\xAC\x20 \0\x3D\xD8\x00\xDE\r\0\n\0x\0", 24)},
      {ENCODING_UTF32, std::string("c\0\0\0a\0\0\0f\0\0\0\xE9\0\0\0 \0\0\0\xAC\x20\0\0 \0\0\0"
                                   "\x00\xF6\x01\0\r\0\0\0\n\0\0\0x\0\0\0",
                                   44)},
  };
  for (const Case& c : cases) {
    int fnum = open(at("e.txt"), FOR_OUTPUT | c.encoding);
    // The line break is written as given, with no translation of CR LF in any encoding.
    EXPECT_EQ(file_write_text(fnum, text + "\r\nx"), FILE_OK);
    file_close(fnum);
    EXPECT_EQ(read_bytes(dir / "e.txt"), c.bytes) << std::hex << c.encoding;
    fnum = open(at("e.txt"), FOR_INPUT | c.encoding);
    std::string line;
    EXPECT_TRUE(file_read_line(fnum, line));
    EXPECT_EQ(line, text);
    // The last line has no line break and still counts as one.
    EXPECT_TRUE(file_read_line(fnum, line));
    EXPECT_EQ(line, "x");
    EXPECT_FALSE(file_read_line(fnum, line));
    file_close(fnum);
  }
  // A byte-order mark before the first line is not part of it.
  write_bytes(dir / "bom.txt", std::string("\xFF\xFEh\0i\0", 6));
  // FF FE is the UTF-16 mark for little-endian text; it is dropped and the line starts with "h".
  int fnum = open(at("bom.txt"), FOR_INPUT | ENCODING_UTF16);
  std::string line;
  EXPECT_TRUE(file_read_line(fnum, line));
  EXPECT_EQ(line, "hi");
  file_close(fnum);
}

// ---------------------------------------------------------------------------
// Letter case and separators

TEST_F(FileLayer, OpensThatReadFallBackToAnotherLetterCase) {
  fs::create_directory(dir / "Game");
  write_bytes(dir / "Game" / "MiXed.LMP", "lump");
  for (uint32_t flags : {FOR_INPUT, FOR_BINARY | ACCESS_READ, FOR_BINARY | ACCESS_READ_WRITE,
                         FOR_BINARY | ACCESS_ANY, 0u}) {
    int fnum = open(at("Game/mixed.lmp"), flags);
    EXPECT_EQ(read_all(fnum), "lump") << std::hex << flags;
    // The entry keeps the name the caller asked for, not the spelling found on disk.
    EXPECT_EQ(openfile_name(fnum), at("Game/mixed.lmp"));
    file_close(fnum);
  }
  // The read-write opens could have created this name, so this shows that they used the existing
  // file instead.
  EXPECT_FALSE(fs::exists(dir / "Game" / "mixed.lmp"));
  // A read-write open writes to the file it found.
  int fnum = open(at("Game/MIXED.lmp"), FOR_BINARY | ACCESS_READ_WRITE);
  // Overwrites only the first letter, as a read-write open keeps the contents: "lump" becomes
  // "Lump".
  file_write_text(fnum, "L");
  file_close(fnum);
  EXPECT_EQ(read_bytes(dir / "Game" / "MiXed.LMP"), "Lump");
  // Opens that create a file use the name as given.
  fnum = open(at("Game/mixed.lmp"), FOR_BINARY | ACCESS_WRITE);
  file_close(fnum);
  EXPECT_TRUE(fs::exists(dir / "Game" / "mixed.lmp"));
  // The write-only open empties the file it creates, so the one with the other spelling must still
  // have its four letters.
  EXPECT_EQ(read_bytes(dir / "Game" / "MiXed.LMP"), "Lump");
  // Only the file name is matched this way, not the folders.
  EXPECT_EQ(OPENFILE(at("game/MiXed.LMP"), FOR_INPUT, fnum), FILE_NOT_FOUND);
}

TEST_F(FileLayer, AcceptsBackslashesAsSeparators) {
  fs::create_directory(dir / "sub");
  write_bytes(dir / "sub" / "a.txt", "back");
  int fnum = open(dir.string() + "\\sub\\a.txt", FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(read_all(fnum), "back");
  // The separators are converted for the disk only; the reported name keeps its backslashes.
  EXPECT_EQ(openfile_name(fnum), dir.string() + "\\sub\\a.txt");
  file_close(fnum);
}

// ---------------------------------------------------------------------------
// The filter and the write guard

TEST_F(FileLayer, TheFilterIsToldWhetherTheOpenCanWrite) {
  write_bytes(dir / "f.dat", "x");
  set_openfile_hook(probe_filter, true, false);
  struct Case {
    uint32_t flags;
    // -1 means yes and 0 means no. Only output, append and explicit write access are passed as -1;
    // opens with default access or ACCESS_ANY get 0.
    int writing;
  } cases[] = {
      {FOR_INPUT, 0},
      {FOR_OUTPUT, -1},
      {FOR_APPEND, -1},
      {FOR_BINARY, 0},
      {0, 0},
      {FOR_BINARY | ACCESS_READ, 0},
      {FOR_BINARY | ACCESS_ANY, 0},
      {FOR_BINARY | ACCESS_WRITE, -1},
      {FOR_BINARY | ACCESS_READ_WRITE, -1},
  };
  for (const Case& c : cases) {
    file_close(open(at("f.dat"), c.flags));
    EXPECT_EQ(filter_name, at("f.dat"));
    EXPECT_EQ(filter_writing, c.writing) << std::hex << c.flags;
    EXPECT_EQ(filter_writable, -1);
  }
  // The second argument of the hook is handed to the filter as its last one: true arrives as -1
  // and false as 0.
  set_openfile_hook(probe_filter, false, false);
  file_close(open(at("f.dat"), FOR_INPUT));
  EXPECT_EQ(filter_writable, 0);
}

TEST_F(FileLayer, ProtectedFilesRefuseEveryWriteAndReportTheFirst) {
  write_bytes(dir / "game.dat", "original");
  filter_answer = FILTER_HOOK;
  // The answer FILTER_HOOK together with a hook that is not writable is what makes a file
  // protected.
  set_openfile_hook(probe_filter, false, true);
  for (uint32_t flags : {FOR_BINARY | ACCESS_READ_WRITE, FOR_OUTPUT, FOR_BINARY | ACCESS_WRITE}) {
    // Even FOR_OUTPUT succeeds here and must not empty the file, since the contents are read back
    // below through the same number.
    int fnum = open(at("game.dat"), flags);
    OpenFileEntry e;
    ASSERT_TRUE(openfile_entry(fnum, e));
    EXPECT_TRUE(e.hooked);
    EXPECT_EQ(file_write(fnum, 1, "XX", 2), FILE_REFUSED);
    EXPECT_EQ(file_write_text(fnum, "YY"), FILE_REFUSED);
    EXPECT_EQ(file_write(fnum, 0, "ZZ", 2), FILE_REFUSED);
    // The entry is a snapshot, so it has to be fetched again to see the error mark set by the
    // refused writes.
    ASSERT_TRUE(openfile_entry(fnum, e));
    EXPECT_TRUE(e.error);
    EXPECT_EQ(read_all(fnum), "original");
    file_close(fnum);
  }
  EXPECT_EQ(read_bytes(dir / "game.dat"), "original");
  // Once per open file: three opens, three reports.
  EXPECT_EQ(count_of(logged(), "Tried to write to protected file " + at("game.dat")), 3);
  // A protected file that does not exist is not created.
  int fnum;
  // Protected files are opened without creating them, so an output open of a missing one reports
  // "not found" instead of making an empty file.
  EXPECT_EQ(OPENFILE(at("absent.dat"), FOR_OUTPUT, fnum), FILE_NOT_FOUND);
  EXPECT_FALSE(fs::exists(dir / "absent.dat"));
}

TEST_F(FileLayer, WritableHookedFilesBecomeDirtyUntilLazilyClosed) {
  filter_answer = FILTER_HOOK;
  set_openfile_hook(probe_filter, true, true);
  int fnum = open(at("h.dat"), FOR_BINARY | ACCESS_READ_WRITE);
  OpenFileEntry e;
  ASSERT_TRUE(openfile_entry(fnum, e));
  // Opening for writing does not mark the file; only a write that succeeded does.
  EXPECT_FALSE(e.dirty);
  EXPECT_EQ(file_write_text(fnum, "hooked"), FILE_OK);
  ASSERT_TRUE(openfile_entry(fnum, e));
  EXPECT_TRUE(e.dirty);
  EXPECT_EQ(lazyclose(fnum), 0);
  ASSERT_TRUE(openfile_entry(fnum, e));
  EXPECT_FALSE(e.dirty);
  EXPECT_EQ(read_bytes(dir / "h.dat"), "hooked");  // flushed by the lazy close
}

TEST_F(FileLayer, PlainDenyAndHideAnswers) {
  write_bytes(dir / "f.dat", "x");
  // The hook is not writable here as well, but the guard covers only files the filter answered
  // FILTER_HOOK for, so the plain one below can be written.
  set_openfile_hook(probe_filter, false, true);
  filter_answer = FILTER_PLAIN;
  int fnum = open(at("f.dat"), FOR_BINARY | ACCESS_READ_WRITE);
  OpenFileEntry e;
  ASSERT_TRUE(openfile_entry(fnum, e));
  EXPECT_FALSE(e.hooked);
  EXPECT_EQ(file_write_text(fnum, "y"), FILE_OK);  // not guarded
  file_close(fnum);

  filter_answer = FILTER_DENY;
  EXPECT_EQ(OPENFILE(at("f.dat"), FOR_INPUT, fnum), FILE_REFUSED);
  EXPECT_EQ(fnum, 0);
  filter_answer = FILTER_HIDE;
  // A hidden file looks exactly like a missing one to the caller, but it stays out of the log even
  // with OR_ERROR.
  EXPECT_EQ(OPENFILE(at("f.dat"), FOR_INPUT | OR_ERROR, fnum), FILE_NOT_FOUND);
  EXPECT_EQ(fnum, 0);
  EXPECT_EQ(logged(), "");
}

TEST_F(FileLayer, HookedFilesHaveNoTextEncoding) {
  filter_answer = FILTER_HOOK;
  set_openfile_hook(probe_filter, true, true);
  int fnum;
  // The refusal comes before the file is opened, so no empty file is left behind.
  EXPECT_EQ(OPENFILE(at("u.txt"), FOR_OUTPUT | ENCODING_UTF8, fnum), FILE_REFUSED);
  EXPECT_NE(logged().find("OPENFILE: ENCODING not implemented for hooked files"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "u.txt"));
}

TEST_F(FileLayer, AnInvalidFilterAnswerEndsTheProgram) {
  // This style starts the program anew for the child instead of only forking it. The answer and
  // the hook set in the block change only in that child process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        filter_answer = FilterAction(5);
        set_openfile_hook(probe_filter, true, true);
        int fnum;
        OPENFILE(at("f.dat"), FOR_OUTPUT, fnum);
      },
      ::testing::ExitedWithCode(1), "");
  EXPECT_FALSE(fs::exists(dir / "f.dat"));
}

// ---------------------------------------------------------------------------
// Lazy closing

TEST_F(FileLayer, AFileReadAgainReusesItsEntryFromPositionOne) {
  write_bytes(dir / "lump.dat", "0123456789");
  set_openfile_hook(probe_filter, true, true);
  int fnum = open(at("lump.dat"), FOR_BINARY | ACCESS_READ);
  char buf[4];
  // Leaves the position at 8, so a reused entry that was not rewound would show in the check for 1
  // below.
  file_read(fnum, 5, buf, 3);
  EXPECT_EQ(lazyclose(fnum), 0);
  EXPECT_EQ(lazily_closed_count(), 1);
  OpenFileEntry e;
  ASSERT_TRUE(openfile_entry(fnum, e));
  // The entry is no longer in use, yet its stream is still open. This is the state in which a
  // later open may take it over.
  EXPECT_EQ(e.in_use, 0);
  EXPECT_TRUE(file_is_open(fnum));

  int calls = filter_calls;
  // The same name and the same flags give the same number back.
  EXPECT_EQ(open(at("lump.dat"), FOR_BINARY | ACCESS_READ), fnum);
  EXPECT_EQ(filter_calls, calls);  // the filter is not asked again
  EXPECT_EQ(file_tell(fnum), 1);
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_EQ(read_all(fnum), "0123456789");
}

TEST_F(FileLayer, OtherFlagsReallyCloseTheKeptFile) {
  write_bytes(dir / "lump.dat", "abc");
  set_openfile_hook(probe_filter, true, true);
  int fnum = open(at("lump.dat"), FOR_BINARY | ACCESS_READ);
  lazyclose(fnum);
  int calls = filter_calls;
  // FOR_INPUT also only reads, but the flags differ from the kept entry's, so that one is closed
  // and the file is opened afresh, with a new question to the filter.
  int again = open(at("lump.dat"), FOR_INPUT);
  EXPECT_EQ(filter_calls, calls + 1);
  OpenFileEntry e;
  ASSERT_TRUE(openfile_entry(again, e));
  EXPECT_EQ(e.flags, FOR_INPUT);
  EXPECT_EQ(lazily_closed_count(), 0);
  // Goes through every number to prove that the old stream did not stay open under another one.
  for (int n = 1; n < 256; ++n) EXPECT_EQ(file_is_open(n), n == again) << n;
}

TEST_F(FileLayer, AWriteOnlyOpenStartsAnEmptyFileEvenWhenKept) {
  int fnum = open(at("w.dat"), FOR_BINARY | ACCESS_WRITE);
  file_write_text(fnum, "content");
  lazyclose(fnum);
  EXPECT_EQ(read_bytes(dir / "w.dat"), "content");
  // Name and flags match the kept entry, but reusing it would leave "content" in the file. A
  // write-only open has to start empty, so the kept stream is given up.
  fnum = open(at("w.dat"), FOR_BINARY | ACCESS_WRITE);
  EXPECT_EQ(read_bytes(dir / "w.dat"), "");
  EXPECT_EQ(lazily_closed_count(), 0);
}

TEST_F(FileLayer, WritesBeforeALazyCloseAreOnDiskAndAReusedFileWritesFromTheStart) {
  int fnum = open(at("rw.dat"), FOR_BINARY | ACCESS_READ_WRITE);
  file_write_text(fnum, "hello");
  lazyclose(fnum);
  EXPECT_EQ(read_bytes(dir / "rw.dat"), "hello");
  EXPECT_EQ(open(at("rw.dat"), FOR_BINARY | ACCESS_READ_WRITE), fnum);
  // The reused file is back at position 1, so one letter turns "hello" into "Jello". Without the
  // rewind it would be "helloJ".
  file_write_text(fnum, "J");
  lazyclose(fnum);
  EXPECT_EQ(read_bytes(dir / "rw.dat"), "Jello");
  // An append-mode file keeps writing at its end.
  int app = open(at("app.dat"), FOR_APPEND);
  file_write_text(app, "one,");
  lazyclose(app);
  EXPECT_EQ(open(at("app.dat"), FOR_APPEND), app);
  file_write_text(app, "two");
  lazyclose(app);
  EXPECT_EQ(read_bytes(dir / "app.dat"), "one,two");
}

TEST_F(FileLayer, AtMostFourFilesAreKept) {
  std::vector<int> numbers;
  for (int i = 0; i < 5; ++i) {
    write_bytes(dir / ("k" + std::to_string(i)), "k");
    numbers.push_back(open(at("k" + std::to_string(i)), FOR_BINARY | ACCESS_READ));
  }
  for (int i = 0; i < 4; ++i) lazyclose(numbers[size_t(i)]);
  EXPECT_EQ(lazily_closed_count(), 4);
  // With four files kept already, a fifth does not push out just the oldest: all four are closed
  // and only the new one stays, so the count falls to 1.
  lazyclose(numbers[4]);
  EXPECT_EQ(lazily_closed_count(), 1);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(file_is_open(numbers[size_t(i)]));
  EXPECT_TRUE(file_is_open(numbers[4]));

  really_close_lazy_files();
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_FALSE(file_is_open(numbers[4]));

  // Installing a filter closes kept files too.
  int fnum = open(at("k0"), FOR_BINARY | ACCESS_READ);
  lazyclose(fnum);
  // A kept file was judged by the old filter, and reusing it would pass the new one by, so
  // changing the hook has to drop it. This holds for a null hook too.
  set_openfile_hook(nullptr, true, true);
  EXPECT_FALSE(file_is_open(fnum));
  EXPECT_EQ(lazily_closed_count(), 0);
}

TEST_F(FileLayer, DoubleClosesAreReportedAndStillClose) {
  write_bytes(dir / "d.dat", "d");
  int fnum = open(at("d.dat"), FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(lazyclose(fnum), 0);
  // The second lazy close reports the mistake with 1 but does not count the file again or close
  // it.
  EXPECT_EQ(lazyclose(fnum), 1);
  EXPECT_NE(logged().find("Double [lazy]close of " + at("d.dat")), std::string::npos);
  EXPECT_EQ(lazily_closed_count(), 1);

  // A plain close of a kept file returns an error and logs it, yet the stream is closed and its
  // place among the kept files is freed.
  EXPECT_NE(file_close(fnum), FILE_OK);
  EXPECT_NE(logged().find("Double close (close after lazyclose) of " + at("d.dat")),
            std::string::npos);
  OpenFileEntry e;
  EXPECT_FALSE(openfile_entry(fnum, e));
  EXPECT_FALSE(file_is_open(fnum));
  EXPECT_EQ(lazily_closed_count(), 0);
}

TEST_F(FileLayer, OpeningAFileInUseAgainGivesASecondNumber) {
  write_bytes(dir / "twice.dat", "t");
  int first = open(at("twice.dat"), FOR_BINARY | ACCESS_READ);
  int second = open(at("twice.dat"), FOR_BINARY | ACCESS_READ);
  // Only entries that are not in use are shared. Two users need separate positions, so the second
  // open gets its own number along with the warning.
  EXPECT_NE(first, second);
  EXPECT_NE(logged().find("Opening " + at("twice.dat") + " twice! Probably a mistake"),
            std::string::npos);
}

TEST_F(FileLayer, WithLazyClosingOffALazyCloseIsAPlainClose) {
  // The last argument switches lazy closing off; the middle one is about writing.
  set_openfile_hook(nullptr, true, false);
  write_bytes(dir / "p.dat", "p");
  int fnum = open(at("p.dat"), FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(lazyclose(fnum), FILE_OK);
  EXPECT_FALSE(file_is_open(fnum));
  EXPECT_EQ(lazily_closed_count(), 0);
  EXPECT_NE(lazyclose(fnum), FILE_OK);  // nothing open under that number
}

TEST_F(FileLayer, ThreadsShareKeptFilesSafely) {
  // Six files are more than the four that can be kept, so the threads keep closing each other's
  // idle files while they work.
  const int files = 6;
  for (int i = 0; i < files; ++i) write_bytes(dir / ("m" + std::to_string(i)), std::string(100, char('a' + i)));
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        // The offset by thread number lets the threads meet on the same files at different times.
        int which = (i + t) % files;
        int fnum = 0;
        if (OPENFILE(at("m" + std::to_string(which)), FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) {
          ++bad;
          continue;
        }
        char buf[100];
        // Each file is filled with one letter of its own, so a stream mixed up between threads
        // shows in the first or the last byte.
        if (file_read(fnum, 1, buf, 100) != 100 || buf[0] != 'a' + which || buf[99] != 'a' + which)
          ++bad;
        lazyclose(fnum);
      }
    });
  }
  for (auto& th : threads) th.join();
  // The threads only count failures; the check waits until all of them have been joined.
  EXPECT_EQ(bad, 0);
  EXPECT_LE(lazily_closed_count(), 4);
  really_close_lazy_files();
  // A number still open here would mean that an entry was lost between a lazy close and a reuse.
  for (int n = 1; n < 256; ++n) EXPECT_FALSE(file_is_open(n)) << n;
}

// ---------------------------------------------------------------------------
// Copying and renaming

TEST_F(FileLayer, ADenyingFilterRefusesCopiesToAndRenamesOfProtectedFiles) {
  set_openfile_hook(guard_filter, false, true);
  write_bytes(dir / "a.dat", "A");
  write_bytes(dir / "protected.dat", "P");
  EXPECT_FALSE(copyfile(at("a.dat"), at("protected.dat")));
  EXPECT_NE(logged().find("copyfile(" + at("a.dat") + ", " + at("protected.dat") +
                          ") denied by filter"),
            std::string::npos);
  EXPECT_TRUE(copyfile(at("protected.dat"), at("b.dat")));  // only the destination is asked
  EXPECT_EQ(read_bytes(dir / "b.dat"), "P");

  EXPECT_FALSE(renamefile(at("a.dat"), at("protected.dat")));
  // A rename takes the source away as well, so a protected file may be neither its target nor its
  // source.
  EXPECT_FALSE(renamefile(at("protected.dat"), at("c.dat")));
  // One refused copy and two refused renames.
  EXPECT_EQ(count_of(logged(), ") denied by filter"), 3);
  EXPECT_NE(logged().find("renamefile(" + at("protected.dat") + ", " + at("c.dat") +
                          ") denied by filter"),
            std::string::npos);
  EXPECT_EQ(read_bytes(dir / "protected.dat"), "P");
  EXPECT_EQ(read_bytes(dir / "a.dat"), "A");
  EXPECT_FALSE(fs::exists(dir / "c.dat"));

  // FILTER_HIDE does not refuse them.
  EXPECT_TRUE(copyfile(at("a.dat"), at("hidden.dat")));
  // This removes a.dat, so it has to come after the copy that needs it.
  EXPECT_TRUE(renamefile(at("a.dat"), at("hidden2.dat")));
  EXPECT_EQ(read_bytes(dir / "hidden2.dat"), "A");
  EXPECT_FALSE(fs::exists(dir / "a.dat"));
}

TEST_F(FileLayer, CopyAndRenameReplaceFilesThatAreKeptOpen) {
  write_bytes(dir / "target.dat", "old");
  write_bytes(dir / "copy.dat", "copied");
  write_bytes(dir / "moved.dat", "moved");
  int fnum = open(at("target.dat"), FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(read_all(fnum), "old");
  lazyclose(fnum);
  EXPECT_TRUE(copyfile(at("copy.dat"), at("target.dat")));
  // The kept stream on the target must be gone before the next open, or that open would reuse it
  // and read "old".
  EXPECT_EQ(lazily_closed_count(), 0);
  fnum = open(at("target.dat"), FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(read_all(fnum), "copied");
  lazyclose(fnum);
  // The same check for a rename, this time with a stream kept on the copied contents.
  EXPECT_TRUE(renamefile(at("moved.dat"), at("target.dat")));
  fnum = open(at("target.dat"), FOR_BINARY | ACCESS_READ);
  EXPECT_EQ(read_all(fnum), "moved");  // not the old file's stream
  file_close(fnum);
}

TEST_F(FileLayer, AFailedCopyIsLoggedAsAnError) {
  EXPECT_FALSE(copy_file_replacing(at("missing.dat"), at("x.dat")));
  // The lower-level copy logs the failure with both paths; copyfile itself reports it through its
  // result.
  EXPECT_NE(logged().find("! Error: copy_file_replacing(" + at("missing.dat") + "," + at("x.dat") +
                          ") failed: "),
            std::string::npos);
  EXPECT_FALSE(copyfile(at("missing.dat"), at("x.dat")));
}

}  // namespace
