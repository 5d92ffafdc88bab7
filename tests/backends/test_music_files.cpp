// Song files: format codes from names, signature checks, finding song n's
// file (new formats, then the old song lump) and song names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "backends/music_files.h"
#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "fixtures/records.h"
#include "storage/folders.h"
#include "support/log_capture.h"

namespace {

class MusicFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_workingdir_ = workingdir;
    saved_prefix_ = game_lump_prefix;
    workingdir = dir.path() + "/";
    game_lump_prefix = workingdir + "quend";
  }
  void TearDown() override {
    workingdir = saved_workingdir_;
    game_lump_prefix = saved_prefix_;
  }
  std::string file(const std::string& name, const std::string& bytes = "x") {
    fixtures::write_file_bytes(dir.at(name), bytes);
    return dir.at(name);
  }
  // A packed name record: the length word, then two characters a word.
  static std::vector<int16_t> name_record(const std::string& name) {
    std::vector<int16_t> words{int16_t(name.size())};
    for (size_t i = 0; i < name.size(); i += 2) {
      int lo = uint8_t(name[i]);
      int hi = i + 1 < name.size() ? uint8_t(name[i + 1]) : 0;
      words.push_back(int16_t(lo | hi << 8));
    }
    return words;
  }

  fixtures::TempDir dir{"qnd_music_files"};

 private:
  std::string saved_workingdir_, saved_prefix_;
};

TEST_F(MusicFiles, FormatOfEveryExtension) {
  struct Case {
    const char* name;
    int32_t format;
  };
  const Case cases[] = {
      {"a.bam", 1},  {"a.mid", 2},   {"a.bmd", 2},    {"a.mod", 4},  {"a.OGG", 8},
      {"a.mp3", 16}, {"a.Xm", 32},   {"a.it", 64},    {"a.s3m", 128}, {"a.wav", 256},
      {"a.flac", 512}, {"a.opus", 1024}, {"quend.5", 1}, {"quend.0", 1}, {"quend.12", 1},
  };
  LogCapture log;
  for (const Case& c : cases) EXPECT_EQ(music_file_format(file(c.name)), c.format) << c.name;
  EXPECT_TRUE(log.error_lines().empty());
}

TEST_F(MusicFiles, UnknownAndMissingFiles) {
  LogCapture log;
  // A number with a leading zero is not an old song lump.
  std::string padded = file("quend.05");
  EXPECT_EQ(music_file_format(padded), 0);
  EXPECT_TRUE(log.contains("unknown format: " + padded + " - 05"));
  std::string text = file("notes.TXT");
  EXPECT_EQ(music_file_format(text), 0);
  EXPECT_TRUE(log.contains("unknown format: " + text + " - txt"));

  // Not regular files: no format and nothing logged.
  std::filesystem::create_directory(dir.at("folder.ogg"));
  EXPECT_EQ(music_file_format(dir.at("folder.ogg")), 0);
  EXPECT_EQ(music_file_format(dir.at("missing.ogg")), 0);
  EXPECT_EQ(log.error_lines().size(), 2u);
}

TEST_F(MusicFiles, SignatureChecks) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"good.bam", "CBMF\x10", true},
      {"bad.bam", "CBMX\x10", false},
      {"quend.7", "RIFF", false},  // an old lump is a BAM too
      {"good.mid", "MThd\0\0\0\x06", true},
      {"short.mid", "MT", false},
      {"good.xm", "Extended Module: tune", true},
      {"bad.xm", "Extended Module:_tune", false},
      {"any.ogg", "not checked", true},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_music_file(file(c.name, c.bytes)), c.valid) << c.name;
  // Unknown and missing files pass unopened.
  EXPECT_TRUE(valid_music_file(dir.at("missing.mid")));
  EXPECT_TRUE(valid_music_file(file("odd.zzz")));
}

TEST_F(MusicFiles, FindMusicFileTriesFormatsInOrderThenTheLump) {
  EXPECT_EQ(find_music_file(3), "");
  // Added in reverse order of preference: each newcomer wins.
  std::string lump = file("quend.3", "CBMF\x10");
  EXPECT_EQ(find_music_file(3), lump);
  EXPECT_EQ(music_file_format(lump), FORMAT_BAM);
  for (const char* ext : {".bam", ".mid", ".it", ".s3m", ".xm", ".mod", ".mp3", ".flac", ".ogg"}) {
    std::string path = file(std::string("song3") + ext);
    EXPECT_EQ(find_music_file(3), path) << ext;
  }
  // Other songs are not confused with song 3.
  EXPECT_EQ(find_music_file(30), "");
  EXPECT_EQ(find_music_file(0), "");
}

TEST_F(MusicFiles, SongNames) {
  LogCapture log;
  EXPECT_EQ(getsongname(-1), "-none-");
  EXPECT_EQ(getsongname(-1, true), "-none-");
  // No "songdata.bin": an empty name, and the record reader says so.
  EXPECT_EQ(getsongname(2), "");
  EXPECT_TRUE(log.contains("File not found loading record"));

  std::string long_name(40, 'z');
  fixtures::write_records(dir.at("songdata.bin"), 16,
                          {name_record("Title"), {}, {}, {}, name_record("Battle"),
                           name_record(long_name)});
  EXPECT_EQ(getsongname(0), "Title");
  EXPECT_EQ(getsongname(4, true), "4 Battle");
  EXPECT_EQ(getsongname(4, false), "Battle");
  EXPECT_EQ(getsongname(5), std::string(30, 'z'));
  // A song past the end of the file has no name.
  EXPECT_EQ(getsongname(9, true), "9 ");
}

}  // namespace
