// enginetool bam2mid from outside: what it writes is read back by a
// standard-MIDI-file reader of this test's own (format 0, every event kind
// a player meets), and its events are those that the songs made by our
// fixture writer call for: notes, instruments, labels, counted and endless
// loops, the return, the end of song, and the bound on songs that loop for
// ever.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/audio_files.h"
#include "support/test_files.h"

namespace fs = std::filesystem;
using fixtures::BamSong;

namespace {

struct Event {
  uint32_t tick = 0;            // absolute time
  std::vector<uint8_t> bytes;   // status and data, or FF type data for meta events
  bool operator==(const Event&) const = default;
};

struct Midi {
  std::string error;   // "" when the file is a well-formed format-0 file
  int format = -1, tracks = 0, division = 0;
  std::vector<Event> events;
};

Midi failed(const std::string& why) {
  Midi m;
  m.error = why;
  return m;
}

// A reader as a MIDI player would have it: chunks by length, running
// status, meta and system-exclusive events, and the end of track last.
Midi read_midi(const std::string& f) {
  Midi m;
  size_t p = 0;
  auto u8 = [&](size_t at) { return at < f.size() ? uint8_t(f[at]) : uint8_t(0); };
  auto be = [&](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | u8(at + size_t(i));
    return v;
  };
  if (f.size() < 14 || f.compare(0, 4, "MThd") != 0) return failed("no MThd");
  if (be(4, 4) != 6) return failed("header length");
  m.format = int(be(8, 2));
  m.tracks = int(be(10, 2));
  m.division = int(be(12, 2));
  p = 14;
  if (m.format != 0 || m.tracks != 1) return failed("not format 0 with one track");
  if (f.compare(p, 4, "MTrk") != 0) return failed("no MTrk");
  const size_t end = p + 8 + be(p + 4, 4);
  if (end != f.size()) return failed("track length does not reach the file's end");
  p += 8;
  uint32_t now = 0;
  uint8_t running = 0;
  bool ended = false;
  auto varlen = [&](uint32_t& v) {
    v = 0;
    for (int i = 0; i < 4; ++i) {
      if (p >= end) return false;
      const uint8_t b = u8(p++);
      v = v << 7 | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  while (p < end) {
    if (ended) return failed("events after the end of track");
    uint32_t delta = 0;
    if (!varlen(delta)) return failed("bad delta time");
    now += delta;
    Event e{now, {}};
    uint8_t status = u8(p);
    if (status & 0x80) {
      ++p;
    } else {
      if (!running) return failed("running status without a status");
      status = running;
    }
    e.bytes.push_back(status);
    if (status == 0xFF) {
      const uint8_t type = u8(p++);
      uint32_t len = 0;
      if (!varlen(len) || p + len > end) return failed("bad meta event");
      e.bytes.push_back(type);
      for (uint32_t i = 0; i < len; ++i) e.bytes.push_back(u8(p++));
      if (type == 0x2F) ended = true;
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t len = 0;
      if (!varlen(len) || p + len > end) return failed("bad sysex");
      p += len;
      continue;
    } else {
      running = status;
      const int kind = status >> 4;
      const int data = (kind == 0xC || kind == 0xD) ? 1 : 2;
      for (int i = 0; i < data; ++i) {
        if (p >= end || (u8(p) & 0x80)) return failed("bad channel event");
        e.bytes.push_back(u8(p++));
      }
    }
    m.events.push_back(e);
  }
  if (!ended) return failed("no end of track");
  return m;
}

Event on(uint32_t t, int ch, int note) { return {t, {uint8_t(0x90 + ch), uint8_t(note), 0x60}}; }
Event off(uint32_t t, int ch, int note) { return {t, {uint8_t(0x80 + ch), uint8_t(note), 0x40}}; }
Event program(uint32_t t, int ch, int prog) { return {t, {uint8_t(0xC0 + ch), uint8_t(prog)}}; }
Event loop_mark(uint32_t t) { return {t, {0xB0, 0x6F, 0x7F}}; }
Event tempo() { return {0, {0xFF, 0x51, 0x07, 0xA1, 0x20}}; }
Event end_of_track(uint32_t t) { return {t, {0xFF, 0x2F}}; }

class Bam2MidDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qnd_bamdoor_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_NE(std::getenv("ENGINETOOL"), nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the tool on the song; its output lines, and the MIDI file read back.
  std::string convert(const std::string& bam, Midi& midi, int& exit_code) {
    write_file(dir / "song.bam", bam);
    fs::remove(dir / "song.mid");
    CommandRun r = run_command("cd '" + dir.string() + "' && '" + std::getenv("ENGINETOOL") +
                               "' bam2mid song.bam song.mid 2>tool.err </dev/null");
    exit_code = r.exit_code;
    midi = read_midi(read_file(dir / "song.mid"));
    return r.out;
  }
  fs::path dir;
};

}  // namespace

TEST_F(Bam2MidDoor, SongsBecomeTheEventsTheyCallFor) {
  const std::array<uint8_t, 11> piano = {0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72,
                                         0x52, 0x73, 0x00, 0x00, 0x06};
  const std::array<uint8_t, 11> unknown = {0x24, 0x31, 0x54, 0x00, 0x55, 0x50,
                                           0xFD, 0x2D, 0x00, 0x00, 0x0F};
  const std::array<uint8_t, 11> mapped = {0x24, 0x31, 0x54, 0x00, 0x55, 0x50,
                                          0xFD, 0x2D, 0x00, 0x00, 0x0E};
  struct Case {
    const char* name;
    BamSong song;
    std::vector<Event> events;   // after the tempo, before the end of track
    uint32_t end;                // time of the end of track
    int commands;
  };
  std::vector<Case> cases;
  cases.push_back({"notes and a delay",
                   BamSong().note_on(3, 60).delay(24).note_off(3),
                   {on(0, 3, 60), off(24, 3, 60)},
                   24, 3});
  cases.push_back({"instruments",
                   BamSong().instrument(1, piano).instrument(2, mapped).instrument(0, unknown),
                   {program(0, 1, 0), program(0, 2, 123), program(0, 0, 0)},
                   0, 3});
  // A count of 2 plays the section three times; label 0 marks the loop
  // start once (a jump lands just after its label).
  cases.push_back({"counted loop",
                   BamSong().label(0).note_on(0, 50).delay(8).jump(0, 2).note_off(0),
                   {loop_mark(0), on(0, 0, 50), on(8, 0, 50), on(16, 0, 50), off(24, 0, 50)},
                   24, 1 + 3 * 3 + 1});
  // An endless loop plays its section twice, and the return sends reading
  // back to just after the jump once.
  cases.push_back({"endless loop and return",
                   BamSong().label(2).note_on(1, 40).delay(4).jump(2, 255).note_on(1, 41).loop_return(),
                   {on(0, 1, 40), on(4, 1, 40), on(8, 1, 41), on(8, 1, 41)},
                   8, 4 + 3 + 2 + 2});
  // The end of song stops everything after it.
  cases.push_back({"end of song",
                   BamSong().label(5).note_on(0, 70).delay(12).jump(5, 254).note_on(0, 71),
                   {on(0, 0, 70)},
                   12, 4});
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Midi m;
    int code = -1;
    const std::string out = convert(c.song.bytes(), m, code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.division, 37);
    std::vector<Event> want = {tempo()};
    want.insert(want.end(), c.events.begin(), c.events.end());
    want.push_back(end_of_track(c.end));
    EXPECT_EQ(m.events, want);
    EXPECT_EQ(out, "commands=" + std::to_string(c.commands) + "\nevents=" +
                       std::to_string(c.events.size()) + "\n");
  }
}

TEST_F(Bam2MidDoor, ASongThatLoopsForEverStopsAtTheBound) {
  // Two counted jumps to one label reset each other's count: no end.
  Midi m;
  int code = -1;
  const std::string out =
      convert(BamSong().label(1).note_on(0, 60).delay(4).note_off(0).jump(1, 1).jump(1, 1).bytes(), m,
              code);
  ASSERT_EQ(code, 0);
  ASSERT_EQ(m.error, "");
  EXPECT_EQ(out.find("commands=1048576\n"), 0u) << out;
  EXPECT_NE(out.find("\nbounded=1\n"), std::string::npos) << out;
  EXPECT_GT(m.events.size(), 100000u);
  // Every pass is the same note, a delay of 4 apart.
  EXPECT_EQ(m.events[1], on(0, 0, 60));
  EXPECT_EQ(m.events[2], off(4, 0, 60));
  EXPECT_EQ(m.events[3], on(4, 0, 60));
}

TEST_F(Bam2MidDoor, NotABamIsRefusedWithTheConvertersMessage) {
  Midi m;
  int code = -1;
  convert("RIFF....", m, code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(read_file(dir / "tool.err").find("File song.bam is not a BAM."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "song.mid"));
}
