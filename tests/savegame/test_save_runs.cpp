// The player run from outside on the demo game that saves and loads: the
// first run saves into slot 1 and ends, the second loads it, and the load
// script sees the same game. The slot file then goes through enginetool's
// save-roundtrip and save-dump.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixtures/lumps.h"
#include "fixtures/save_demo_game.h"
#include "storage/reload.h"
#include "support/test_files.h"
#include "support_replays.h"

namespace fs = std::filesystem;

namespace {

std::string player() { return std::getenv("QUENDARO_GAME"); }

using test_support::traced_values;

// The schema's own facts of a slot file, read here without the player's
// readers: a few values of each node that the new-game script set.
std::map<std::string, std::string> schema_facts(const std::string& file) {
  std::map<std::string, std::string> facts;
  Reload::Doc* doc = Reload::loaddocument(file, Reload::optLoadWhole);
  Reload::Node* root = Reload::DocumentRoot(doc);
  facts["ver"] = std::to_string(Reload::GetChildInteger(root, "ver"));
  facts["state/gold"] = std::to_string(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/state/gold")));
  Reload::Node* globals = Reload::Ext::NodeByPath(root, "/script/globals");
  for (Reload::Node* g = Reload::FirstChild(globals); g; g = Reload::NextSibling(g))
    facts["global " + std::to_string(Reload::GetInteger(g))] =
        std::to_string(Reload::GetChildInteger(g, "int"));
  Reload::Node* data = Reload::Ext::NodeByPath(root, "/tags/data");
  const int size = Reload::GetZStringSize(data);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(Reload::GetZString(data));
  for (int bit = 0; bit < size * 8; ++bit)
    if (bytes[bit / 8] >> (bit % 8) & 1) facts["tag " + std::to_string(bit)] = "1";
  facts["party/slot[0]/lev"] =
      std::to_string(Reload::GetInteger(Reload::Ext::NodeByPath(root, "/party/slot[0]/lev")));
  facts["inventory/slots/slot[0]/num"] = std::to_string(
      Reload::GetInteger(Reload::Ext::NodeByPath(root, "/inventory/slots/slot[0]/num")));
  Reload::FreeDocument(doc);
  return facts;
}

TEST(SaveRuns, FirstRunSavesTheSecondLoadsAndTheLoadScriptSeesTheSameGame) {
  fixtures::TempDir dir("qnd_save_runs");
  ASSERT_TRUE(fixtures::write_save_demo_game(dir.path()));
  const std::string game = dir.at("savedemo.rpg");
  const test_support::PlayerRun first(dir, replay_options(game, ""));
  const std::string err1 = first.err + first.log;
  const std::string slot = dir.at(std::string(fixtures::save_demo_name) + ".saves/0.rsav");
  ASSERT_TRUE(fs::exists(slot)) << first.out << err1;
  const std::vector<std::string> saved = traced_values(first.out);
  ASSERT_EQ(saved.size(), 1u) << first.out << err1;
  EXPECT_EQ(saved[0],
            "map = 0, x = 6, y = 5, gold = 125, g7 = 77, g50000 = -5, str0 = 2, tag5 = 1, "
            "tag999 = 1, once3 = 1, level = 5, weapon = " +
                saved[0].substr(saved[0].find("weapon = ") + 9, saved[0].find(", potions") -
                                                                   saved[0].find("weapon = ") - 9) +
                ", potions = 3")
      << err1;

  const test_support::PlayerRun second(dir, replay_options(game, ""));
  const std::string err2 = second.err + second.log;
  const std::vector<std::string> loaded = traced_values(second.out);
  ASSERT_EQ(loaded.size(), 2u) << second.out << err2;
  EXPECT_EQ(loaded[0], saved[0]);
  EXPECT_EQ(loaded[1], "slot = 0, a = 7, b = 9, last = 1");
  EXPECT_EQ(err2.find("Save slot 0: "), std::string::npos) << "a clean load reports nothing\n" << err2;

  // The player's readers and writer give back the same bytes.
  const CommandRun trip =
      run_enginetool(dir.path(), "save-roundtrip '" + game + "' '" + slot + "' '" + dir.at("again.rsav") + "'");
  ASSERT_EQ(trip.exit_code, 0) << trip.out;
  EXPECT_EQ(read_file(dir.at("again.rsav")), read_file(slot));

  // save-dump says what the schema says.
  const CommandRun dump = run_enginetool(dir.path(), "save-dump '" + slot + "'");
  ASSERT_EQ(dump.exit_code, 0);
  std::map<std::string, std::string> dumped;
  std::istringstream in(dump.out);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) dumped[line.substr(0, eq)] = line.substr(eq + 1);
  }
  for (const auto& [key, value] : schema_facts(slot)) EXPECT_EQ(dumped[key], value) << key;
  EXPECT_EQ(dumped["global 7"], "77");
  EXPECT_EQ(dumped["global 50000"], "-5");
  EXPECT_EQ(dumped["tag 5"], "1");
  EXPECT_EQ(dumped["onetime 3"], "1");
  EXPECT_EQ(dumped["script fibres"], "0");
  EXPECT_EQ(dumped.count("unexpected"), 0u);
}

