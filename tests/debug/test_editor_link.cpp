// The editor link in process: the guard over the editor's folder, the
// notices, the recognisers of lump names, the merges and policies of the
// map reload, the preview menu's items and the general-data reload.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backends/audio.h"
#include "core/channel.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "core/tags.h"
#include "debug/editor_link.h"
#include "fixtures/lumps.h"
#include "fixtures/map_lumps.h"
#include "fixtures/npc_lumps.h"
#include "fixtures/game_data.h"
#include "game/commandline.h"
#include "game/game_state.h"
#include "gamedata/game_opening.h"
#include "gfx/screen_recording.h"
#include "gamedata/hero_defs.h"
#include "gamedata/maps/doors.h"
#include "gamedata/maps/map_state.h"
#include "gamedata/maps/npc_instances.h"
#include "gamedata/maps/tilemap.h"
#include "gamedata/needs_game.h"
#include "gamedata/record_sizes.h"
#include "menus/browse_listing.h"
#include "script/script_cache.h"
#include "script/script_data.h"
#include "script/script_names.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/records.h"
#include "support/debug_state_hooks.h"
#include "support/log_capture.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// Makes a temporary folder play the editor's working folder and points the global paths at it. The
// tests then send messages or change lumps as the editor would and look at the game's globals, so
// TearDown has to undo hook, channel, NPCs, tiles and paths.
class EditorLink : public ::testing::Test {
 protected:
  fixtures::TempDir dir{"qnd_editor_link"};
  std::string real;   // the folder's real path
  // Initialised when the fixture is built, which is before SetUp changes the four paths. TearDown
  // reads them back by index, so the order here and there must agree.
  std::vector<std::string> saved{workingdir, tmpdir, game_lump_prefix, archinym};

  void SetUp() override {
    // The guard compares real paths. If the temporary folder were reached through a symbolic link,
    // the expected paths would differ without this.
    real = fs::canonical(dir.path()).string();
    workingdir = real + "/";
    tmpdir = real + "/tmp/";
    fs::create_directories(tmpdir);
    game_lump_prefix = real + "/game";
    archinym = "game";
    // The link's state and the reload records are global, so both are reset before and after a
    // test.
    reset_editor_link();
    reset_lump_reload_states();
    editor_link.working_folder = real + "/";
    doors_current_map = 0;
    gen.assign(500, 0);
  }
  void TearDown() override {
    // The hook goes first, so that the rest of the clean-up and the following tests open files
    // without the guard.
    set_openfile_hook(nullptr, true, true);
    reset_editor_link();
    reset_lump_reload_states();
    for (NPCInst& inst : npc) clear_npc_inst(inst);
    maptiles.clear();
    passmap = TileMap{};
    mapsizetiles = XYPair{};
    cmdline.spawned_from_vantor = false;
    if (vantor_channel) channel_close(vantor_channel);
    // Files kept open by lazy closing are let go before the paths change and the folder is
    // deleted.
    really_close_lazy_files();
    workingdir = saved[0];
    tmpdir = saved[1];
    game_lump_prefix = saved[2];
    archinym = saved[3];
  }
  std::string write(const std::string& name, const std::string& bytes) {
    // A lump may still be open from an earlier read. Closing it first makes the next read see the
    // new bytes.
    really_close_lazy_files();
    EXPECT_TRUE(fixtures::write_file_bytes(real + "/" + name, bytes));
    return real + "/" + name;
  }
};

// ---- The guard -------------------------------------------------------------------------

TEST_F(EditorLink, TheGuardComparesRealPathsOnWholeComponents) {
  // This sibling's path begins with the same characters as the working folder. A plain text
  // comparison of the start would wrongly count it as inside.
  fs::create_directories(real + "2");
  fs::create_directories(dir.at("sub"));
  // The link sits inside the folder but leads out of it, so a path through it has to be judged by
  // where it ends.
  fs::create_symlink("/tmp", dir.at("sub/out"));
  EXPECT_TRUE(path_in_working_folder(real + "/game.gen"));
  EXPECT_TRUE(path_in_working_folder(real + "/sub/../game.gen"));
  // A backslash counts as a separator here, as lump paths may be written in that style.
  EXPECT_TRUE(path_in_working_folder(real + "\\game.gen"));
  EXPECT_FALSE(path_in_working_folder(real + "2/x"));
  EXPECT_FALSE(path_in_working_folder(real + "/../x"));
  EXPECT_FALSE(path_in_working_folder(real + "/sub/out/x"));
  // The sibling lies outside the fixture's temporary folder and so has to be removed by hand.
  fs::remove_all(real + "2");
}

