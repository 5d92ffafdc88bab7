// BufferedFile (the write window and the safe replacement of the file),
// VFile over disk and embedded files, and the embedded-file table.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "storage/bufferedfile.h"
#include "storage/embed.h"
#include "storage/filelayer.h"
#include "storage/support_filelayer.h"
#include "storage/vfile.h"

using namespace filelayer_test;

namespace {

// Reads the length through the BufferedFile's own file number, so a test can tell bytes already
// written from those still waiting in the window.
class Buffered : public FileLayerTest {
 protected:
  // Bytes that the ".tmp" file holds on disk so far.
  static int64_t on_disk(BufferedFile* bf) { return file_length(bf->fnum); }
};

// Byte i is the low byte of i * 7 + seed, so seed 3 starts 3, 10, 17. Neighbouring bytes differ,
// which makes a block written one byte off show up in the comparison.
std::string pattern(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + seed) & 0xFF);
  return s;
}

// ---------------------------------------------------------------------------
// The window

TEST_F(Buffered, A65537thByteWritesTheFullWindowAsOneBlock) {
  BufferedFile* bf = buffered_open(at("out.bin"));
  ASSERT_NE(bf, nullptr);
  std::string bytes = pattern(65537, 3);
  // Exactly 65536 bytes fit in the window, so after this loop the disk still holds nothing. The
  // next byte pushes the full window out and then waits alone in the emptied one, which is why the
  // disk shows 65536 while the position is 65537.
  for (size_t i = 0; i < 65536; ++i) buffered_putc(bf, uint8_t(bytes[i]));
  EXPECT_EQ(on_disk(bf), 0);
  buffered_putc(bf, uint8_t(bytes[65536]));
  EXPECT_EQ(on_disk(bf), 65536);
  EXPECT_EQ(buffered_tell(bf), 65537u);
  EXPECT_FALSE(fs::exists(dir / "out.bin"));  // only the ".tmp" exists until the close
  // The close has to write the one waiting byte before it gives the file its final name.
  EXPECT_TRUE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "out.bin"), bytes);
  EXPECT_FALSE(fs::exists(dir / "out.bin.tmp"));
}

TEST_F(Buffered, ABigBlockGoesStraightToTheFile) {
  BufferedFile* bf = buffered_open(at("out.bin"));
  ASSERT_NE(bf, nullptr);
  std::string head = "0123456789";
  std::string block = pattern(100000, 5);
  // Ten bytes stay in the window, so the big block that follows must push them out first to keep
  // the order of the file.
  buffered_write(bf, head.data(), uint32_t(head.size()));
  EXPECT_EQ(on_disk(bf), 0);
  buffered_write(bf, block.data(), uint32_t(block.size()));
  // 10 bytes of head and 100000 of block make 100010. The window is empty afterwards and starts at
  // the end of the file, so bufstart and len agree.
  EXPECT_EQ(on_disk(bf), 100010);  // nothing of it waits in the window
  EXPECT_EQ(bf->bufstart, 100010u);
  EXPECT_EQ(bf->len, 100010u);
  EXPECT_TRUE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "out.bin"), head + block);
}

TEST_F(Buffered, SizesPatchedLaterLandInsideAndBehindTheWindow) {
  BufferedFile* bf = buffered_open(at("doc.bin"));
  ASSERT_NE(bf, nullptr);
  // The layout is 8 bytes of header, 70000 of body and 8 of tail, so the tail starts at 70008 and
  // the file ends at 70016.
  std::string body = pattern(70000, 1);
  buffered_write(bf, "HDR.size", 8);
  buffered_write(bf, body.data(), uint32_t(body.size()));  // moves the window past the header
  buffered_write(bf, "tail.len", 8);
  // Offset 4 is the "size" half of the header, which is on disk by now, so the patch has to reach
  // the file and not the window.
  buffered_seek(bf, 4);  // behind the window
  buffered_write(bf, "SIZE", 4);
  // 70012 is the "len" half of the tail, still held in memory.
  buffered_seek(bf, 70008 + 4);  // inside it
  buffered_write(bf, "LEN!", 4);
  // Writing goes on from wherever the last patch ended, so the position must return to the end
  // before anything is appended; the full stop becomes byte 70017.
  buffered_seek(bf, 70016);
  buffered_putc(bf, '.');
  EXPECT_TRUE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "doc.bin"), "HDR.SIZE" + body + "tailLEN!.");
}