TEST(SaveRuns, SaveDumpNamesForeignChildrenAndRefusesWhatIsNoSave) {
  fixtures::TempDir dir("qnd_save_dump");
  Reload::Doc* doc = Reload::CreateDocument();
  Reload::Node* root = Reload::createnode(doc, "rsav");
  Reload::setrootnode(doc, root);
  Reload::SetChildInteger(root, "ver", 7);
  Reload::SetChildNode(root, "bogus");
  ASSERT_TRUE(Reload::SerializeBin(dir.at("1.rsav"), doc));
  Reload::FreeDocument(doc);
  const CommandRun dump = run_enginetool(dir.path(), "save-dump '" + dir.at("1.rsav") + "'");
  EXPECT_EQ(dump.exit_code, 0);
  EXPECT_NE(dump.out.find("unexpected=/bogus\n"), std::string::npos) << dump.out;
  write_file(dir.at("cut.rsav"), "RELD\x01");
  EXPECT_EQ(run_enginetool(dir.path(), "save-dump '" + dir.at("cut.rsav") + "'").exit_code, 2);
}

// A game folder that cannot be written sends its saves to the per-user
// settings folder. (Run as an unprivileged user when the tests run as root,
// for whom no folder is read-only.)
TEST(SaveRuns, AReadOnlyGameFolderSavesUnderTheUserSettings) {
  fixtures::TempDir dir("qnd_save_readonly");
  fs::create_directories(dir.at("ro"));
  ASSERT_TRUE(fixtures::write_save_demo_game(dir.at("ro")));
  for (const char* sub : {"cfg", "tmp"}) fs::create_directories(dir.at(sub));
  std::string as_user;
  if (geteuid() == 0) {
    as_user = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    ASSERT_EQ(run_command("chown 65534:65534 '" + dir.at("cfg") + "' '" + dir.at("tmp") + "'").exit_code, 0);
    // A build in a folder only root may enter (a fresh temporary clone) is
    // out of the unprivileged user's reach: nothing to show then.
    if (run_command(as_user + "'" + player() + "' -v </dev/null >/dev/null 2>&1").exit_code != 0)
      GTEST_SKIP() << "the unprivileged user cannot run " << player();
  }
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir.at("ro"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const CommandRun run = run_command("cd '" + dir.at("tmp") + "' && TMPDIR='" + dir.at("tmp") + "' HOME='" +
                                     dir.at("cfg") + "' XDG_CONFIG_HOME='" + dir.at("cfg") + "' timeout 120 " +
                                     as_user + "'" + player() + "' -autotest -runfast -print '" +
                                     dir.at("ro/savedemo.rpg") + "' </dev/null 2>&1");
  std::string found;
  for (const auto& entry : fs::recursive_directory_iterator(dir.at("cfg")))
    if (entry.path().filename() == "0.rsav") found = entry.path().string();
  fs::permissions(dir.at("ro"), fs::perms::owner_all, fs::perm_options::add);
  ASSERT_FALSE(found.empty()) << run.out;
  // The save name's subfolder, found letter case aside: here the game's own
  // settings folder "savedemo" already exists and is reused.
  std::string lower = found;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(lower.find("/savedemo/saves/0.rsav"), std::string::npos) << found;
  EXPECT_FALSE(fs::exists(dir.at(std::string("ro/") + fixtures::save_demo_name + ".saves")));
}

}  // namespace