TEST_F(EditorLink, TheGuardLetsGameFilesBeReadButNotWrittenOrDeleted) {
  LogCapture log;
  const std::string gen_file = write("game.gen", std::string(20, '\1'));
  // The second argument says that the file is to be written, with -1 for yes. Reading a game file
  // passes through the hook; writing it is denied and logged.
  EXPECT_EQ(game_file_open_filter(gen_file, 0, 0), FILTER_HOOK);
  EXPECT_EQ(game_file_open_filter(gen_file, -1, 0), FILTER_DENY);
  EXPECT_TRUE(log.contains("Illegally tried to open protected file " + gen_file + " for writing"));
  // The log, files ending in .tmp and paths outside the folder are the player's own business and
  // skip the hook.
  EXPECT_EQ(game_file_open_filter(real + "/g_debug.txt", -1, 0), FILTER_PLAIN);
  EXPECT_EQ(game_file_open_filter(real + "/x.tmp", -1, 0), FILTER_PLAIN);
  EXPECT_EQ(game_file_open_filter(real + "2/save.rsav", -1, 0), FILTER_PLAIN);
  // With -1 as the third argument a write to the same game file is let through, again by way of
  // the hook.
  EXPECT_EQ(game_file_open_filter(gen_file, -1, -1), FILTER_HOOK);

  // From here on the filter acts on real file calls, so the rest checks that opening, deleting and
  // renaming obey it.
  set_openfile_hook(game_file_open_filter, false, false);
  int fnum = 0;
  EXPECT_EQ(OPENFILE(gen_file, FOR_BINARY | ACCESS_READ, fnum), FILE_OK);
  file_close(fnum);
  EXPECT_NE(OPENFILE(gen_file, FOR_BINARY | ACCESS_WRITE, fnum), FILE_OK);
  EXPECT_FALSE(killfile(gen_file));
  // This fails just when the call reports success and the file is really gone; either one alone is
  // accepted.
  EXPECT_FALSE(safe_unlink(gen_file) && !fs::exists(gen_file));
  EXPECT_TRUE(fs::exists(gen_file));
  EXPECT_FALSE(renamefile(gen_file, real + "/other.gen"));
  // The bytes are compared as well, since a refused write could still have emptied the file on
  // opening it.
  EXPECT_EQ(read_file(gen_file), std::string(20, '\1'));
}

// Asking whether the protected folder can be written is no attempt to
// write: the answer is no, with no bug screen and nothing changed, as the
// folder browser asks it when a test play browses for a folder there. A
// folder outside stays writable, and a real write is still reported.
TEST_F(EditorLink, TheProtectedFolderIsNotWritableWithoutABugScreen) {
  const std::string archinym_file = write("archinym.lmp", "game\n");
  const std::string outside = real + "2";
  fs::create_directories(outside);
  ASSERT_TRUE(fixtures::write_file_bytes(outside + "/archinym.lmp", "other\n"));
  set_openfile_hook(game_file_open_filter, false, false);
  // Builds the folder browser's listing and looks for the entry that accepts the current folder.
  // That entry depends on the folder being writable, so the helper shows what a user would be
  // offered.
  auto folder_listing_selects = [](const std::string& folder) {
    BrowserState state;
    state.mode = browseFolders;
    state.nowdir = folder + "/";
    std::vector<BrowseMenuEntry> entries;
    build_listing(entries, state);
    return std::any_of(entries.begin(), entries.end(),
                       [](const BrowseMenuEntry& e) { return e.caption == "Select this folder"; });
  };
  {
    // The capture is limited to this block, so that the deliberate write further down is not
    // counted among its messages.
    LogCapture log;
    EXPECT_FALSE(diriswriteable(real));
    EXPECT_FALSE(folder_listing_selects(real)) << "no folder to choose in the editor's";
    EXPECT_FALSE(log.contains("Illegally tried")) << log.text();
    EXPECT_FALSE(log.contains("(BUG)")) << log.text();
    EXPECT_TRUE(diriswriteable(outside));
    EXPECT_TRUE(folder_listing_selects(outside));
  }
  EXPECT_EQ(read_file(archinym_file), "game\n");
  // The writability check works by creating a probe file; none with that prefix may be left in the
  // editor's folder.
  for (const auto& e : fs::directory_iterator(real))
    EXPECT_EQ(e.path().filename().string().rfind("__testwrite_", 0), std::string::npos) << e.path();
  LogCapture log;
  int fnum = 0;
  EXPECT_NE(OPENFILE(archinym_file, FOR_BINARY | ACCESS_READ_WRITE, fnum), FILE_OK);
  EXPECT_TRUE(log.contains("Illegally tried to open protected file " + archinym_file + " for writing"));
}

TEST_F(EditorLink, ScreenForwardingTakesOnlyImagesInsideTheFolder) {
  LogCapture log;
  // The five cases are a climb out of the folder, an absolute path, a file that is no image, a
  // climb hidden behind a subfolder, and an empty name. Each must leave the target unset.
  for (const char* bad : {"../x.bmp", "/tmp/x.bmp", "a.txt", "sub/../../x.png", ""}) {
    start_screen_forwarding(bad);
    EXPECT_TRUE(editor_link.forward_target.empty()) << bad;
  }
  EXPECT_EQ(log.count("Refused to forward the screen to "), 5);
  // The extension is matched without regard to case, but the name keeps its spelling, since file
  // names may be case-sensitive.
  start_screen_forwarding("shot.PNG");
  EXPECT_EQ(editor_link.forward_target, real + "/shot.PNG");
  // Accepting the target also opens the guard for this one file, which would be denied as a write
  // into the folder before.
  EXPECT_EQ(game_file_open_filter(real + "/shot.PNG", -1, 0), FILTER_PLAIN);
  // The name the picture is written under before it is renamed over the
  // target passes too; another hidden name does not.
  EXPECT_EQ(forwarding_temp_name(real + "/shot.PNG"), real + "/.shot.writing.PNG");
  EXPECT_EQ(game_file_open_filter(real + "/.shot.writing.PNG", -1, 0), FILTER_PLAIN);
  // The exception covers the exact temporary name derived from the target, not the general
  // pattern.
  EXPECT_EQ(game_file_open_filter(real + "/.other.writing.PNG", -1, 0), FILTER_DENY);
  // A file the forwarder never wrote is not its to delete.
  write("shot.PNG", "editor's own");
  // Stopping clears the target in any case but deletes the picture just if the forwarder had
  // written it.
  stop_video_recorder();
  EXPECT_TRUE(fs::exists(real + "/shot.PNG"));
  EXPECT_TRUE(editor_link.forward_target.empty());
}

