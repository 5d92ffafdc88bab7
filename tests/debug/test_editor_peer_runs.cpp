// The player beside a test editor: the handshake, notices while the demo
// game plays in the editor's folder, and editors that misbehave.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <thread>

#include "fixtures/lumps.h"
#include "support/test_files.h"
#include "debug/support_editor_peer.h"

namespace fs = std::filesystem;

namespace {

TEST_F(EditorPeerRun, HandshakePlaysTheFolderInPlaceAndQuitAnswersInTheSameTick) {
  // Taken before the player starts, so the comparison at the end covers everything the run did,
  // the two reload notices included.
  const auto before = hashes();
  // A doubled backslash before n stays as two characters inside a step and becomes a line end on
  // the channel, while a real newline ends the step itself. One send can therefore carry several
  // messages: P and Q leave together here, and Q must still be answered.
  EditorRun r = run(handshake("test editor 1.0") + linked() +
                    "send M heroes.reld\\nM heroes.reld\\nCM 3\\n\n"
                    "expect CM 3\n"
                    "send CM\\n\nexpect CM\n"
                    "send P\\nQ\\n\nexpect Q \n");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer;
  // The whole transcript is compared, so an unexpected extra reply fails the test too. P and the M
  // notices get no answer of their own.
  EXPECT_EQ(r.peer, "recv=CM 3\nrecv=CM\nrecv=Q \neof=1\n");
  EXPECT_TRUE(has(r.log, "Received message from Vantor: V QUENDARO,4,x,test editor 1.0")) << r.log;
  // An editor of another version is warned about, once, and the play goes on.
  EXPECT_TRUE(has(r.log, "pop_warning: Warning: This version of Game is not exactly identical to the version of "
                         "Vantor that spawned it.")) << r.log;
  EXPECT_TRUE(has(r.log, "Vantor is version test editor 1.0")) << r.log;
  EXPECT_TRUE(has(r.log, "workingdir: " + work + "/")) << r.log;
  EXPECT_FALSE(has(r.log, "Did not understand")) << r.log;
  // Nothing was unlumped, copied or upgraded into the editor's folder.
  EXPECT_EQ(hashes(), before);
}

TEST_F(EditorPeerRun, TheEditorClosingTheChannelEndsThePlayWithZero) {
  EditorRun r = run(handshake() + linked() + "close\n");
  // No Q was sent: losing the channel after a finished handshake counts as a normal end, unlike
  // the broken handshakes below, which give 1.
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_TRUE(has(r.log, "Channel to Vantor closed")) << r.log;
  EXPECT_FALSE(has(r.log, "pop_warning")) << "an editor of the same version is not warned about";
}

TEST_F(EditorPeerRun, ScreenForwardingWritesItsFileAndStopDeletesIt) {
  const std::string shot = work + "/a.bmp";
  // The first await proves the picture existed before STOP, otherwise the later check that it is
  // gone would also pass if it had never been written. The second await waits for the bare SCREEN,
  // the last bad message, so the ones before it have been handled when Q goes out.
  EditorRun r = run(handshake() + linked() + "send SCREEN a.bmp\\n\n" +
                    "await " + shot + " BM\n" +
                    "send SCREEN STOP\\n\nsend SCREEN ../x.bmp\\nSCREEN a.txt\\n\n"
                    "send PAL -1\\nPAL 9999\\nPAL\\nSCREEN\\n\n"
                    "await " + dir.at("g_debug.txt") + " Did not understand message from Vantor: SCREEN\n"
                    "send Q\\n\nexpect Q \n");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer;
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_FALSE(fs::exists(dir.at("x.bmp")));
  EXPECT_TRUE(has(r.log, "Refused to forward the screen to ../x.bmp")) << r.log;
  EXPECT_TRUE(has(r.log, "Refused to forward the screen to a.txt")) << r.log;
  EXPECT_TRUE(has(r.log, "16-colour palette -1, which cannot exist")) << r.log;
  EXPECT_TRUE(has(r.log, "16-colour palette 9999, which the palette lump does not hold")) << r.log;
  // The line end is part of the text searched for, so only the PAL without a number matches, not
  // PAL -1 or PAL 9999.
  EXPECT_TRUE(has(r.log, "Did not understand message from Vantor: PAL\r\n")) << r.log;
  EXPECT_FALSE(has(r.log, "Illegally tried")) << r.log;
}

TEST_F(EditorPeerRun, AnEditorReadingTheForwardedScreenNeverFindsItCutShort) {
  // The player rewrites the picture every frame while the editor reads it
  // in a loop: every read must find a whole picture.
  const std::string shot = work + "/a.bmp";
  // The watch step sits between the first whole picture and STOP, so the file is expected to exist
  // for as long as it is being read.
  EditorRun r = run(handshake() + linked() + "send SCREEN a.bmp\\n\n" +
                    "await " + shot + " BM\n" +
                    "watch " + shot + " 2000\n" +
                    "send SCREEN STOP\\n\nsend Q\\n\nexpect Q \n");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_EQ(r.peer_exit, 0) << r.peer;
  EXPECT_EQ(r.peer, "recv=Q \neof=1\n");
  EXPECT_FALSE(fs::exists(shot));
  // Nothing the forwarder wrote aside is left in the editor's folder.
  for (const auto& entry : fs::directory_iterator(work))
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  EXPECT_FALSE(has(r.log, "Illegally tried")) << r.log;
  EXPECT_FALSE(has(r.log, "denied by filter")) << r.log;
}

TEST_F(EditorPeerRun, BadNoticesAreLoggedAndThePlayGoesOn) {
  std::string many;
  // Builds one send step holding 1100 messages, unknown0.xyz to unknown1099.xyz, so they arrive as
  // a flood and not one at a time.
  for (int i = 0; i < 1100; ++i) many += "M unknown" + std::to_string(i) + ".xyz\\n";
  EditorRun r = run(handshake() + linked() +
                    "send M ../../x.gen\\nM .hidden\\nM \\nXYZ\\n\n"
                    "send " + many + "\n"
                    "send Q\\n\nexpect Q \n");
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  EXPECT_TRUE(has(r.log, "! Did not understand message from Vantor: M ../../x.gen")) << r.log;
  EXPECT_TRUE(has(r.log, "! Did not understand message from Vantor: M .hidden")) << r.log;
  EXPECT_TRUE(has(r.log, "! Did not understand message from Vantor: XYZ")) << r.log;
}

// Editors whose messages end the play: the fatal message and exit code 1.
TEST_F(EditorPeerRun, BrokenHandshakesEndWithTheirMessages) {
  // Kept as separate pieces so that a case can swap them or replace one.
  const std::string g = "G " + work + "\\n";
  const std::string w = "W " + work + "\\n";
  struct Case {
    std::string steps;
    std::string message;
  };
  // In order: a wrong first field, version 5 where the other cases send 4, W sent before G, and a
  // W folder that does not exist.
  const Case cases[] = {
      {"send V X,4\\n" + g + w + "\n", "Could not communicate with Vantor"},
      {"send V QUENDARO,5,x,Vantor 9\\n" + g + w + "\n",
       "Game player is version QUENDARO Game wip "},
      {"send V QUENDARO,4,x\\n" + w + g + "\n", "Unexpected command from Vantor"},
      {"send V QUENDARO,4,x\\n" + g + "W " + work + "/nothing\\n\n",
       "Communication error with Vantor:\n" + work + "/nothing\ndoes not exist"},
  };
  for (const Case& c : cases) {
    EditorRun r = run(c.steps);
    EXPECT_EQ(r.player.exit_code, 1) << c.steps << "\n" << r.log;
    // Either place will do, because the fatal text may be in the log or in the player's error
    // output.
    EXPECT_TRUE(has(r.log, c.message) || has(read_file(dir.at("err.txt")), c.message))
        << c.steps << "\n" << r.log;
  }
  // Runs the version 5 case again for its second message, since the loop keeps no results. The
  // index ties this to the order of the table above.
  EditorRun mismatch = run(cases[1].steps);
  EXPECT_TRUE(has(mismatch.log, "Editor is version Vantor 9")) << mismatch.log;
}

TEST_F(EditorPeerRun, ALineTooLongOrWithAZeroByteClosesTheChannel) {
  // The first string is 2,097,162 characters with no line end, so the message never finishes. In
  // the second the backslash before 0 is doubled, because a real zero byte would end the literal
  // early and leave only "P" in the std::string.
  for (const std::string& bad : {std::string(2 * 1024 * 1024 + 10, 'x'), std::string("P\\0P\\n")}) {
    EditorRun r = run(handshake() + linked() + "send " + bad + "\n");
    // The log is cut to 2000 characters so that a failure does not print megabytes.
    EXPECT_EQ(r.player.exit_code, 0) << r.log.substr(0, 2000);
    EXPECT_TRUE(has(r.log, "Channel to Vantor closed")) << r.log.substr(0, 2000);
  }
}

TEST_F(EditorPeerRun, AnEditorThatSaysNothingEndsThePlayAfterItsWait) {
  // Nothing is sent. The await only keeps the editor's end open until the player has reported
  // being spawned.
  EditorRun r = run("await " + dir.at("g_debug.txt") + " Spawned from Vantor\n");
  EXPECT_EQ(r.player.exit_code, 1) << r.log;
  EXPECT_TRUE(has(r.log, "handshake_with_Vantor: no message on channel")) << r.log;
  EXPECT_TRUE(has(r.peer, "eof=1")) << r.peer;
}

}  // namespace