// Random writes, patches and seeks against a plain model of the file. Bytes
// that a forward seek skips and a later write passes read as zeros.
TEST_F(Buffered, MatchesAModelOfTheFileUnderRandomWritesAndSeeks) {
  // The sizes cluster around 65536 to hit a block that just fits the window, fills it or exceeds
  // it by one.
  const uint32_t sizes[] = {1, 2, 7, 100, 4000, 65535, 65536, 65537, 150000};
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // A fixed seed makes a failing run repeatable, and the messages below name it. From the second
    // seed on, the close also replaces the model.bin of the round before.
    std::mt19937 rng(seed);
    BufferedFile* bf = buffered_open(at("model.bin"));
    ASSERT_NE(bf, nullptr);
    std::string model;
    uint32_t pos = 0;
    for (int step = 0; step < 60; ++step) {
      int what = int(rng() % 10);
      if (what < 5) {
        uint32_t n = sizes[rng() % std::size(sizes)];
        std::string block = pattern(n, unsigned(rng()));
        buffered_write(bf, block.data(), n);
        // Growing the model only on a write is what puts zeros into a gap left by a forward seek,
        // and what leaves a seek without a later write without effect.
        if (model.size() < pos + n) model.resize(pos + n, '\0');
        model.replace(pos, n, block);
        pos += n;
      } else if (what < 7) {
        uint8_t b = uint8_t(rng());
        buffered_putc(bf, b);
        if (model.size() < pos + 1) model.resize(pos + 1, '\0');
        model[pos] = char(b);
        pos += 1;
      } else if (what < 9) {
        // An empty model would make this a division by zero. Otherwise the target lies inside the
        // file, at most on its last byte.
        pos = model.empty() ? 0 : uint32_t(rng() % model.size());
        buffered_seek(bf, pos);
      } else {
        pos = uint32_t(model.size() + rng() % 80000);  // forward, past the end
        buffered_seek(bf, pos);
      }
      ASSERT_EQ(buffered_tell(bf), pos);
    }
    ASSERT_TRUE(bufferclose(bf));
    std::string got = read_bytes(dir / "model.bin");
    // A seek past the end that no write follows adds nothing to the file.
    EXPECT_EQ(got.size(), model.size()) << "seed " << seed;
    // Compares inside EXPECT_TRUE, since EXPECT_EQ would print both strings, which can be
    // megabytes long, on a mismatch.
    EXPECT_TRUE(got == model) << "seed " << seed;
  }
}

// ---------------------------------------------------------------------------
// Replacing the file

TEST_F(Buffered, ReplacesTheOldFileOnlyWhenAllIsWritten) {
  write_bytes(dir / "save.rsav", "old save");
  int reader = 0;
  ASSERT_EQ(OPENFILE(at("save.rsav"), FOR_BINARY | ACCESS_READ, reader), FILE_OK);
  // The lazy close keeps the stream open under its number, so an open by the same name and flags
  // could get the old file's contents back if the replacement did not drop it.
  lazyclose(reader);  // kept open on the old file
  BufferedFile* bf = buffered_open(at("save.rsav"));
  ASSERT_NE(bf, nullptr);
  buffered_write(bf, "new save!", 9);
  EXPECT_EQ(read_bytes(dir / "save.rsav"), "old save");
  EXPECT_TRUE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "save.rsav"), "new save!");
  EXPECT_FALSE(fs::exists(dir / "save.rsav.tmp"));
  // A reader opening it again sees the new file, not the kept old stream.
  ASSERT_EQ(OPENFILE(at("save.rsav"), FOR_BINARY | ACCESS_READ, reader), FILE_OK);
  char buf[16];
  // Asks for 16 bytes and gets the 9 that the new file has.
  EXPECT_EQ(file_read(reader, 1, buf, 16), 9);
  file_close(reader);
}