// ---- Notices ----------------------------------------------------------------------------

TEST_F(EditorLink, ChangedLumpNamesAreBareListedOnceAndCapped) {
  LogCapture log;
  handle_editor_message("M heroes.reld");
  // The same lump is reported again before it was reloaded; a single entry is enough, because a
  // reload reads the newest contents anyway.
  handle_editor_message("M heroes.reld");
  EXPECT_EQ(editor_link.modified_lumps.names(), std::vector<std::string>{"heroes.reld"});
  // Covers paths, a hidden file, an empty name, a name of 65 characters, a zero byte inside and a
  // message without a name. The explicit length 5 keeps the part after the zero byte, which a
  // plain literal would lose.
  const std::vector<std::string> bad_names = {"M ../../x.gen", "M .hidden", "M a/b", "M ",
                                              "M " + std::string(65, 'a'),
                                              std::string("M a\0b", 5), "M"};
  for (const std::string& bad : bad_names)
    handle_editor_message(bad);
  EXPECT_EQ(editor_link.modified_lumps.size(), 1u);
  EXPECT_TRUE(log.contains("! Did not understand message from Vantor: M ../../x.gen"));
  // Far more names than the list takes. It must stop at its limit, and the complaint must appear
  // once and not for each name dropped.
  for (int i = 0; i < 10000; ++i) handle_editor_message("M n" + std::to_string(i));
  EXPECT_EQ(editor_link.modified_lumps.size(), kMaxWaitingLumps);
  EXPECT_EQ(log.count("Too many changed lumps from Vantor waiting"), 1);
}

TEST_F(EditorLink, CloseMusicIsEchoedAndOnlyStopsTheSongPlaying) {
  int fds[2];
  // A socket pair serves as the connection: the game side gets fds[0], and the test reads the
  // replies from fds[1].
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  vantor_channel = new IPCChannel;
  vantor_channel->read_handle = vantor_channel->write_handle = fds[0];
  // Song 5 is playing. A request to close song 3, one without a number and one with a bad number
  // must all leave it alone.
  current_song = 5;
  handle_editor_message("CM 3");
  handle_editor_message("CM");
  handle_editor_message("CM x");
  EXPECT_EQ(current_song, 5);
  char buf[64] = {};
  // Without MSG_DONTWAIT the test would hang if no reply had been sent. One byte of the buffer is
  // held back so that it stays zero-terminated.
  const ssize_t n = recv(fds[1], buf, sizeof buf - 1, MSG_DONTWAIT);
  // recv returns -1 if there is nothing to read; raising it to 0 gives an empty string and a
  // normal test failure. The editor waits for the echo, so even malformed requests are answered.
  EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(n, 0))), "CM 3\nCM\nCM x\n");
  handle_editor_message("Q");
  // Quitting closes the channel and clears the pointer, so fds[0] is no longer this test's to
  // close and just fds[1] remains.
  EXPECT_EQ(vantor_channel, nullptr);
  const ssize_t q = recv(fds[1], buf, sizeof buf - 1, MSG_DONTWAIT);
  EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(q, 0))), "Q \n");
  close(fds[1]);
  current_song = -1;
}

// ---- Recognisers -------------------------------------------------------------------------

TEST_F(EditorLink, MapLumpNamesAreTwoDigitsOrANumberedMapTheGameHas) {
  // Word 0 is the highest map number, so map 200 exists and 201 does not.
  gen[0] = 200;
  struct Case {
    std::string base, ext;
    bool is_map;
    int map;
    char letter;
  };
  // Maps up to 99 are named by the game's name plus a letter and two digits, as in game.t07. From
  // 100 on the number comes first and the extension is the letter alone, as in 150.t. Hence 99.t
  // is refused, although the game has a map 99. The very long number must be refused and not wrap
  // round to some valid map.
  const Case cases[] = {
      {"game", "t00", true, 0, 't'},   {"game", "l07", true, 7, 'l'},
      {"game", "n99", true, 99, 'n'},  {"game", "x00", false, 0, 0},
      {"game", "d00", false, 0, 0},    {"other", "t00", false, 0, 0},
      {"game", "t0a", false, 0, 0},    {"game", "t+1", false, 0, 0},
      {"150", "t", true, 150, 't'},    {"200", "z", true, 200, 'z'},
      {"201", "z", false, 0, 0},       {"99", "t", false, 0, 0},
      {"99999999999", "t", false, 0, 0}, {"-150", "t", false, 0, 0},
      {"150", "tt", false, 0, 0},
  };
  for (const Case& c : cases) {
    // The outputs are compared just for accepted names, so a refused name may leave them in any
    // state.
    int32_t map = -1;
    char letter = 0;
    EXPECT_EQ(parse_map_lump_name(c.base, c.ext, map, letter), c.is_map) << c.base << "." << c.ext;
    if (c.is_map) {
      EXPECT_EQ(map, c.map);
      EXPECT_EQ(letter, c.letter);
    }
  }
}