namespace {

// The editor's game is read and played in the editor's own folder: the run's
// temporary folder never gets a working folder "playing.tmp" for it.
TEST_F(EditorPeerRun, AGameTheEditorSuppliesGetsNoWorkingFolder) {
  // Both flags are shared between the test thread and the looking thread, hence atomic.
  std::atomic<bool> running{true}, seen{false};
  // Looks repeatedly during the run, because a working folder could be cleaned up before the
  // player exits and a single look afterwards would miss it.
  std::thread look([&] {
    while (running) {
      std::error_code ec;
      // Folders can vanish during the walk. With the error_code overloads that only ends this
      // pass, whereas an exception leaving the thread would terminate the whole test program.
      for (fs::recursive_directory_iterator it(dir.at("tmp"), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename() == "playing.tmp") seen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  EditorRun r = run(handshake() + linked() + "send Q\\n\nexpect Q \n");
  // Must come before the join, or the loop would never end. Keep any ASSERT after the join as
  // well: returning early with the thread still joinable terminates the program.
  running = false;
  look.join();
  EXPECT_EQ(r.player.exit_code, 0) << r.log;
  // Shows that the game really was played from the editor's folder, without which finding no
  // playing.tmp would prove little.
  EXPECT_TRUE(has(r.log, "workingdir: " + work + "/")) << r.log;
  EXPECT_FALSE(seen);
}

}  // namespace