TEST_F(Buffered, AnUnwritableFolderKeepsTheOldFileAndLeavesNoTmp) {
  fs::create_directory(dir / "ro");
  write_bytes(dir / "ro" / "save.rsav", "old save");
  if (!make_unwritable(dir / "ro")) {
    // TearDown restores the permission bits of the test's top folder only, so this subfolder must
    // be unlocked here or its file could not be deleted.
    make_writable(dir / "ro");
    GTEST_SKIP() << "no way to make a folder unwritable here";
  }
  // The ".tmp" is created beside the target, so a locked folder already fails the open, before any
  // data is accepted.
  EXPECT_EQ(buffered_open(at("ro/save.rsav")), nullptr);
  make_writable(dir / "ro");
  EXPECT_NE(logged().find("BufferedFile: Could not open " + at("ro/save.rsav")), std::string::npos);
  EXPECT_EQ(read_bytes(dir / "ro" / "save.rsav"), "old save");
  EXPECT_FALSE(fs::exists(dir / "ro" / "save.rsav.tmp"));
}

// Matches the end of the name, so "save.rsav" is denied while "save.rsav.tmp" still opens; the
// refusal comes at the rename in the close.
FilterAction deny_saves(const std::string& name, int, int) {
  return name.ends_with(".rsav") ? FILTER_DENY : FILTER_PLAIN;
}
// The reverse case: the target is left alone and the ".tmp" is handed to the write guard.
FilterAction protect_tmp(const std::string& name, int, int) {
  return name.ends_with(".tmp") ? FILTER_HOOK : FILTER_PLAIN;
}

TEST_F(Buffered, AFailedWriteOrRenameKeepsTheOldFileAndRemovesTheTmp) {
  write_bytes(dir / "save.rsav", "old save");
  std::string data = pattern(100000, 9);

  // The rename is refused (the target is protected).
  set_openfile_hook(deny_saves, true, true);
  BufferedFile* bf = buffered_open(at("save.rsav"));
  ASSERT_NE(bf, nullptr);
  buffered_write(bf, data.data(), uint32_t(data.size()));
  // The data was accepted and written to the ".tmp" by now, so the result of the close is the only
  // sign that the save failed.
  EXPECT_FALSE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "save.rsav"), "old save");
  EXPECT_FALSE(fs::exists(dir / "save.rsav.tmp"));

  // Every write is refused (the ".tmp" is a protected file left behind).
  write_bytes(dir / "save.rsav.tmp", "stale");
  // The false marks hooked files as not writable. The ".tmp" has to exist beforehand, because a
  // protected file that is missing is not created and the open would fail instead of the writes.
  set_openfile_hook(protect_tmp, false, true);
  bf = buffered_open(at("save.rsav"));
  ASSERT_NE(bf, nullptr);
  buffered_write(bf, data.data(), uint32_t(data.size()));
  buffered_putc(bf, 'x');
  EXPECT_FALSE(bufferclose(bf));
  EXPECT_EQ(read_bytes(dir / "save.rsav"), "old save");
  EXPECT_FALSE(fs::exists(dir / "save.rsav.tmp"));
  // The log is not cleared between the cases, so this count covers the refused rename as well as
  // the refused writes.
  EXPECT_EQ(count_of(logged(), "BufferedFile: Could not write " + at("save.rsav")), 2);
  // Without a filter again, the next case fails because of the file system alone.
  set_openfile_hook(nullptr, true, true);

  // The target cannot be replaced (it is a folder).
  fs::create_directories(dir / "folder.rsav" / "inside");
  bf = buffered_open(at("folder.rsav"));
  ASSERT_NE(bf, nullptr);
  buffered_putc(bf, 'x');
  EXPECT_FALSE(bufferclose(bf));
  // The nested folder shows that the failed replacement did not clear the target first.
  EXPECT_TRUE(fs::is_directory(dir / "folder.rsav" / "inside"));
  EXPECT_FALSE(fs::exists(dir / "folder.rsav.tmp"));
}

// ---------------------------------------------------------------------------
// VFile

class VFiles : public FileLayerTest {};