TEST_F(EditorLink, SpriteSongAndSoundLumpsAreRecognisedWithoutOverflow) {
  EXPECT_TRUE(try_reload_sprite_lump("game.pt4", "pt4"));
  EXPECT_TRUE(try_reload_sprite_lump("walkabouts.rgfx", "rgfx"));
  EXPECT_FALSE(try_reload_sprite_lump("game.ptx", "ptx"));
  // Type 13 is not a known sprite type, and the eleven-digit number in the next line must be
  // rejected without overflowing into a known one.
  EXPECT_FALSE(try_reload_sprite_lump("game.pt13", "pt13"));
  EXPECT_FALSE(try_reload_sprite_lump("game.pt99999999999", "pt99999999999"));
  EXPECT_FALSE(try_reload_sprite_lump("nothing.rgfx", "rgfx"));
  EXPECT_TRUE(try_reload_song_lump("song3", "ogg"));
  // Songs come in two forms: a file named song plus the number, and the older one with the number
  // as extension of the game's name.
  EXPECT_TRUE(try_reload_song_lump("game", "12"));
  EXPECT_FALSE(try_reload_song_lump("songx", "ogg"));
  EXPECT_FALSE(try_reload_song_lump("song99999999999", "ogg"));
  EXPECT_TRUE(try_reload_sfx_lump("sfx7"));
  EXPECT_FALSE(try_reload_sfx_lump("sfxbeep"));
  EXPECT_FALSE(try_reload_sfx_lump("sfx-1"));
}

TEST_F(EditorLink, TheSecondPassDropsEverythingAndLogsWhatItCouldNotReload) {
  LogCapture log;
  for (const char* name : {"game.pal", "sfxbeep.wav", "game.ptx", "menus.bin"})
    editor_link.modified_lumps.add(name);
  // Marks the channel as being read already, so the reload works on the list as it stands and does
  // not try to fetch more messages.
  editor_link.reading = true;  // no channel to read
  reload_modified_lumps();
  // The first pass handles the palette and takes it off the list; names it cannot place stay in
  // their order for the pass on the map.
  EXPECT_EQ(editor_link.modified_lumps.names(),
            (std::vector<std::string>{"sfxbeep.wav", "game.ptx", "menus.bin"}));
  // The second pass is the last chance. It empties the list whatever happens, as names left behind
  // would be tried again and again.
  reload_lumps_on_map();
  EXPECT_TRUE(editor_link.modified_lumps.empty());
  EXPECT_TRUE(log.contains("did not reload sfxbeep.wav"));
  EXPECT_TRUE(log.contains("did not reload game.ptx"));
  EXPECT_TRUE(log.contains("did not reload menus.bin"));
  EXPECT_FALSE(log.contains("did not reload game.pal"));
}

// ---- Merges ------------------------------------------------------------------------------

TileMap grid(int wide, int high, uint8_t fill) {
  TileMap t;
  t.wide = wide;
  t.high = high;
  // The tiles are stored in one run of wide times high bytes.
  t.data.assign(size_t(wide * high), fill);
  return t;
}

TEST_F(EditorLink, TileMergesKeepTheGamesChangesAndTakeTheEditors) {
  LogCapture log;
  // The merge compares three versions: the backup both sides started from, the live map with the
  // game's changes, and the editor's new file. A tile that differs between backup and new file is
  // taken from the editor; all others stay as they are live.
  TileMap backup = grid(16, 10, 1);
  SaveTilemap(backup, real + "/backup.t");
  TileMap live = backup;
  live.data[5] = 9;    // the game opened a door
  live.data[6] = 9;    // and changed a tile the editor repaints back
  TileMap fresh = backup;
  fresh.data[40] = 3;  // the editor painted grass elsewhere
  fresh.data[5] = 4;   // the editor's tile wins over the game's
  SaveTilemap(fresh, real + "/new.t");
  MergeTilemap(live, real + "/new.t", real + "/backup.t");
  EXPECT_EQ(live.data[40], 3);
  EXPECT_EQ(live.data[5], 4);
  // The editor's file holds 1 at index 6, the same as the backup, so no change by the editor is
  // seen and the game's 9 stays.
  EXPECT_EQ(live.data[6], 9);
  EXPECT_EQ(live.data[7], 1);

  // One column more shifts the position of nearly every tile in the data, so merging by index
  // would scramble the map. The live map must stay untouched.
  TileMap wider = grid(17, 10, 1);
  SaveTilemap(wider, real + "/wide.t");
  const TileMap before = live;
  MergeTilemap(live, real + "/wide.t", real + "/backup.t");
  EXPECT_EQ(live.data, before.data);
  EXPECT_TRUE(log.contains("MergeTilemap: nonmatching map sizes!"));

  std::vector<TileMap> layers{grid(16, 10, 1), grid(16, 10, 2)};
  layers[1].layernum = 1;
  SaveTilemaps(layers, real + "/backup.tt");
  std::vector<TileMap> three = layers;
  // A third layer makes the count differ from the live map. The whole merge is then refused,
  // including the valid change in layer 1, which stays 2.
  three.push_back(grid(16, 10, 5));
  three[1].data[0] = 7;
  SaveTilemaps(three, real + "/new.tt");
  std::vector<TileMap> live_layers = layers;
  MergeTilemaps(live_layers, real + "/new.tt", real + "/backup.tt");
  EXPECT_EQ(live_layers[1].data[0], 2);
  EXPECT_TRUE(log.contains("MergeTilemap: nonmatching map sizes/num layers!"));
  // With the extra layer gone the same change is accepted and becomes 7.
  three.pop_back();
  SaveTilemaps(three, real + "/new.tt");
  MergeTilemaps(live_layers, real + "/new.tt", real + "/backup.tt");
  EXPECT_EQ(live_layers[1].data[0], 7);
}

