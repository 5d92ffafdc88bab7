// BAM songs converted to MIDI files: the file's layout, events and delta
// times, loops unrolled by labels and jumps, instruments mapped to programs,
// and songs that are corrupt or loop for ever.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/music_files.h"
#include "fixtures/audio_files.h"
#include "fixtures/lumps.h"
#include "support/log_capture.h"

namespace {

using fixtures::BamSong;

struct MidiEvent {
  uint32_t delta;
  std::vector<uint8_t> bytes;
  bool operator==(const MidiEvent&) const = default;
};

struct MidiFile {
  bool ok = false;
  uint32_t track_length = 0;
  std::vector<MidiEvent> events;  // after the tempo event
};

uint32_t be32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
         uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

// Reads back the converter's output: checks the fixed header and tempo
// event, then splits the track into events.
MidiFile parse_midi(const std::string& s) {
  MidiFile m;
  const std::string head("MThd\0\0\0\x06\0\0\0\x01\0\x25MTrk", 18);
  const std::string tempo("\0\xFF\x51\x03\x07\xA1\x20", 7);
  if (s.size() < 29 || s.compare(0, 18, head) != 0 || s.compare(22, 7, tempo) != 0) return m;
  m.track_length = be32(s, 18);
  if (m.track_length != s.size() - 22) return m;
  size_t p = 29;
  while (p < s.size()) {
    MidiEvent e{0, {}};
    uint8_t b;
    do {
      b = uint8_t(s[p++]);
      e.delta = e.delta << 7 | (b & 0x7F);
    } while (b & 0x80 && p < s.size());
    uint8_t status = uint8_t(s[p]);
    size_t len = status == 0xFF ? 3 : (status >> 4) == 0xC ? 2 : 3;
    for (size_t i = 0; i < len && p < s.size(); ++i) e.bytes.push_back(uint8_t(s[p++]));
    m.events.push_back(e);
  }
  m.ok = true;
  return m;
}

class Bam2Mid : public ::testing::Test {
 protected:
  // Converts the song and reads the MIDI file back.
  MidiFile convert(const std::string& bam_bytes) {
    fixtures::write_file_bytes(in(), bam_bytes);
    bam2mid(in(), out());
    return parse_midi(fixtures::read_file_bytes(out()));
  }
  // The note numbers of the note-on events, in order.
  static std::vector<int> notes_on(const MidiFile& m) {
    std::vector<int> notes;
    for (const MidiEvent& e : m.events)
      if ((e.bytes[0] >> 4) == 0x9) notes.push_back(e.bytes[1]);
    return notes;
  }
  std::string in() const { return dir.at("song.bam"); }
  std::string out() const { return dir.at("song.mid"); }
  fixtures::TempDir dir{"qnd_bam2mid"};
};

const MidiEvent kEndOfTrack{0, {0xFF, 0x2F, 0x00}};

TEST_F(Bam2Mid, OneByteSongHasOnlyTempoAndEndOfTrack) {
  MidiFile m = convert("CBMF\x90");
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.track_length, 11u);
  EXPECT_EQ(m.events, std::vector<MidiEvent>{kEndOfTrack});
}

TEST_F(Bam2Mid, NotesCarryTheirDelayAndTheLastByteIsNeverExecuted) {
  // The final note off is the file's last byte: never executed.
  BamSong song;
  song.note_on(3, 60).delay(24).note_off(3).delay(8).note_off(3);
  MidiFile m = convert(song.unpadded_bytes());
  ASSERT_TRUE(m.ok);
  std::vector<MidiEvent> want = {
      {0, {0x93, 60, 0x60}}, {24, {0x83, 60, 0x40}}, {8, {0xFF, 0x2F, 0x00}}};
  EXPECT_EQ(m.events, want);
}

TEST_F(Bam2Mid, NoteOffBeforeAnyNoteAndLongDelays) {
  // Three delays of 512 gather into one delta of 1536 (two bytes).
  BamSong song;
  song.note_off(5).delay(512).delay(512).delay(512).note_on(5, 70).raw(0x00).raw(0x45);
  MidiFile m = convert(song.bytes());
  ASSERT_TRUE(m.ok);
  std::vector<MidiEvent> want = {{0, {0x85, 0, 0x40}}, {1536, {0x95, 70, 0x60}}, kEndOfTrack};
  EXPECT_EQ(m.events, want);
  EXPECT_EQ(m.track_length, 7u + 4 + 5 + 4);
}

TEST_F(Bam2Mid, LabelZeroWritesTheLoopMarker) {
  BamSong song;
  song.delay(12).label(0).note_on(0, 1);
  MidiFile m = convert(song.bytes());
  ASSERT_TRUE(m.ok);
  std::vector<MidiEvent> want = {{12, {0xB0, 0x6F, 0x7F}}, {0, {0x90, 1, 0x60}}, kEndOfTrack};
  EXPECT_EQ(m.events, want);
}