TEST_F(VFiles, ReadASeekableDiskFile) {
  write_bytes(dir / "d.bin", "abcdefghij");
  // The backslash is accepted as a separator on disk paths.
  VFile* vf = vfopen(dir.string() + "\\d.bin", "rb");
  ASSERT_NE(vf, nullptr);
  EXPECT_EQ(vf->kind, vfDisk);
  EXPECT_EQ(vflength(vf), 10);
  EXPECT_EQ(vftell(vf), 0);
  char buf[8];
  // The result counts items, not bytes: two items of 3 bytes use up six characters, so the next
  // one is 'g'.
  EXPECT_EQ(vfread(buf, 3, 2, vf), 2u);
  EXPECT_EQ(std::string(buf, 6), "abcdef");
  EXPECT_EQ(vfgetc(vf), 'g');
  // The last argument follows fseek: 0 counts from the start, 1 from the current position and 2
  // from the end. Two back from 10 is offset 8, the 'i'; three back from 9 is then 6.
  EXPECT_EQ(vfseek(vf, -2, 2), 0);
  EXPECT_EQ(vfgetc(vf), 'i');
  EXPECT_EQ(vfseek(vf, -3, 1), 0);
  EXPECT_EQ(vftell(vf), 6);
  EXPECT_EQ(vfseek(vf, 9, 0), 0);
  EXPECT_EQ(vfgetc(vf), 'j');
  EXPECT_EQ(vfgetc(vf), -1);
  EXPECT_EQ(vfclose(vf), 0);

  vf = vfopen(at("w.bin"), "wb");
  ASSERT_NE(vf, nullptr);
  EXPECT_EQ(vfwrite("xyz", 1, 3, vf), 3u);
  vfclose(vf);
  EXPECT_EQ(read_bytes(dir / "w.bin"), "xyz");
  EXPECT_EQ(vfopen(at("missing.bin"), "rb"), nullptr);
  // Neither the writing nor the failed read open of a missing file leaves a message.
  EXPECT_EQ(logged(), "");
}

TEST_F(VFiles, ReadAnEmbeddedFile) {
  const EmbeddedFile* row = embedded_file_lookup("buildinfo.ini");
  ASSERT_NE(row, nullptr);
  VFile* vf = vfopen("res://buildinfo.ini", "rb");
  ASSERT_NE(vf, nullptr);
  EXPECT_EQ(vf->kind, vfMemory);
  EXPECT_EQ(vflength(vf), long(row->length));
  char head[12];
  EXPECT_EQ(vfread(head, 12, 1, vf), 1u);
  EXPECT_EQ(std::string(head, 12), "[buildinfo]\n");
  EXPECT_EQ(vftell(vf), 12);
  // Embedded data is read-only, so the write counts zero items and logs why.
  EXPECT_EQ(vfwrite("x", 1, 1, vf), 0u);
  EXPECT_NE(logged().find("Can't use vfwrite on memory buffers"), std::string::npos);

  // Seeks in memory are clamped instead of refused: 5 before the start ends at 0, 10 past the end
  // ends at the length, and both report success.
  EXPECT_EQ(vfseek(vf, -5, 0), 0);
  EXPECT_EQ(vftell(vf), 0);
  EXPECT_EQ(vfseek(vf, 10, 2), 0);
  EXPECT_EQ(vftell(vf), long(row->length));
  EXPECT_EQ(vfgetc(vf), -1);
  // A partial item at the end is copied but not counted.
  vfseek(vf, -3, 2);
  char tail[8] = {};
  // Three bytes are left and an item needs four, so the count is 0 although the three bytes arrive
  // and the position moves to the end.
  EXPECT_EQ(vfread(tail, 4, 2, vf), 0u);
  EXPECT_EQ(vftell(vf), long(row->length));
  EXPECT_EQ(std::string(tail, 3), std::string(reinterpret_cast<const char*>(row->data) + row->length - 3, 3));
  vfseek(vf, 1, 0);
  EXPECT_EQ(vfgetc(vf), 'b');
  // The 'b' at offset 1 was read, so the position is 2; two more reach offset 4 of "[buildinfo]",
  // the 'l'.
  vfseek(vf, 2, 1);
  EXPECT_EQ(vfgetc(vf), 'l');
  EXPECT_EQ(vfclose(vf), 0);
  vf = vfopen("res://buildinfo.ini", "r");
  EXPECT_NE(vf, nullptr);
  vfclose(vf);
}