TEST_F(EditorLink, NpcMergeTakesTheEditorsMoveAndKeepsTheGamesReplacement) {
  using fixtures::NPCLocation;
  const std::string backup = write("backup.l", fixtures::npc_location_bytes(
      {NPCLocation{0, 2, 3, 1, 0, 0, 0}, NPCLocation{1, 5, 5, 2, 0, 0, 0}}));
  // The editor moved NPC 0 and deleted slot 1; the game had put another NPC
  // (definition 3) into slot 1.
  const std::string fresh = write("new.l", fixtures::npc_location_bytes({NPCLocation{0, 8, 3, 1, 0, 0, 0}}));
  loadnpcl(backup, npc);
  // Stored IDs are the definition plus one, so 4 is definition 3. Slot 1 now differs from the
  // backup, which marks it as changed by the game.
  npc[1].id = 4;
  merge_npc_instances(fresh, backup);
  // The lump stores positions in tiles, the instance in pixels, so tile 8 becomes 160.
  EXPECT_EQ(npc[0].x, 8 * 20);
  EXPECT_EQ(npc[0].id, 1);
  // The editor deleted this slot, but the game had already put something else there, so both its
  // ID and its place are kept.
  EXPECT_EQ(npc[1].id, 4);
  EXPECT_EQ(npc[1].x, 5 * 20);
}

// ---- Map policies ------------------------------------------------------------------------

class MapPolicies : public EditorLink {
 protected:
  // Declared in the fixture so that it also catches what is logged during SetUp and inside the
  // helper.
  LogCapture log;
  void SetUp() override {
    EditorLink::SetUp();
    // The record sizes must be in place before getbinsize is asked below. The cache is cleared
    // because an earlier test may have filled it from another folder.
    write("binsize.bin", fixtures::word_bytes(fixtures::current_binsize));
    clear_record_sizes_cache();
    write("game.t00", fixtures::tilemap_file_bytes(16, 10, std::string(160, '\1')));
    write("game.map", std::string(size_t(getbinsize(4)), '\0'));
    // The backup is the common ancestor for merges: the tiles as they were when the map was
    // loaded.
    copy_file_writable(real + "/game.t00", tmpdir + "mapbackup.t");
    maptiles.assign(1, TileMap{});
    LoadTilemaps(maptiles, real + "/game.t00");
    mapsizetiles = XYPair{16, 10};
    // A later save is compared with this hash to tell whether the lump really changed.
    lump_reloading.maptiles.hash = file_hash_of(real + "/game.t00");
    cmdline.spawned_from_vantor = true;
  }
  // Plays one save by the editor: tile 3 gets the given value, the rest stays 1, and the game is
  // told that the lump changed. The width can be altered to produce a map of another size.
  void editor_saves(uint8_t tile, int wide = 16) {
    std::string body(size_t(wide * 10), '\1');
    body[3] = char(tile);
    write("game.t00", fixtures::tilemap_file_bytes(wide, 10, body));
    // A failed ASSERT in a helper leaves the helper, not the test, so the checks after the call
    // would still run.
    ASSERT_TRUE(try_reload_map_lump("game", "t00"));
  }
};

