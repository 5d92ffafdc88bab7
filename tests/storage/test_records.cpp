// Record files and BSAVE arrays: record positions and short reads, 16-bit
// values, the BSAVE header, whole-file hashes and the record-field writers.
#include "storage/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gamedata.h"
#include "core/random.h"
#include "core/sha1.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "storage/support_filelayer.h"
#include "support/core_state_hooks.h"
#include "support/sha_digests.h"

using namespace filelayer_test;

namespace {

// The low 16 bits of v, low byte first: 0x1234 gives 34 12 and -1 gives FF FF. The braces make a
// two-byte string even when a byte is zero.
std::string le16(int v) {
  return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

class Records : public FileLayerTest {
 protected:
  void SetUp() override {
    FileLayerTest::SetUp();
    reset_error_reporter_state();
    set_message_fallback_waits_for_tests(false);
  }
  void TearDown() override {
    reset_error_reporter_state();
    FileLayerTest::TearDown();
  }
  // What is on disk once the layer has really closed its lazy files.
  std::string on_disk(const std::string& name) {
    // A file closed by the layer may still be held open, so reading the disk without this step
    // could show old contents.
    really_close_lazy_files();
    return read_bytes(at(name));
  }
  // Opens a file for a test, which has to close it again. The check is an EXPECT because
  // GoogleTest's ASSERT macros can only be used in functions returning void.
  int open(const std::string& name, uint32_t flags) {
    int fnum = 0;
    EXPECT_EQ(OPENFILE(at(name), flags, fnum), FILE_OK) << name;
    return fnum;
  }
  // A file of 25 words: word i = 100 + i, except word 1 = 0xFFFF.
  void write_words_file(const std::string& name) {
    std::string bytes;
    for (int i = 0; i < 25; i++) bytes += le16(i == 1 ? 0xFFFF : 100 + i);
    write_bytes(at(name), bytes);
  }
};

// ---------------------------------------------------------------------------
// loadrecord

TEST_F(Records, LoadrecordPositionsAndShortReads) {
  write_words_file("ten.lmp");  // 50 bytes: records 0, 1 whole; 2 half; 3 none
  struct Case {
    int record;
    bool partial_ok;
    bool result;
    int words_read;
    const char* logged;  // null: nothing logged with warn
  } cases[] = {
      {0, false, true, 10, nullptr},
      {1, false, true, 10, nullptr},
      {2, false, false, 5, "loadrecord: record 2 is partially off the end of "},
      {2, true, true, 5, nullptr},
      {3, false, false, 0, "loadrecord: record 3 is off the end of "},
      {3, true, false, 0, "loadrecord: record 3 is off the end of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.record) + " partial_ok " +
                 std::to_string(c.partial_ok));
    size_t log_before = logged().size();
    // 77 is not expected anywhere below, so an element left untouched shows: words past the end of
    // the file must come back as 0.
    std::vector<int32_t> buf(10, 77);
    EXPECT_EQ(loadrecord(buf, at("ten.lmp"), 10, c.record, true, c.partial_ok), c.result);
    for (int i = 0; i < 10; i++) {
      // Record 2 starts at word 20 and the file has 25 words, so i = 0 to 4 expect 120 to 124 and
      // the rest 0.
      int word = c.record * 10 + i;
      int expect = i < c.words_read ? (word == 1 ? -1 : 100 + word) : 0;
      EXPECT_EQ(buf[i], expect) << "word " << i;
    }
    std::string log = logged().substr(log_before);
    if (c.logged) {
      EXPECT_NE(log.find(std::string(c.logged) + at("ten.lmp")), std::string::npos) << log;
      std::string read_line =
          " read " + std::to_string(c.words_read * 2) + " instead of 20";
      EXPECT_NE(log.find(read_line), std::string::npos) << log;
    } else {
      EXPECT_EQ(log.find("loadrecord"), std::string::npos) << log;
    }
  }
}

TEST_F(Records, LoadrecordWithoutWarnLogsNothing) {
  write_words_file("ten.lmp");
  std::vector<int32_t> buf(10);
  EXPECT_FALSE(loadrecord(buf, at("ten.lmp"), 10, 3, false));
  EXPECT_FALSE(loadrecord(buf, at("missing.lmp"), 10, 0, false));
  EXPECT_EQ(logged().find("loadrecord"), std::string::npos);
  EXPECT_EQ(logged().find("File not found"), std::string::npos);
}

TEST_F(Records, LoadrecordSequentialAtCurrentPosition) {
  write_words_file("seq.lmp");
  int fnum = open("seq.lmp", FOR_BINARY | ACCESS_READ);
  std::vector<int32_t> buf(4);
  // Record -1 means read from where the file stands, here 4 words or 8 bytes at a time.
  EXPECT_TRUE(loadrecord(buf, fnum, 4, -1));
  EXPECT_EQ(buf, (std::vector<int32_t>{100, -1, 102, 103}));
  EXPECT_TRUE(loadrecord(buf, fnum, 4, -1));
  EXPECT_EQ(buf, (std::vector<int32_t>{104, 105, 106, 107}));
  // A numbered record moves the position; -1 goes on from there.
  EXPECT_TRUE(loadrecord(buf, fnum, 4, 4));
  EXPECT_EQ(buf[0], 116);
  EXPECT_TRUE(loadrecord(buf, fnum, 4, -1));
  EXPECT_EQ(buf[0], 120);
  file_close(fnum);
}

TEST_F(Records, LoadrecordBadRecordNumberChangesNothing) {
  write_words_file("ten.lmp");
  int fnum = open("ten.lmp", FOR_BINARY | ACCESS_READ);
  std::vector<int32_t> buf(10, 77);
  // A refused call leaves the buffer alone at 77. That differs from a record past the end of the
  // file, which is zeroed. A record size of 0 is refused in the same way below.
  EXPECT_FALSE(loadrecord(buf, fnum, 10, -2));
  EXPECT_EQ(buf, std::vector<int32_t>(10, 77));
  EXPECT_NE(logged().find("LOADRECORD: Tried to read record -2 of " + at("ten.lmp")),
            std::string::npos);
  EXPECT_FALSE(loadrecord(buf, fnum, 0, 0));
  EXPECT_EQ(buf, std::vector<int32_t>(10, 77));
  file_close(fnum);
}

TEST_F(Records, LoadrecordIntoShortArrayFillsWhatExists) {
  write_words_file("ten.lmp");
  std::vector<int32_t> buf(3, 77);
  // The three ints that fit are 110 to 112, from the start of record 1. The call still counts as a
  // success, so only the log tells that seven were dropped.
  EXPECT_TRUE(loadrecord(buf, at("ten.lmp"), 10, 1));
  EXPECT_EQ(buf, (std::vector<int32_t>{110, 111, 112}));
  EXPECT_NE(logged().find("loadrecord: 10 ints will not fit in 3 element array, in " +
                          at("ten.lmp")),
            std::string::npos);
}

TEST_F(Records, LoadrecordOfMissingFileZeroesRecordOnly) {
  std::vector<int32_t> buf(6, 77);
  EXPECT_FALSE(loadrecord(buf, at("missing.lmp"), 4, 3));
  // Four ints were asked for, so four are cleared; the two behind them are not part of the record.
  EXPECT_EQ(buf, (std::vector<int32_t>{0, 0, 0, 0, 77, 77}));
  EXPECT_NE(logged().find("File not found loading record 3 from " + at("missing.lmp")),
            std::string::npos);
}

// ---------------------------------------------------------------------------
// storerecord

TEST_F(Records, StorerecordWritesLow16BitsAtRecordPosition) {
  std::vector<int32_t> rec{65535, -1, 70000};
  // Record 2 of 3 ints starts at byte 2 * 3 * 2 = 12, and the gap before it is filled with zeros.
  // 70000 is 0x11170, stored as 0x1170.
  storerecord(rec, at("new.lmp"), 3, 2);  // the file does not exist yet
  std::string expect = std::string(12, '\0') + "\xFF\xFF\xFF\xFF\x70\x11";
  EXPECT_EQ(on_disk("new.lmp"), expect);

  std::vector<int32_t> back(3);
  EXPECT_TRUE(loadrecord(back, at("new.lmp"), 3, 2));
  // 65535 and -1 have the same 16 bits, so both come back as -1: values outside -32768 to 32767 do
  // not survive the trip.
  EXPECT_EQ(back, (std::vector<int32_t>{-1, -1, 0x1170}));
  EXPECT_TRUE(loadrecord(back, at("new.lmp"), 3, 0));
  EXPECT_EQ(back, (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(Records, StorerecordKeepsOtherRecords) {
  write_words_file("ten.lmp");
  std::vector<int32_t> rec(10, 5);
  storerecord(rec, at("ten.lmp"), 10, 1);
  std::vector<int32_t> buf(10);
  EXPECT_TRUE(loadrecord(buf, at("ten.lmp"), 10, 0));
  EXPECT_EQ(buf[2], 102);
  EXPECT_TRUE(loadrecord(buf, at("ten.lmp"), 10, 1));
  EXPECT_EQ(buf, rec);
  EXPECT_TRUE(loadrecord(buf, at("ten.lmp"), 10, 2, true, true));
  EXPECT_EQ(buf[0], 120);
  // Still 50 bytes: a write in the middle neither cuts the file off nor extends it.
  EXPECT_EQ(on_disk("ten.lmp").size(), 50u);
}

TEST_F(Records, StorerecordShortArrayWritesZeros) {
  std::vector<int32_t> rec{1, 2};
  storerecord(rec, at("short.lmp"), 3, 0);
  EXPECT_EQ(on_disk("short.lmp"), le16(1) + le16(2) + le16(0));
  EXPECT_NE(logged().find("storerecord: array has only 2 elements, record is 3 ints"),
            std::string::npos);
}

TEST_F(Records, StorerecordSequentialAndBadRecord) {
  int fnum = open("seq.lmp", FOR_BINARY | ACCESS_WRITE);
  std::vector<int32_t> a{1, 2}, b{3, 4};
  storerecord(a, fnum, 2, -1);
  storerecord(b, fnum, 2, -1);
  // -2 does not mean the current position as -1 does: it is logged and dropped. A record of 0 ints
  // writes nothing either, so the file holds just the four words from before.
  storerecord(a, fnum, 2, -2);
  storerecord(a, fnum, 0, 0);
  file_close(fnum);
  EXPECT_EQ(read_bytes(at("seq.lmp")), le16(1) + le16(2) + le16(3) + le16(4));
  EXPECT_NE(logged().find("STORERECORD: Tried to write record -2 of " + at("seq.lmp")),
            std::string::npos);
}

TEST_F(Records, StorerecordIntoMissingFolderIsLogged) {
  std::vector<int32_t> rec{1};
  std::string path = at("no_such_folder/x.lmp");
  storerecord(rec, path, 1, 0);
  EXPECT_NE(logged().find("could not write record to " + path), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(path));
}

// ---------------------------------------------------------------------------
// Single 16-bit values

TEST_F(Records, ShortValuesAtPositions) {
  write_bytes(at("w.bin"), std::string("\x01\x02\x03\x04\xFE\xFF", 6));
  int fnum = open("w.bin", FOR_BINARY | ACCESS_READ_WRITE);
  // Positions count bytes from 1 and need not be odd: position 2 takes 02 03, which is 0x0302.
  EXPECT_EQ(read_short_at(fnum, 1), 0x0201);
  EXPECT_EQ(read_short_at(fnum, 2), 0x0302);
  EXPECT_EQ(read_short_at(fnum, 5), -2);
  // The missing high byte counts as 0, so the result is 255 and not -1.
  EXPECT_EQ(read_short_at(fnum, 6), 0xFF);   // one byte left
  EXPECT_EQ(read_short_at(fnum, -2), 0);
  file_seek(fnum, 3);
  // 0 and -1 both mean the current position. The read moves it, so the test seeks back before
  // trying the other.
  EXPECT_EQ(read_short_at(fnum, 0), 0x0403);
  file_seek(fnum, 3);
  EXPECT_EQ(read_short_at(fnum, -1), 0x0403);

  write_int16_at(fnum, 2, 0x12345);     // low 16 bits
  write_int16_at(fnum, -5, 7);          // nothing
  file_seek(fnum, 5);
  write_int16_at(fnum, 0, -1);
  write_int16_at(fnum, -1, 9);          // goes on after the previous write
  file_close(fnum);
  // 0x12345 left 45 23 at bytes 2 and 3. The write at 5 turned FE FF into FF FF, and the next one
  // went on at 7, which made the file two bytes longer.
  EXPECT_EQ(read_bytes(at("w.bin")), std::string("\x01\x45\x23\x04\xFF\xFF\x09\x00", 8));

  EXPECT_EQ(readshort_from_file(at("w.bin"), 2), 0x2345);
  EXPECT_EQ(readshort_from_file(at("missing.bin"), 1), 0);
}

// ---------------------------------------------------------------------------
// BSAVE arrays

TEST_F(Records, BsaveLayoutAndBloadRoundTrip) {
  std::vector<int32_t> data{1, -2, 0x1234, 99};
  // The length is in bytes, so 6 saves three elements and the fourth, 99, is left out. The header
  // takes 7 bytes, with the length in its last two.
  bsave_array(at("a.bin"), data, 6);
  EXPECT_EQ(read_bytes(at("a.bin")),
            std::string("\xFD\x99\x99\x00\x00\x06\x00", 7) + le16(1) + le16(0xFFFE) + le16(0x1234));

  std::vector<int32_t> back(5, 55);
  bload_array(at("a.bin"), back, "no a.bin");
  EXPECT_EQ(back, (std::vector<int32_t>{1, -2, 0x1234, 55, 55}));

  // Into a shorter array: only what fits.
  std::vector<int32_t> two(2, 55);
  bload_array(at("a.bin"), two, "no a.bin");
  EXPECT_EQ(two, (std::vector<int32_t>{1, -2}));
}

TEST_F(Records, BsaveOddLengthsAndShortArrays) {
  struct Case {
    std::vector<int32_t> array;
    int length;
    std::string data;
  } cases[] = {
      {{0x0101, 0x0202, 0x0333}, 5, le16(0x0101) + le16(0x0202) + "\x33"},
      {{0x0101}, 5, le16(0x0101) + le16(0) + "\x01"},   // odd byte from the last element
      {{}, 3, std::string(3, '\0')},
      {{7}, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    // An odd length ends in the low byte of one more element: for 5, two words and then 33 from
    // 0x0333. When the array is too short, missing whole words are 0, yet the odd byte comes from
    // the last element there is, 01. The lengths never grow from case to case, so bytes left over
    // in o.bin would be noticed.
    bsave_array(at("o.bin"), c.array, c.length);
    std::string expect = std::string("\xFD\x99\x99\x00\x00", 5) + le16(c.length) + c.data;
    EXPECT_EQ(read_bytes(at("o.bin")), expect);
  }
}

TEST_F(Records, BloadWordCountOfOddLengths) {
  // The last word index is length / 2 - 1 rounded half to even: 7 bytes give
  // 3 words, 9 bytes give 5 (the fifth only half backed by data).
  struct Case {
    int length;
    int words;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {7, 3}, {9, 5}, {11, 5}, {13, 7}};
  // Length 1 gives -0.5, which rounds to index 0 and so one word; length 11 gives 4.5, which
  // rounds to 4 and so five words.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string bytes = std::string("\xFD\x99\x99\x00\x00", 5) + le16(c.length);
    // All 16 data bytes are there whatever the header says, and the values stay below 256, so half
    // a word reads the same as a whole one.
    for (int i = 0; i < 8; i++) bytes += le16(i + 1);
    write_bytes(at("b.bin"), bytes);
    std::vector<int32_t> back(8, -7);
    bload_array(at("b.bin"), back, "no b.bin");
    for (int i = 0; i < 8; i++) EXPECT_EQ(back[i], i < c.words ? i + 1 : -7) << i;
  }
}

TEST_F(Records, BloadDataShorterThanHeaderSaysReadsZeros) {
  write_bytes(at("cut.bin"), std::string("\xFD\x99\x99\x00\x00\x08\x00", 7) + le16(5));
  std::vector<int32_t> back(5, -7);
  // The header promises 8 bytes, four words, but only one is there. The other three become 0, and
  // the fifth element, outside the saved length, stays -7.
  bload_array(at("cut.bin"), back, "no cut.bin");
  EXPECT_EQ(back, (std::vector<int32_t>{5, 0, 0, 0, -7}));
}

TEST_F(Records, BsaveRefusesLengthTheHeaderCannotHold) {
  std::vector<int32_t> big(20000, 1);
  // The array does hold 40000 bytes; the limit is the signed 16-bit length, at most 32767. No file
  // may be created for a refused save.
  bsave_array(at("big.bin"), big, 40000);
  EXPECT_FALSE(std::filesystem::exists(at("big.bin")));
  EXPECT_NE(logged().find("bsave_array: can't save 40000 bytes"), std::string::npos);
}

// Forked in place (the "fast" style), so that the child uses the parent's
// folder, which the parent's TearDown removes, instead of making its own.
class RecordsDeathTest : public Records {
 protected:
  void SetUp() override {
    Records::SetUp();
    GTEST_FLAG_SET(death_test_style, "fast");
  }
};

TEST_F(RecordsDeathTest, BloadBadHeadersAreFatal) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not FD", std::string("\xFE\x99\x99\x00\x00\x02\x00\x01\x00", 9)},
      {"negative length", std::string("\xFD\x99\x99\x00\x00\xFE\xFF\x01\x00", 9)},
      {"truncated header", std::string("\xFD\x99\x99\x00", 4)},
      {"empty file", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bytes(at("bad.bin"), c.bytes);
    std::vector<int32_t> back(4);
    // bload_array ends the process with code 1, so it runs in a forked child and the loop goes on
    // in the parent. The message is a regular expression, hence the escaped brackets. The length
    // FE FF is -2.
    EXPECT_EXIT(bload_array(at("bad.bin"), back, "Broken array"), testing::ExitedWithCode(1),
                "Broken array \\(bad header\\)");
  }
}

TEST_F(RecordsDeathTest, BloadMissingFileIsFatal) {
  std::vector<int32_t> back(4);
  EXPECT_EXIT(bload_array(at("missing.bin"), back, "general game data missing"),
              testing::ExitedWithCode(1), "general game data missing");
}

TEST_F(Records, BloadHeaderOnlyLeavesArray) {
  write_bytes(at("h.bin"), std::string("\xFD\x99\x99\x00\x00\x00\x00", 7));
  std::vector<int32_t> back(3, 4);
  bload_array(at("h.bin"), back, "no h.bin");
  EXPECT_EQ(back, std::vector<int32_t>(3, 4));
}

// ---------------------------------------------------------------------------
// File hashes

TEST_F(Records, FileHashIsSha1OfWholeFile) {
  for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(10000)}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; i++) bytes[i] = char((i * 7 + i / 251) & 0xFF);
    write_bytes(at("h.bin"), bytes);

    uint8_t expect[20];
    sha1_bytes(bytes.data(), bytes.size(), expect);
    uint8_t digest[20];
    file_hash(at("h.bin"), digest);
    EXPECT_EQ(sha1_hex(digest), sha1_hex(expect));

    // The open form hashes from the start whatever the position.
    int fnum = open("h.bin", FOR_BINARY | ACCESS_READ);
    if (size > 10) file_seek(fnum, 10);
    file_hash(fnum, digest);
    EXPECT_EQ(sha1_hex(digest), sha1_hex(expect));

    // The number is the first 8 digest bytes, highest first. The empty file's digest starts DA 39
    // A3 EE, so its top bit is set and the value is negative.
    uint64_t head = 0;
    for (int i = 0; i < 8; i++) head = (head << 8) | expect[i];
    EXPECT_EQ(file_hash_of_open(fnum), int64_t(head));
    EXPECT_EQ(file_hash_of(at("h.bin")), int64_t(head));
    file_close(fnum);
  }
}

TEST_F(Records, FileHashOfMissingFileIsZeros) {
  uint8_t digest[20];
  // Filled with AA first, so that the 40 hex zeros must have been written by the call.
  std::fill(digest, digest + 20, 0xAA);
  file_hash(at("missing.bin"), digest);
  EXPECT_EQ(sha1_hex(digest), std::string(40, '0'));
  EXPECT_EQ(file_hash_of(at("missing.bin")), 0);
  EXPECT_NE(logged().find("file_hash: couldn't open " + at("missing.bin")), std::string::npos);
}

// ---------------------------------------------------------------------------
// Record fields

TEST_F(Records, StringToRecordCharsTable) {
  struct Case {
    std::string text;
    int index, maxlen, gap;
    std::vector<int32_t> expect;  // of an 8-element buffer that starts all 9
  } cases[] = {
      {"ab", 0, 4, 0, {2, 'a', 'b', 0, 0, 9, 9, 9}},
      {"abcdef", 1, 3, 0, {9, 3, 'a', 'b', 'c', 9, 9, 9}},
      {"ab", 0, 3, 2, {2, 9, 9, 'a', 'b', 0, 9, 9}},
      {"", 2, 2, 0, {9, 9, 0, 0, 0, 9, 9, 9}},
      {"\xE9", 0, 1, 0, {1, 0xE9, 9, 9, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int32_t> buf(8, 9);
    // The field is the length, then gap elements left alone, then maxlen elements with one
    // character each, padded with 0. It takes 1 + gap + maxlen elements, 6 for the third case.
    // Text that is too long is cut and its cut length stored. E9 must give 233, not a negative
    // number.
    string_to_record_chars(c.text, buf, c.index, c.maxlen, c.gap);
    EXPECT_EQ(buf, c.expect);
  }
}

TEST_F(Records, StringToRecordPairsTable) {
  struct Case {
    std::string text;
    int index, bytes;
    std::vector<int32_t> expect;
  } cases[] = {
      {"abcd", 0, 4, {4, 'a' | 'b' << 8, 'c' | 'd' << 8, 9, 9, 9}},
      {"abc", 0, 4, {3, 'a' | 'b' << 8, 'c', 9, 9, 9}},
      {"abcdef", 1, 3, {9, 3, 'a' | 'b' << 8, 'c', 9, 9}},   // odd count: one more word
      {"", 0, 2, {0, 0, 9, 9, 9, 9}},
      {"\xFF\xFF", 0, 2, {2, -1, 9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<int32_t> buf(6, 9);
    // Two characters share an element, the first in the low byte: ab is 0x6261, or 25185. The
    // elements hold signed 16-bit values, so two FF bytes give -1. An odd size is rounded up, 3
    // bytes taking two elements.
    string_to_record_pairs(c.text, buf, c.index, c.bytes);
    EXPECT_EQ(buf, c.expect);
  }
}

TEST_F(Records, RecordFieldTooLongForArrayIsReportedNotWritten) {
  std::vector<int32_t> buf(3, 9);
  string_to_record_chars("abcdef", buf, 1, 6);
  // The field would need elements 1 to 7. What fits is still written, with the stored length
  // staying 6, and nothing goes past the end.
  EXPECT_EQ(buf, (std::vector<int32_t>{9, 6, 'a'}));
  EXPECT_NE(logged().find("string_to_record_chars: field does not fit"), std::string::npos);
}

TEST_F(Records, WriteFixedStrings) {
  int fnum = open("s.bin", FOR_BINARY | ACCESS_WRITE);
  write_fixed_string(fnum, 8, "hello");
  write_fixed_string(fnum, 3, "abcdef");
  write_fixed_string16(fnum, 3, "hi");
  file_close(fnum);
  // Each string takes its full width whatever its length: 2 + 8, 2 + 3 and 2 + 3 * 2 bytes, 23 in
  // all. The length written is that of the cut text, 3 for abcdef.
  std::string expect = le16(5) + "hello" + std::string(3, '\0') + le16(3) + "abc" + le16(2) +
                       le16('h') + le16('i') + le16(0);
  EXPECT_EQ(read_bytes(at("s.bin")), expect);
}

TEST_F(Records, WriteblockInsideAndOutside) {
  std::vector<uint8_t> grid(3 * 2, 0);
  writeblock(grid.data(), 3, 2, 2, 1, 0x1FF);
  EXPECT_EQ(grid[2 + 1 * 3], 0xFF);
  writeblock(grid.data(), 3, 2, 3, 0, 5);
  // The same bad call again, to show that a repeated message is logged once. x = 3 is the first
  // column outside a width of 3.
  writeblock(grid.data(), 3, 2, 3, 0, 5);
  writeblock(grid.data(), 3, 2, 0, -1, 5);
  EXPECT_EQ(std::count(grid.begin(), grid.end(), 5), 0);
  std::string log = logged();
  EXPECT_EQ(count_of(log, "illegal writeblock call 3 0 5"), 1) << log;
  EXPECT_EQ(count_of(log, "illegal writeblock call 0 -1 5"), 1) << log;
}

TEST_F(Records, CopyFileWritableClearsReadOnly) {
  write_bytes(at("src.bin"), "data");
  std::filesystem::permissions(at("src.bin"), std::filesystem::perms::owner_read);
  EXPECT_TRUE(copy_file_writable(at("src.bin"), at("dst.bin")));
  EXPECT_EQ(read_bytes(at("dst.bin")), "data");
  auto perms = std::filesystem::status(at("dst.bin")).permissions();
  EXPECT_NE(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
  EXPECT_FALSE(copy_file_writable(at("missing.bin"), at("dst2.bin")));
}

TEST_F(Records, ElementDamageNodesOnlyForNonDefaultMultipliers) {
  std::vector<int32_t> saved_gen = gen;
  gen[89] = 4;
  std::vector<float> damages{1.0f, 0.5f, 1.00001f, 2.0f, 0.25f};  // the fifth is beyond gen[89]
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "root");
  Reload::setrootnode(doc, root);
  // Of the four multipliers looked at, 1.0 is the default and 1.00001 is close enough to count as
  // it, which leaves indexes 1 and 3.
  Reload::Node* node = save_element_damage_nodes(root, "elemental_resists", damages);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Reload::NodeName(node), "elemental_resists");
  EXPECT_EQ(Reload::GetChildByName(root, "elemental_resists"), node);
  std::vector<std::pair<int64_t, double>> seen;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
    EXPECT_EQ(Reload::NodeName(ch), "element");
    seen.emplace_back(Reload::GetInteger(ch), Reload::GetChildFloat(ch, "damage", -1));
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, 1);
  EXPECT_DOUBLE_EQ(seen[0].second, 0.5);
  EXPECT_EQ(seen[1].first, 3);
  EXPECT_DOUBLE_EQ(seen[1].second, 2.0);
  Reload::FreeDocument(doc);
  gen = saved_gen;
}

TEST_F(Records, StoreEditPasswordFields) {
  std::vector<int32_t> saved_gen = gen;
  reseed_random(12345);
  for (const std::string password : {"", "secret", "another one"}) {
    SCOPED_TRACE(password);
    std::fill(gen.begin(), gen.end(), 0x5555);
    store_edit_password(password);
    EXPECT_EQ(gen[5], 257);
    EXPECT_EQ(gen[6], 0);
    EXPECT_EQ(gen[16], 0x5555);   // past byte 30
    EXPECT_EQ(gen[4], 0x5555);
    EXPECT_EQ(gen[15] & ~0xFF, 0);  // byte 31 is not filler
    bool any_nonzero = false;
    for (int b = 14; b <= 30; b++) {
      // Bytes are numbered across gen, two to an element, low byte first: byte 15 is the high byte
      // of gen[7] and byte 30 the low byte of gen[15].
      int byte = (gen[size_t(b / 2)] >> (8 * (b % 2))) & 0xFF;
      EXPECT_LT(byte, 254);
      if (byte) any_nonzero = true;
    }
    if (password.empty()) {
      EXPECT_EQ(gen[92], 0);
      EXPECT_FALSE(any_nonzero);
    } else {
      // With a password, the check value stays within 10 bits and has bit 0x200 set, so it is 512
      // to 1023 and cannot be mistaken for the 0 of an empty password.
      EXPECT_EQ(gen[92] & ~0x3FF, 0);
      EXPECT_NE(gen[92] & 0x200, 0);
      EXPECT_TRUE(any_nonzero);
    }
  }
  store_edit_password("same");
  int32_t check = gen[92];
  // There is no reseeding in between, so the value must come from the password and not from the
  // random sequence.
  store_edit_password("same");
  EXPECT_EQ(gen[92], check);
  gen = saved_gen;
  reset_random_state();
}

TEST_F(Records, WriteenemynameRefusesObsoleteGameData) {
  // No "fixbits.bin" is loaded, so fixes 4 and 18 read as not applied.
  writeenemyname(3, "Slime", 0);
  EXPECT_NE(logged().find("WRITEENEMYNAME: doesn't support obsolete .rpgs"), std::string::npos);
}

}  // namespace