TEST_F(VFiles, EmbeddedOpensRefuseWritingAndUnknownNames) {
  EXPECT_EQ(vfopen("res://buildinfo.ini", "w"), nullptr);
  EXPECT_NE(logged().find("vfopen: unsupported mode w"), std::string::npos);
  EXPECT_EQ(vfopen("res://nosuch.slice", "rb"), nullptr);
  EXPECT_NE(logged().find("vfopen: res://nosuch.slice not found"), std::string::npos);
  // Embedded names are case-sensitive, unlike disk files opened for reading.
  EXPECT_EQ(vfopen("res://BuildInfo.ini", "rb"), nullptr);
}

// ---------------------------------------------------------------------------
// The embedded-file table

TEST(EmbeddedFiles, PathsMatchExactlyButForTheSeparator) {
  // The shortened name stands on either side in turn, so a comparison that stops at the end of one
  // string would be caught. "a_b" shows that a separator matches only another separator.
  struct Case {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"sourceslices/default_item_screen.slice", "sourceslices/default_item_screen.slice", true},
      {"sourceslices/default_item_screen.slice", "sourceslices\\default_item_screen.slice", true},
      {"a\\b/c", "a/b\\c", true},
      {"sourceslices/default_item_screen.slice", "sourceslices/Default_item_screen.slice", false},
      {"buildinfo.ini", "buildinfo.in", false},
      {"buildinfo.in", "buildinfo.ini", false},
      {"a/b", "a_b", false},
      {"", "", true},
  };
  for (const Case& c : cases) EXPECT_EQ(embedded_path_matches(c.a, c.b), c.match) << c.a << " " << c.b;
}

TEST(EmbeddedFiles, TheBuildDescriptionListsItsKeysInOrder) {
  const EmbeddedFile* row = embedded_file_lookup("buildinfo.ini");
  ASSERT_NE(row, nullptr);
  std::string text(reinterpret_cast<const char*>(row->data), row->length);
  const char* keys[] = {"[buildinfo]\n", "\npackaging_version=1\n", "\nbuild_name=", "\nlong_version=",
                        "\nbuild_date=2", "\nsvn_rev=", "\ncode_name=", "\nbranch_name=", "\narch=",
                        "\ngfx=", "\nmusic="};
  size_t at = 0;
  for (const char* key : keys) {
    size_t found = text.find(key, at);
    ASSERT_NE(found, std::string::npos) << key;
    // Moves on by one character and not by the key's length, because neighbouring keys can share a
    // line break: "[buildinfo]\n" ends with the same one that "\npackaging_version=1\n" starts
    // with.
    at = found + 1;
  }
  int rows = 0;
  // The table has no count; a row with a null path ends it.
  for (const EmbeddedFile* r = embedded_files_table; r->path; ++r) ++rows;
  EXPECT_GE(rows, 1);
}

class EmbeddedTools : public FileLayerTest {};

TEST_F(EmbeddedTools, ListAndDump) {
  const EmbeddedFile* row = embedded_file_lookup("buildinfo.ini");
  ASSERT_NE(row, nullptr);
  std::string line = "buildinfo.ini  len=" + std::to_string(row->length);
  // The listing goes to standard output and to the debug log, so the capture must start before the
  // call and the log is checked separately.
  testing::internal::CaptureStdout();
  list_embedded_files();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(line + "\n"), std::string::npos);
  EXPECT_NE(logged().find(line), std::string::npos);

  EXPECT_TRUE(dump_embedded_file("buildinfo.ini", at("buildinfo.ini")));
  EXPECT_EQ(read_bytes(dir / "buildinfo.ini"),
            std::string(reinterpret_cast<const char*>(row->data), row->length));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(dump_embedded_file("nope.slice", at("nope.slice")));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "No such embed: nope.slice\n");
  EXPECT_FALSE(fs::exists(dir / "nope.slice"));
  // A folder under the output name makes the dump fail although the embedded file exists.
  fs::create_directory(dir / "taken");
  EXPECT_FALSE(dump_embedded_file("buildinfo.ini", at("taken")));
}

}  // namespace