TEST_F(Bam2Mid, JumpsUnrollLoops) {
  struct Case {
    const char* name;
    BamSong song;
    std::vector<int> notes;
  };
  std::vector<Case> cases;
  {
    BamSong s;  // a count of 2 plays the section three times
    s.label(1).note_on(0, 60).jump(1, 2).note_on(0, 61);
    cases.push_back({"count 2", s, {60, 60, 60, 61}});
  }
  {
    BamSong s;  // the inner counter starts afresh on the outer loop's second pass
    s.label(0).label(1).note_on(0, 60).jump(1, 1).note_on(0, 61).jump(0, 1).note_on(0, 62);
    cases.push_back({"fresh count", s, {60, 60, 61, 60, 60, 61, 62}});
  }
  {
    BamSong s;  // an endless loop plays twice; the return goes back after it once
    s.label(1).note_on(0, 60).jump(1, 255).note_on(0, 61).loop_return().note_on(0, 62);
    cases.push_back({"endless and return", s, {60, 60, 61, 61, 62}});
  }
  {
    BamSong s;  // a jump to an unset label is skipped with its count; 254 ends
    s.jump(5, 2).note_on(0, 60).jump(0, 254).note_on(0, 61);
    cases.push_back({"unset label, end", s, {60}});
  }
  {
    BamSong s;  // a return with nothing remembered does nothing
    s.loop_return().note_on(0, 60).jump(0, 0).note_on(0, 61);
    cases.push_back({"count 0, lone return", s, {60, 61}});
  }
  for (const Case& c : cases) {
    MidiFile m = convert(c.song.bytes());
    ASSERT_TRUE(m.ok) << c.name;
    EXPECT_EQ(notes_on(m), c.notes) << c.name;
    EXPECT_EQ(m.events.back(), kEndOfTrack) << c.name;
  }
}

TEST_F(Bam2Mid, InstrumentsMapToPrograms) {
  using Def = std::array<uint8_t, 11>;
  struct Case {
    Def def;
    int program;
  };
  const Case cases[] = {
      {{0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06}, 0},
      {{0x01, 0x01, 0x4B, 0x83, 0xF2, 0x92, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},
      {{0x06, 0x84, 0x00, 0x00, 0xA0, 0xC6, 0xF0, 0x75, 0x00, 0x00, 0x0E}, 127},
      // The second table: its entry 1 repeats entry 0, whose program 1 wins.
      {{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},
      {{0x01, 0x01, 0x4B, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},
      {{0x24, 0x31, 0x54, 0x00, 0x55, 0x50, 0xFD, 0x2D, 0x00, 0x00, 0x0E}, 123},
      // In neither table.
      {{0x24, 0x31, 0x54, 0x00, 0x55, 0x50, 0xFD, 0x2D, 0x00, 0x00, 0x0F}, 0},
  };
  for (const Case& c : cases) {
    BamSong song;
    song.instrument(2, c.def);
    MidiFile m = convert(song.bytes());
    ASSERT_TRUE(m.ok);
    ASSERT_EQ(m.events.size(), 2u);
    EXPECT_EQ(m.events[0], (MidiEvent{0, {0xC2, uint8_t(c.program)}})) << "program " << c.program;
  }
}

TEST_F(Bam2Mid, NotABamWritesNothing) {
  for (const std::string& bytes : {std::string("RIFFxxxx"), std::string("CB")}) {
    LogCapture log;
    fixtures::write_file_bytes(in(), bytes);
    bam2mid(in(), out());
    EXPECT_TRUE(log.contains("File " + in() + " is not a BAM.")) << bytes;
    EXPECT_EQ(fixtures::read_file_bytes(in()), bytes);
    EXPECT_FALSE(std::filesystem::exists(out()));
  }
}

TEST_F(Bam2Mid, EmptyOutputPathAppendsMid) {
  fixtures::write_file_bytes(in(), "CBMF\x10\x40\x00");
  bam2mid(in(), "");
  MidiFile m = parse_midi(fixtures::read_file_bytes(in() + ".mid"));
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(notes_on(m), std::vector<int>{0x40});
}

TEST_F(Bam2Mid, OperandsCutOffByTheFileEndReadAsZero) {
  // An instrument change with 2 of its 11 operand bytes.
  MidiFile m = convert(std::string("CBMF\x31\x21\x31", 7));
  ASSERT_TRUE(m.ok);
  std::vector<MidiEvent> want = {{0, {0xC1, 0}}, kEndOfTrack};
  EXPECT_EQ(m.events, want);
}

TEST_F(Bam2Mid, SongsThatLoopForEverAreCutShort) {
  // Two jumps to label 0 share its counter: each resets it for the other,
  // so the loop never ends on its own.
  BamSong song;
  song.note_on(0, 60).delay(4).note_off(0).jump(0, 1).jump(0, 1);
  LogCapture log;
  MidiFile m = convert(song.bytes());
  ASSERT_TRUE(m.ok);
  EXPECT_TRUE(log.contains("bam2mid: " + in() + " loops for ever; the MIDI file is cut short"));
  EXPECT_GT(m.events.size(), 1000u);
  EXPECT_EQ(m.events.back().bytes, kEndOfTrack.bytes);
}

TEST_F(Bam2Mid, DelaysStopWhereFourBytesOfDeltaTimeEnd) {
  // 2^28 ticks and more gather before the note: the delta is capped.
  BamSong song;
  for (int i = 0; i < (1 << 19) + 10; ++i) song.delay(512);
  song.note_on(1, 50);
  MidiFile m = convert(song.bytes());
  ASSERT_TRUE(m.ok);
  std::vector<MidiEvent> want = {{(1u << 28) - 1, {0x91, 50, 0x60}}, kEndOfTrack};
  EXPECT_EQ(m.events, want);
  EXPECT_EQ(m.track_length, 7u + 4 + 3 + 4);
}

}  // namespace
