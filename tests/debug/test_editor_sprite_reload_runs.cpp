// A live reload of a changed sprite-set document beside a test editor: the
// party leader holds walkabout set 0, a script has parked two large sets in
// the list of unused sprites until it is nearly full, and the editor then
// saves the document with set 0 grown to more frames. Entering the reloaded
// set evicts a parked one that the refresh has still to visit; the player
// (built with AddressSanitizer in the tests) must go on playing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/support_editor_peer.h"
#include "fixtures/demo_game.h"
#include "fixtures/input_recordings.h"
#include "fixtures/lumps.h"
#include "fixtures/script_assembler.h"
#include "fixtures/spritesets.h"
#include "storage/reload.h"
#include "support/test_files.h"

namespace {

using namespace fixtures::qs;

// The new game's script: loads walkabout sets 4 and 5 (which nothing on the
// map wears) into sprite slices and frees both, so that their sets wait in
// the unused list, and says so; then every tick it loads set 0 and reads
// its frame count, until the reloaded set shows and is traced.
fixtures::ScriptSet parking_script() {
  const std::vector<std::string> names = {"parked", "frames"};
  const std::vector<int32_t> at = fixtures::script_string_offsets(names);
  fixtures::ScriptSource script;
  script.id = 1;
  script.name = "parker";
  script.locals = 3;
  script.strings = names;
  const Nodes look_at_set0 = {wait(1), setvar(lref(0), cmd(329, {n(0)})),
                              setvar(lref(2), cmd(347, {l(0)})), cmd(323, {l(0)})};
  script.root = do_({setvar(lref(0), cmd(329, {n(4)})), setvar(lref(1), cmd(329, {n(5)})),
                     cmd(323, {l(0)}), cmd(323, {l(1)}), cmd(466, {n(at[0]), n(1)}),
                     setvar(lref(2), n(8)), while_(eq(l(2), n(8)), do_(look_at_set0)),
                     cmd(466, {n(at[1]), l(2)}), while_(n(1), do_({wait(1)}))});
  fixtures::ScriptSet set;
  set.scripts.push_back(script);
  return set;
}

bool write_walkabouts(const std::string& path, const std::vector<fixtures::RgfxRecord>& records) {
  Reload::Doc* doc = fixtures::new_rgfx_document();
  for (const fixtures::RgfxRecord& r : records) fixtures::add_rgfx_record(doc, r);
  const bool ok = Reload::SerializeBin(path, doc);
  Reload::FreeDocument(doc);
  return ok;
}

class EditorSpriteReloadRun : public EditorPeerRun {
 protected:
  void SetUp() override {
    EditorPeerRun::SetUp();
    for (const fixtures::Lump& lump : fixtures::script_game_lumps(parking_script(), "demo"))
      fixtures::write_file_bytes(work + "/" + lump.name, lump.data);
    // Six walkabout sets: the demo's four, and the two to park.
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
    fixtures::set_demo_gen_words(lumps, {{30, 5}});
    for (const fixtures::Lump& lump : lumps)
      if (lump.name == "demo.gen") fixtures::write_file_bytes(work + "/" + lump.name, lump.data);
    // Costs in the unused list's units (pixels of all frames / 4096 + 1):
    // sets 4 and 5 take 4001 each of the 8192 the list holds.
    ASSERT_TRUE(write_walkabouts(work + "/walkabouts.rgfx",
                                 {fixtures::pattern_record(0, 20, 20, 8, 8, 1),
                                  fixtures::pattern_record(4, 1000, 1024, 8, 16, 2),
                                  fixtures::pattern_record(5, 1000, 1024, 8, 16, 3)}));
    // Set 0 with nine frames of 300 x 300 (198 units): no longer fits.
    ASSERT_TRUE(write_walkabouts(dir.at("edited.rgfx"),
                                 {fixtures::pattern_record(0, 300, 300, 8, 9, 4)}));
    constexpr uint8_t kEnter = 28;
    fixtures::write_file_bytes(dir.at("R.qndkeys"),
                               fixtures::input_recording_bytes({{20, 17, {{kEnter, 7}}, ""},
                                                                {21, 17, {{kEnter, 1}}, ""},
                                                                {22, 17, {{kEnter, 0}}, ""}}));
  }
  std::string log_await(const std::string& text) const {
    return "await " + dir.at("g_debug.txt") + " " + text + "\n";
  }
};

TEST_F(EditorSpriteReloadRun, AReloadedSetWithMoreFramesEvictsParkedSetsSafely) {
  EditorRun r = run(handshake() + linked() + log_await("TRACE: parked = 1") +
                        "replace " + dir.at("edited.rgfx") + " " + work + "/walkabouts.rgfx\n" +
                        "send M walkabouts.rgfx\\n\n" + log_await("TRACE: frames = 9") +
                        "send Q\\n\nexpect Q \n",
                    "-replayinput R.qndkeys");
  EXPECT_EQ(r.player.exit_code, 0) << r.log << read_file(dir.at("err.txt"));
  EXPECT_EQ(r.peer_exit, 0) << r.peer << r.log;
  EXPECT_TRUE(has(r.log, "TRACE: frames = 9")) << r.log;
  EXPECT_FALSE(has(read_file(dir.at("err.txt")), "AddressSanitizer")) << read_file(dir.at("err.txt"));
}

}  // namespace