TEST_F(MapPolicies, IfNoInGameChangesWaitsForAlwaysThenTheEditorsTilesWin) {
  // The policies are 0 for never, 1 for always, 2 for reloading if the game made no changes, and
  // -1 for merging.
  lump_reloading.maptiles.mode = 2;
  maptiles[0].data[7] = 9;   // a script changed a tile
  // The tile was written directly, so the flag that a script command would raise has to be set by
  // hand.
  lump_reloading.maptiles.dirty = true;
  editor_saves(5);
  EXPECT_EQ(maptiles[0].data[3], 1);
  // The editor's version is held back but remembered, so the menu can still offer it.
  EXPECT_TRUE(lump_reloading.maptiles.changed);
  std::vector<LivePreviewItem> items = build_live_preview_items();
  auto tiles = std::find_if(items.begin(), items.end(), [](auto& i) { return i.code == 101; });
  ASSERT_NE(tiles, items.end());
  EXPECT_EQ(tiles->help, "Modified by scripts, by Vantor");
  EXPECT_FALSE(tiles->disabled);

  lump_reloading.maptiles.mode = 1;
  editor_saves(5);   // the same bytes again: still changed, so it reloads
  EXPECT_EQ(maptiles[0].data[3], 5);
  // The plain reload throws the script's 9 away, and after it both flags are down because live map
  // and lump agree again.
  EXPECT_EQ(maptiles[0].data[7], 1);
  EXPECT_FALSE(lump_reloading.maptiles.changed);
  EXPECT_FALSE(lump_reloading.maptiles.dirty);
  EXPECT_TRUE(log.contains("RELOADMAP_TILEMAP_AND_TILESETS maptiles.dirty=-1 maptiles.changed=-1 maptiles.mode=1"));
}

TEST_F(MapPolicies, MergeKeepsTheScriptsTileAndAWiderMapIsRefused) {
  lump_reloading.maptiles.mode = -1;
  maptiles[0].data[7] = 9;
  lump_reloading.maptiles.dirty = true;
  editor_saves(5);
  EXPECT_EQ(maptiles[0].data[3], 5);
  EXPECT_EQ(maptiles[0].data[7], 9);
  // The flag stays up: the script's tile is still there, so the live map differs from the editor's
  // file.
  EXPECT_TRUE(lump_reloading.maptiles.dirty);

  // Twenty columns against sixteen: the reload is refused, tile 3 keeps the 5 from the previous
  // merge, and the change stays noted as not taken.
  editor_saves(6, 20);
  EXPECT_EQ(maptiles[0].wide, 16);
  EXPECT_EQ(maptiles[0].data[3], 5);
  EXPECT_TRUE(lump_reloading.maptiles.changed);
  EXPECT_TRUE(log.contains("Could not reload tilemaps because the map size has changed."));
}

TEST_F(MapPolicies, AnotherMapsStateGivesWayUnlessThePolicyIsNever) {
  // The game is on map 0, so map 7 exists just as a saved state file. Its zones would hide the
  // editor's new ones on the next visit.
  const std::string state = mapstatetempname(7, "map") + "_z.tmp";
  fixtures::write_file_bytes(state, "saved zones");
  lump_reloading.zonemap.mode = 0;
  EXPECT_TRUE(try_reload_map_lump("game", "z07"));
  EXPECT_TRUE(fs::exists(state));
  // With a policy other than never, the saved state is deleted and map 7 will be read afresh from
  // its lump.
  lump_reloading.zonemap.mode = 1;
  EXPECT_TRUE(try_reload_map_lump("game", "z07"));
  EXPECT_FALSE(fs::exists(state));
}

TEST_F(MapPolicies, ATilesetChangeFlagsTheTilesAndOtherMapsLoseTheirSavedData) {
  const size_t record = size_t(getbinsize(4));
  // Eight records cover maps 0 to 7, so map 7 is the last one.
  std::string maps(record * 8, '\0');
  write("game.map", maps);
  // The backup is taken before the changes below, as the reload finds changed words by comparing
  // the two files.
  copy_file_writable(real + "/game.map", tmpdir + "mapbackup.map");
  gmap.assign(record / 2, 0);
  maps[0] = 1;                   // map 0's first tileset word
  // Words are two bytes long, so byte 10 of the record is the low byte of its word 5.
  maps[7 * record + 10] = 3;     // an ordinary word of map 7
  write("game.map", maps);
  const std::string state7 = mapstatetempname(7, "map") + "_map.tmp";
  fixtures::write_file_bytes(state7, "saved");
  reload_MAP_lump();
  EXPECT_TRUE(log.contains("reload_MAP_lump: layers changed"));
  // A tileset word counts as tile data: the change goes to the tile policy, is not counted as
  // general map data, and gmap keeps its old value until the tiles are reloaded.
  EXPECT_TRUE(lump_reloading.maptiles.changed);
  EXPECT_FALSE(lump_reloading.gmap.changed);
  EXPECT_EQ(gmap[0], 0);
  EXPECT_FALSE(fs::exists(state7));
  // Without the backup there is nothing to compare with, which must be logged and survived.
  fs::remove(tmpdir + "mapbackup.map");
  reload_MAP_lump();
  EXPECT_TRUE(log.contains("reload_MAP_lump: couldn't compare!"));
}

// ---- The preview menu ----------------------------------------------------------------------

