// A slice collection of a thousand slices, each declaring an extra-data
// vector of the largest length (5 000 000 entries, 20 MB in memory, a few
// bytes in the file), loaded by a game's script in a headless run of the
// player, which the tests build with AddressSanitizer: the run stays within
// bounded memory, the vectors that the file's allowance holds come back
// whole, and the rest are left out with one message on screen and a line
// each in the log.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "fixtures/slice_files.h"
#include "support/player_replay.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;

constexpr int kSlices = 1000;
constexpr int kNewGameScript = 10, kGenNewGameScript = 41;
constexpr uint8_t kEnter = 28;

// Loads user collection 0 and walks its children: how many carry the whole
// vector, how many were left without one, and the sum of the last entry of
// each whole vector.
fixtures::ScriptSource collection_reader() {
  const std::vector<std::string> names = {"whole", "left out", "last entries"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  fixtures::ScriptSource s;
  s.id = kNewGameScript;
  s.name = "reader";
  s.locals = 5;
  s.strings = names;
  const fixtures::ScriptNode child = l(1);
  s.root = do_({setvar(lref(0), cmd(461, {n(0)})), setvar(lref(1), cmd(362, {l(0)})),
                while_(child, do_({if_(eq(cmd(731, {child}), n(5000000)),
                                       {inc(lref(2), n(1)), inc(lref(4), cmd(739, {child, n(4999999)}))},
                                       {inc(lref(3), n(1))}),
                                   setvar(lref(1), cmd(363, {child}))})),
                cmd(466, {n(at[0]), l(2), n(at[1]), l(3), n(at[2]), l(4)})});
  return s;
}

TEST(LargeExtraRun, AThousandLargestVectorsLoadAsFarAsTheFilesAllowanceHolds) {
  fixtures::TempDir dir{"qnd_large_extra"};
  std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps_with({collection_reader()});
  fixtures::set_demo_gen_words(lumps, {{kGenNewGameScript, kNewGameScript}});
  ASSERT_TRUE(fixtures::write_rpgdir(dir.at("demo.rpgdir"), lumps));
  const std::string collection = dir.at("demo.rpgdir/slicetree_0_0.reld");
  ASSERT_TRUE(fixtures::write_slice_file(collection, fixtures::slices_with_largest_extra(kSlices)));
  const int64_t file_size = int64_t(std::filesystem::file_size(collection));
  ASSERT_LT(file_size, 64 * 1024) << "a few bytes a slice";
  // The file's allowance: 64 MiB and 16 bytes for each byte of it.
  const int whole = int(((int64_t(64) << 20) + 16 * file_size) / (5000000 * 4));

  test_support::KeyRecording keys;
  keys.press(20, kEnter);
  test_support::PlayerRunOptions o;
  o.game = "demo.rpgdir";
  o.options = "-autotest -runfast -print";
  o.keys = keys.bytes_every_tick(40);
  o.until_prefix = "whole = ";
  o.until_lines = 1;
  rusage before{};
  getrusage(RUSAGE_CHILDREN, &before);
  const test_support::PlayerRun run(dir, o);
  rusage after{};
  getrusage(RUSAGE_CHILDREN, &after);

  const std::vector<std::string> traced = test_support::traced_values(run.out);
  ASSERT_EQ(traced.size(), 1u) << run.out << run.log;
  EXPECT_EQ(traced[0], "whole = " + std::to_string(whole) + ", left out = " +
                           std::to_string(kSlices - whole) + ", last entries = " +
                           std::to_string(whole * (whole + 1) / 2));
  // (The run plays a copy of the folder: the message names the copy.)
  const std::string message = "Error loading slice: extra data length 5000000 left out, more than ";
  size_t lines = 0;
  for (size_t at = run.log.find(message); at != std::string::npos; at = run.log.find(message, at + 1)) ++lines;
  EXPECT_EQ(lines, size_t(kSlices - whole)) << run.log.substr(0, 4000);
  EXPECT_NE(run.log.find("Scripterr(errlvl=7 corrupt data):  cmd461: " + message), std::string::npos)
      << "the first one reported as the script's error";
  EXPECT_NE(run.log.find("slicetree_0_0.reld may allocate"), std::string::npos);
  EXPECT_EQ(run.err.find("AddressSanitizer"), std::string::npos) << run.err;
  // The largest resident size of a child so far: the player's, with its
  // whole vectors (60 MB) and the sanitizer's own (about 600 MB in all); a
  // thousand whole vectors would have asked for 20 GB.
  const long peak_kib = std::max(before.ru_maxrss, after.ru_maxrss);
  EXPECT_LT(peak_kib, 2L * 1024 * 1024) << "peak " << peak_kib << " KiB";
  std::printf("peak resident size of the run: %ld KiB\n", peak_kib);
}

}  // namespace