TEST_F(EditorLink, PreviewMenuItemsFollowTheRecordsAndWhoStartedThePlayer) {
  cmdline.spawned_from_vantor = false;
  std::vector<LivePreviewItem> items = build_live_preview_items();
  // Without the editor there are no policies to choose, so the list has just the exit, the map
  // reload and the forced reloads. Started by the editor it has twenty items, with the policy
  // lines in between.
  ASSERT_EQ(items.size(), 10u);
  EXPECT_EQ(items[0].caption, "Exit");
  EXPECT_EQ(items[1].caption, "Reload map");
  EXPECT_EQ(items[2].caption, "Force reload of general map data");
  EXPECT_EQ(items[9].caption, "Force reload of global npc defs.");
  EXPECT_EQ(items[9].help, "No changes");
  EXPECT_TRUE(items[9].disabled);

  cmdline.spawned_from_vantor = true;
  lump_reloading.npcl.dirty = true;
  lump_reloading.passmap.changed = true;
  items = build_live_preview_items();
  ASSERT_EQ(items.size(), 20u);
  // The policies shown here are the defaults set by the reset in SetUp: always for most data,
  // merging for NPC instances.
  EXPECT_EQ(items[2].caption, "Reload gen. map data: Always");
  EXPECT_EQ(items[7].caption, "Reload npc instances: Merge in-game changes");
  EXPECT_EQ(items[10].caption, "Reload scripts: Always");
  EXPECT_EQ(items[10].help, " (Read Help file!)");
  EXPECT_EQ(items[13].help, "Modified by Vantor");    // wallmap
  EXPECT_EQ(items[16].help, "Modified by");           // npc instances
  EXPECT_EQ(items[19].caption, "Force reload of scripts");
  EXPECT_EQ(items[19].help, "No changes (See F1 Help!)");

  EXPECT_EQ(reload_policy_caption(2), "If no in-game changes");
  // A policy number without a meaning gives an empty caption and not a read past the names.
  EXPECT_EQ(reload_policy_caption(7), "");
}

// ---- General data ----------------------------------------------------------------------------

TEST_F(EditorLink, GeneralDataKeepsProtectedWordsAndClampsTheRisky) {
  LogCapture log;
  std::vector<int32_t> fresh(500, 0);
  // Each word holds 1000 plus its index, so a word copied from the file can be told from a kept
  // one and from a neighbour: word 61 must become 1061.
  for (int i = 0; i < 500; ++i) fresh[size_t(i)] = 1000 + i;
  fresh[78] = gen[78];
  // A negative value and, in the next line, one below the allowed range: they must arrive as 0 and
  // 5.
  fresh[80] = -5;
  fresh[198] = 1;
  fresh[194] = fresh[195] = fresh[208] = fresh[209] = fresh[213] = fresh[235] = 0;
  std::vector<int16_t> words(fresh.begin(), fresh.end());
  write("game.gen", fixtures::bsave_bytes(words));
  // The file has 500 words and the live array 300. The copy must stop at 300 and must not grow the
  // array.
  gen.assign(300, 0);   // a shorter live array takes only its own words
  gen[44] = 77;
  reload_gen_lump();
  EXPECT_EQ(gen.size(), 300u);
  // Words 44, 58 and 60 belong to the running game, so the file's 1044, 1058 and 1060 are not
  // taken.
  EXPECT_EQ(gen[44], 77);
  EXPECT_EQ(gen[58], 0);
  EXPECT_EQ(gen[60], 0);
  EXPECT_EQ(gen[61], 1061);
  EXPECT_EQ(gen[80], 0);
  EXPECT_EQ(gen[198], 5);
  EXPECT_TRUE(log.contains(".gen word 198 = 1 out of range, using 5"));
  // A damaged or missing lump from the editor changes nothing and is no
  // reason to end the play.
  gen[61] = 5;
  // Seven zero bytes take the place of a proper header, so the data behind them must be ignored
  // although it is well formed.
  write("game.gen", std::string(7, '\0') + fixtures::word_bytes(words));
  reload_gen_lump();
  EXPECT_EQ(gen[61], 5);
  fs::remove(real + "/game.gen");
  // A handle still open on the deleted file could go on delivering its old contents.
  really_close_lazy_files();
  reload_gen_lump();
  EXPECT_EQ(log.count("reload lumps: .gen unreadable"), 2);
}

TEST_F(EditorLink, HeroesTakeTheEditorsHandsUnlessAScriptMovedThem) {
  LogCapture log;
  // Two heroes exist, IDs 0 and 1, so the party member with ID 7 has no definition.
  gen[35] = 1;
  HeroDef first(0), second(1);
  first.hand_a = {3, 4};
  first.hand_b = {5, 6};
  // The bits are held in words of sixteen, so a bit numbered from 16 to 31 sits in word 1 at its
  // number minus 16.
  first.bits[1] = 1 << (hero_bit_rename_on_status - 16);
  second.hand_a = {1, 1};
  saveherodata(first, 0);
  saveherodata(second, 1);
  gam.hero[0].id = 0;
  gam.hero[1].id = 1;
  // Marks the hand positions as set by a script. The editor's 1,1 must then not replace them.
  gam.hero[1].hand_pos_overridden = -1;
  gam.hero[1].hand_pos = {XYPair{99, 99}, XYPair{98, 98}};
  gam.hero[2].id = 7;
  reload_heroes_reld();
  EXPECT_EQ(gam.hero[0].hand_pos[0], (XYPair{3, 4}));
  EXPECT_EQ(gam.hero[0].hand_pos[1], (XYPair{5, 6}));
  EXPECT_EQ(gam.hero[0].rename_on_status, -1);
  EXPECT_EQ(gam.hero[1].hand_pos[0], (XYPair{99, 99}));
  // A missing definition is logged and skipped; the heroes before it are still updated.
  EXPECT_TRUE(log.contains("reload_heroes_reld: missing hero ID 7"));
  for (HeroState& h : gam.hero) h = HeroState{};
}

TEST_F(EditorLink, TheRiddenVehicleTakesItsNewDefinitionButMountingFinishesAsItStarted) {
  // Vehicle 0 as the editor saved it: speed code 3, riding tag 5, elevation 7.
  std::vector<int16_t> w(40, 0);
  // The record is a row of words: 8 is the speed, 14 the riding tag and 21 the elevation.
  w[8] = 3;
  w[14] = 5;
  w[21] = 7;
  write("game.veh", fixtures::word_bytes(w));
  struct Case {
    const char* what;
    int32_t VehicleState::*phase;   // null: riding, no step under way
    int32_t speed, elevation;
  };
  // Speed code 3 stands for 10 pixels, so 10 and 7 are the editor's values and 2 and 1 the old
  // ones. Plain riding takes both. Mounting and dismounting keep both, as the movement under way
  // was begun with them, and rising keeps just the old elevation.
  const Case cases[] = {
      {"riding", nullptr, 10, 7},
      {"mounting", &VehicleState::mounting, 2, 1},
      {"dismounting", &VehicleState::init_dismount, 2, 1},
      {"rising", &VehicleState::rising, 10, 1},
  };
  for (const Case& c : cases) {
    vstate = VehicleState{};
    vstate.active = -1;
    vstate.id = 0;
    vstate.dat.riding_tag = 4;
    vstate.dat.speed = 2;
    vstate.speed = 2;
    vstate.elevation = 1;
    // The pointer to a member lets the table name the phase; null leaves all phases at zero.
    if (c.phase) vstate.*c.phase = -1;
    set_tag(4, 1);
    set_tag(5, 0);
    reload_vehicle_in_use();
    EXPECT_FALSE(tag_is_on(4)) << c.what << ": the old riding tag goes off";
    EXPECT_TRUE(tag_is_on(5)) << c.what << ": the new one comes on";
    // The definition is replaced in every case, even where the live speed and elevation wait.
    EXPECT_EQ(vstate.dat.elevation, 7) << c.what;
    EXPECT_EQ(vstate.speed, c.speed) << c.what;
    EXPECT_EQ(vstate.elevation, c.elevation) << c.what;
  }
  set_tag(5, 0);
  vstate = VehicleState{};
  // A cleared state would have ID 0, which is a real vehicle, so -1 is set to mean none.
  vstate.id = -1;
}

// ---- Scripts ----------------------------------------------------------------------------------

TEST_F(EditorLink, ScriptsInUseAreMarkedAndIdleOnesDropped) {
  LogCapture log;
  auto* busy = new ScriptData;
  busy->id = 5;
  // A count above zero means that something still runs this script, so its data must not be freed.
  busy->refcount = 1;
  // This hash differs from that of the file written below, which makes the loaded script look
  // outdated.
  busy->file_hash = 1;
  auto* idle = new ScriptData;
  idle->id = 6;
  // Puts both scripts into the cache by hand. A bucket is a linked list in which each entry also
  // points back at the pointer that leads to it, so an entry can be unlinked without a search.
  for (ScriptData* s : {busy, idle}) {
    // A reference to the bucket's own pointer, so assigning head below changes the table itself.
    ScriptData*& head = script_cache[uint32_t(s->id) % script_cache_buckets];
    s->next = head;
    // The former first entry is now reached through the new one, so its back pointer has to follow
    // before head is overwritten.
    if (head) head->backptr = &s->next;
    s->backptr = &head;
    head = s;
    ++numloadedscr;
  }
  write("5.qlx", "new code");
  // Extracted sources go; names that leave the script folder are ignored.
  fs::create_directories(script_temp_dir());
  fixtures::write_file_bytes(script_temp_dir() + "a.hss", "source");
  fixtures::write_file_bytes(real + "/keep.hss", "the editor's");
  // The first name lies in the script folder. The other two point out of it, one by climbing and
  // one by an absolute path, and must not lead to a deletion.
  script_source_files = {{"a.hss", "", -1, -1}, {"../../keep.hss", "", -1, -1},
                         {real + "/keep.hss", "", -1, -1}};
  reload_scripts(false);
  EXPECT_FALSE(fs::exists(script_temp_dir() + "a.hss"));
  EXPECT_TRUE(fs::exists(real + "/keep.hss"));
  // The outdated script stays loaded for those who run it, but its negated ID keeps it from being
  // found by a new call for script 5.
  EXPECT_EQ(busy->id, -5);
  // Script 6 had no users, so it is dropped at once and its bucket is empty again.
  EXPECT_EQ(script_cache[6], nullptr);
  EXPECT_TRUE(log.contains("because it's in use: refcount=1"));
  // Back to the loaded version: the mark goes.
  busy->file_hash = file_hash_of(real + "/5.qlx");
  reload_scripts(false);
  EXPECT_EQ(busy->id, 5);
  // The test held the one reference, so it gives it up before deleting the data, which also takes
  // the script out of its bucket.
  busy->refcount = 0;
  delete_scriptdata(busy);
}

}  // namespace
