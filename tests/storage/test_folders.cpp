// Folders and paths: path text, tests on paths, listing with masks,
// creating and deleting (killdir's safety rules above all), the run's
// temporary folder, text files and the program's folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/random.h"
#include "core/timers.h"
#include "fixtures/lumps.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "storage/support_filelayer.h"
#include "support/core_state_hooks.h"
#include "support/scoped_env.h"
#include "support/storage_state_hooks.h"

using namespace filelayer_test;

namespace {

// These tests change state shared by the whole process: the working folder, app_dir and the error
// reporter. Saving and restoring it here keeps one test from steering the next.
class Folders : public FileLayerTest {
 protected:
  void SetUp() override {
    // The base class comes first in SetUp and last in TearDown, so the state handled here is set
    // and undone while the base fixture is up.
    FileLayerTest::SetUp();
    reset_error_reporter_state();
    set_message_fallback_waits_for_tests(false);
    reset_folders_state();
    saved_app_dir = app_dir;
    saved_cwd = os_get_cwd();
  }
  void TearDown() override {
    // Several tests step into folders under dir; going back here keeps later tests from starting
    // there.
    os_set_cwd(saved_cwd);
    app_dir = saved_app_dir;
    reset_folders_state();
    reset_error_reporter_state();
    FileLayerTest::TearDown();
  }
  // A folder listing has no fixed order, so names are compared as sets. A set hides duplicates,
  // which is why callers compare the size as well.
  static std::set<std::string> as_set(const std::vector<std::string>& v) {
    return std::set<std::string>(v.begin(), v.end());
  }
  std::string mkdirs(const std::string& name) {
    fs::create_directories(dir / name);
    return at(name);
  }

  std::string saved_app_dir, saved_cwd;
};

// ---------------------------------------------------------------------------
// Path text

TEST(PathText, Tables) {
  struct Case {
    std::string in, out;
  };
  // The extension starts after the last dot of the last path part, and case is kept. A dot in a
  // folder name does not count, and neither does one that starts the name: ".txt" has no
  // extension.
  for (const Case& c : std::vector<Case>{{"archive.tar.gz", "gz"},
                                         {"dir.d\\file", ""},
                                         {"dir.d/file", ""},
                                         {"name.", ""},
                                         {"a/.txt", ""},
                                         {".txt", ""},
                                         {"a.txt", "txt"},
                                         {"x/A.TXT", "TXT"},
                                         {"x/ab.c", "c"}})
    EXPECT_EQ(justextension(c.in), c.out) << c.in;
  for (const Case& c : std::vector<Case>{{"a\\b\\c", "a/b/c"}, {"/a/b", "/a/b"}, {"", ""}})
    EXPECT_EQ(normalize_path(c.in), c.out) << c.in;
  // Either separator counts as a trailing one. The empty path stays empty, because a slash added
  // to it would turn it into the root.
  for (const Case& c :
       std::vector<Case>{{"", ""}, {"a", "a/"}, {"a/", "a/"}, {"a\\", "a\\"}, {"/", "/"}})
    EXPECT_EQ(add_trailing_slash(c.in), c.out) << c.in;
  // A drive root takes a letter, a colon and a separator. "c:x" lacks the separator and "1:" is no
  // letter, so both give "". The separator is returned as written.
  for (const Case& c : std::vector<Case>{
           {"c:/x", "c:/"}, {"C:\\x", "C:\\"}, {"1:\\x", ""}, {"c:", ""}, {"c:x", ""}, {"/x", ""}})
    EXPECT_EQ(get_drive_root(c.in), c.out) << c.in;
  // Unlike get_drive_root, this also takes a single leading separator as a root, so "/a" gives "/"
  // where the drive test gives "".
  for (const Case& c : std::vector<Case>{
           {"/a", "/"}, {"\\a", "\\"}, {"z:/a", "z:/"}, {"a/b", ""}, {"", ""}, {"1:/a", ""}})
    EXPECT_EQ(get_path_root(c.in), c.out) << c.in;
  // Separators, wildcards, brackets, control characters and the byte 0xE9 are dropped without a
  // replacement, so different names can end up equal. 0x7F is kept.
  for (const Case& c : std::vector<Case>{{"a:b*c?.txt", "abc.txt"},
                                         {"x/y\\z[1]<2>", "xyz12"},
                                         {"tab\there\n", "tabhere"},
                                         {"caf\xE9 \x7F", "caf \x7F"}})
    EXPECT_EQ(fixfilename(c.in), c.out) << c.in;

  EXPECT_TRUE(is_absolute_path("/x"));
  EXPECT_TRUE(is_absolute_path("c:\\x"));
  EXPECT_FALSE(is_absolute_path("x/y"));
  // The comparison respects case, and a suffix longer than the text is simply no match.
  EXPECT_TRUE(ends_with("g_debug.txt", "_debug.txt"));
  EXPECT_FALSE(ends_with("g_DEBUG.txt", "_debug.txt"));
  EXPECT_FALSE(ends_with("txt", "_debug.txt"));
}

// Results use forward slashes and end in one. An absolute path stops at its root however many
// levels are asked for. A relative one goes on with "..": "a/b" is used up after two levels, so
// the third gives "../".
TEST(PathText, AncestorDir) {
  struct Case {
    std::string dir;
    int levels;
    std::string out;
  };
  for (const Case& c : std::vector<Case>{{"/a/b/c", 1, "/a/b/"},
                                         {"/a/b/c", 2, "/a/"},
                                         {"/a/b/c/", 0, "/a/b/c/"},
                                         {"\\a\\b", 1, "/a/"},
                                         {"/a", 5, "/"},
                                         {"a/b", 3, "../"},
                                         {"c:/x/y", 1, "c:/x/"}})
    EXPECT_EQ(ancestor_dir(c.dir, c.levels), c.out) << c.dir << " " << c.levels;
}

// Case, the kind of separator, doubled separators, "." parts and a trailing slash make no
// difference, and ".." is resolved in the text: "a/../b" equals "b". A relative path never equals
// an absolute one here.
TEST(PathText, PathsEqual) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  for (const Case& c :
       {Case{"A/B", "a\\b", true}, Case{"a/./b/", "a/b", true}, Case{"a/../b", "b", true},
        Case{"/x//y", "/X/y", true}, Case{"a/b", "a/c", false}, Case{"/a", "a", false}})
    EXPECT_EQ(paths_equal(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// The function returns either the cleaned path or a message in the same string, so the table
// compares both in one way. What counts is where the path ends up, not whether it contains "..":
// "sub/../b.txt" stays inside and becomes "b.txt", while "sub/../../b.txt" climbs one level too
// far.
TEST_F(Folders, FindRelativeFileRefusesWhatLeavesTheFolder) {
  fixtures::write_rpgdir(at("sub"), {{"c.txt", "c"}});
  write_bytes(dir / "b.txt", "b");
  // The names are relative and looked up from the working folder, so it has to be the one holding
  // sub and b.txt.
  ASSERT_TRUE(os_set_cwd(dir.string()));
  struct Case {
    std::string in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"/etc/passwd", "Absolute path not allowed: /etc/passwd"},
           {"\\x", "Absolute path not allowed: \\x"},
           {"c:/x", "Absolute path not allowed: c:/x"},
           {"../x", "Path leaving its folder not allowed: ../x"},
           {"sub/../../b.txt", "Path leaving its folder not allowed: sub/../../b.txt"},
           {"..", "Path leaving its folder not allowed: .."},
           {"sub/../b.txt", "b.txt"},
           {".\\sub//c.txt", "sub/c.txt"},
           {"sub", "sub"},
           {"missing.txt", "Can't find missing.txt"},
       })
    EXPECT_EQ(find_relative_file(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Tests on paths

TEST_F(Folders, TestsOnFilesFoldersAndTheEmptyPath) {
  write_bytes(dir / "f.bin", "x");
  std::string f = at("f.bin"), missing = at("none");
  EXPECT_TRUE(isfile(f));
  EXPECT_TRUE(real_isfile(f));
  EXPECT_FALSE(isfile(dir.string()));
  EXPECT_FALSE(real_isfile(missing));
  EXPECT_TRUE(isdir(dir.string()));
  EXPECT_FALSE(isdir(f));
  // The empty path passes as a folder and as not missing, but below it is refused as a file name,
  // with a line in the log.
  EXPECT_TRUE(isdir(""));
  EXPECT_TRUE(path_is_missing(missing));
  EXPECT_FALSE(path_is_missing(f));
  EXPECT_FALSE(path_is_missing(""));
  // Only the last separator becomes a backslash, to show that mixed separators are accepted. The
  // position found in f fits the normalized text because normalizing swaps characters one for one.
  EXPECT_TRUE(isfile(normalize_path(f).replace(f.rfind('/'), 1, "\\")));

  EXPECT_FALSE(isfile(""));
  EXPECT_FALSE(real_isfile(""));
  EXPECT_FALSE(fileiswriteable(""));
  for (const char* line : {"! fileisreadable: no filename", "! real_isfile: no filename",
                           "! fileiswriteable: no filename"})
    EXPECT_NE(logged().find(line), std::string::npos) << line;
}

// A missing file has to be probed without leaving a trace, and an existing one without losing its
// content. Both are checked after the call, since the return value alone would not show the
// damage.
TEST_F(Folders, FileiswriteableLeavesNoFileBehind) {
  std::string probe = at("new.dat");
  EXPECT_TRUE(fileiswriteable(probe));
  EXPECT_FALSE(fs::exists(probe));
  write_bytes(probe, "keep");
  EXPECT_TRUE(fileiswriteable(probe));
  EXPECT_EQ(read_bytes(probe), "keep");
  EXPECT_FALSE(fileiswriteable(at("no/such/folder/x")));
}

TEST_F(Folders, DiriswriteableProbesTheGameFilesAndANewFile) {
  std::string game = mkdirs("game");
  EXPECT_TRUE(diriswriteable(game));
  EXPECT_TRUE(fs::is_empty(game));  // the probe file is gone again
  EXPECT_FALSE(diriswriteable(at("missing")));

  // With a game file present the probe touches that file too, so its bytes are compared
  // afterwards.
  write_bytes(dir / "game" / "archinym.lmp", "a");
  EXPECT_TRUE(diriswriteable(game));
  EXPECT_EQ(read_bytes(dir / "game" / "archinym.lmp"), "a");

  std::string ro = mkdirs("readonly");
  // Permissions do not bind every user, a superuser for one. Where they have no effect the test is
  // skipped, as its result would mean nothing.
  if (!make_unwritable(ro)) GTEST_SKIP() << "cannot make a folder unwritable here";
  EXPECT_FALSE(diriswriteable(ro));
  // Made writable again so that the folder can be cleaned up.
  make_writable(ro);
}

// ---------------------------------------------------------------------------
// Creating and deleting files

TEST_F(Folders, MakedirKillfileSafeUnlink) {
  // An existing folder counts as success and is only logged. Parents are not created, so
  // "no/parent" fails with 1.
  std::string d = at("made");
  EXPECT_EQ(makedir(d), 0);
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_EQ(makedir(d), 0);
  EXPECT_NE(logged().find("makedir: " + d + " already exists"), std::string::npos);
  EXPECT_EQ(makedir(at("no/parent")), 1);
  EXPECT_NE(logged().find("! Could not mkdir(" + at("no/parent") + "): No such file or directory"),
            std::string::npos);

  write_bytes(dir / "f", "x");
  EXPECT_TRUE(safe_unlink(at("f")));
  EXPECT_FALSE(fs::exists(dir / "f"));
  // safe_unlink returns true when there is no file to delete, as for a folder or a missing path,
  // so true does not prove that something was removed. killfile is stricter and reports a missing
  // file as a failure.
  EXPECT_TRUE(safe_unlink(d));  // a folder is left alone
  EXPECT_TRUE(fs::is_directory(d));
  EXPECT_TRUE(safe_unlink(at("missing")));
  EXPECT_FALSE(killfile(at("missing")));
  EXPECT_NE(logged().find("! Could not remove(" + at("missing") + "): No such file or directory"),
            std::string::npos);
}

TEST_F(Folders, KillfileClosesLazilyKeptFilesFirst) {
  write_bytes(dir / "lazy.dat", "x");
  int fh = 0;
  // The handle must really be open and then lazily closed, or there would be nothing for killfile
  // to close and the final count of 0 would prove nothing.
  ASSERT_EQ(OPENFILE(at("lazy.dat"), FOR_BINARY | ACCESS_READ, fh), FILE_OK);
  lazyclose(fh);
  ASSERT_EQ(lazily_closed_count(), 1);
  EXPECT_TRUE(killfile(at("lazy.dat")));
  EXPECT_EQ(lazily_closed_count(), 0);
}

// ---------------------------------------------------------------------------
// killdir

class Killdir : public Folders {
 protected:
  void SetUp() override {
    Folders::SetUp();
    owned = mkdirs("owned");
    // killdir deletes only in folders the program has registered. Registering this one covers what
    // lies below it, so the tests build their trees there without registering each.
    register_owned_folder(owned);
  }
  std::string owned;
};

// Hidden files need care: a single one left behind would keep its folder from being removed. No
// error in the log shows that every step of the removal worked.
TEST_F(Killdir, DeletesAnOwnedTreeWithHiddenFiles) {
  std::string tree = owned + "/tree";
  fixtures::write_rpgdir(tree, {{"a", "1"}, {".hidden", "2"}});
  fixtures::write_rpgdir(tree + "/sub/deeper", {{"b", "3"}});
  killdir(tree, true);
  EXPECT_FALSE(fs::exists(tree));
  EXPECT_FALSE(debug_log_has_errors());
}

// The files directly inside are already gone when the removal of the folder itself fails, so a
// call without recurse can leave a folder half emptied.
TEST_F(Killdir, WithoutRecurseSubfoldersStayAndTheRemovalFails) {
  std::string tree = owned + "/tree";
  fixtures::write_rpgdir(tree, {{"a", "1"}});
  fs::create_directory(tree + "/sub");
  killdir(tree, false);
  EXPECT_FALSE(fs::exists(tree + "/a"));
  EXPECT_TRUE(fs::is_directory(tree + "/sub"));
  EXPECT_NE(logged().find("! Could not rmdir(" + tree + "): Directory not empty"),
            std::string::npos);
}

// Each target is refused for a different reason, yet logged with the same text and the path as it
// was passed. The files are read back at the end because a refusal in the log would not prove that
// nothing was deleted first.
TEST_F(Killdir, RefusesWhatItDidNotMake) {
  const std::string refusal = "killdir: refusing suspicious attempt to delete directory '";
  std::string victim = mkdirs("victim");
  write_bytes(dir / "victim" / "keep", "k");
  fixtures::write_rpgdir(owned + "/inner", {{"x", "x"}});

  // Not made by the program; reached by ".." from an owned folder; a link
  // to an owned folder; the home folder even when it lies in an owned one.
  std::string home = owned + "/home";
  // Home lies inside the owned folder on purpose: ownership alone would allow its deletion, so
  // only the home rule can stop it. It is tried with and without a trailing slash, so the two
  // spellings must be treated alike.
  fixtures::write_rpgdir(home, {{"profile", "p"}});
  ScopedEnv fake_home("HOME", home);
  fs::create_directory_symlink(owned + "/inner", at("link_to_owned"));
  for (const std::string& target :
       {victim, owned + "/../victim", at("link_to_owned"), home, home + "/"}) {
    killdir(target, true);
    EXPECT_NE(logged().find(refusal + target + "'"), std::string::npos) << target;
  }
  EXPECT_EQ(read_bytes(dir / "victim" / "keep"), "k");
  EXPECT_EQ(read_bytes(fs::path(owned) / "inner" / "x"), "x");
  EXPECT_EQ(read_bytes(fs::path(home) / "profile"), "p");

  // A path of 4 characters or fewer, even an owned one.
  ASSERT_TRUE(os_set_cwd(owned));
  fs::create_directory(fs::path(owned) / "abcd");
  killdir("abcd", true);
  EXPECT_TRUE(fs::is_directory(fs::path(owned) / "abcd"));
  EXPECT_NE(logged().find(refusal + "abcd'"), std::string::npos);
}

TEST_F(Killdir, RefusesAFolderWhoseGameFilesCannotBeRewritten) {
  std::string game = owned + "/game";
  fixtures::write_rpgdir(game, {{"archinym.lmp", "a"}});
  // The immutable flag holds even against a superuser but needs rights and a file system that
  // support it. If it cannot be set, the test falls back to a read-only file.
  std::string cmd = "chattr +i '" + game + "/archinym.lmp' 2>/dev/null";
  if (std::system(cmd.c_str()) != 0) {
    fs::permissions(game + "/archinym.lmp", fs::perms::owner_read);
    // Checks that the fallback really works: if the file still opens for writing, the rule cannot
    // be tested, so the handle is closed and the test skipped.
    int fh = 0;
    if (OPENFILE(game + "/archinym.lmp", FOR_BINARY | ACCESS_READ_WRITE, fh) == FILE_OK) {
      file_close(fh);
      GTEST_SKIP() << "cannot make a file unwritable here";
    }
  }
  killdir(game, true);
  // The flag has to go before the checks and the clean-up, since an immutable file cannot be
  // deleted. The command fails where the flag was never set, so its result is ignored.
  [[maybe_unused]] int rc =
      std::system(("chattr -i '" + game + "/archinym.lmp' 2>/dev/null").c_str());
  fs::permissions(game + "/archinym.lmp", fs::perms::owner_all);
  EXPECT_TRUE(fs::exists(game + "/archinym.lmp"));
  EXPECT_NE(
      logged().find("killdir: refusing suspicious attempt to delete directory '" + game + "'"),
      std::string::npos);
}

// Following the links would delete files outside the owned tree. Removing the link itself is
// enough to empty the folder, and "keep" must still have its content.
TEST_F(Killdir, RemovesLinksWithoutFollowingThem) {
  std::string outside = mkdirs("outside");
  write_bytes(dir / "outside" / "keep", "k");
  std::string tree = owned + "/tree";
  fs::create_directory(tree);
  fs::create_directory_symlink(outside, tree + "/folder_link");
  fs::create_symlink(outside + "/keep", tree + "/file_link");
  killdir(tree, true);
  // symlink_status looks at the path itself without following a link.
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(read_bytes(dir / "outside" / "keep"), "k");
}

TEST_F(Killdir, AMissingFolderIsOnlyLoggedAFileIsAnError) {
  killdir(owned + "/none", true);
  EXPECT_NE(logged().find("killdir: '" + owned +
                          "/none' is not a directory, it is nonexistent. Skipping."),
            std::string::npos);
  // Has to come before the second half, which logs an error of its own.
  EXPECT_FALSE(debug_log_has_errors());
  write_bytes(fs::path(owned) / "file", "f");
  killdir(owned + "/file", true);
  EXPECT_NE(
      logged().find("! killdir: '" + owned + "/file' is not a directory, it is a file. Skipping."),
      std::string::npos);
  EXPECT_TRUE(fs::exists(fs::path(owned) / "file"));
}

// ---------------------------------------------------------------------------
// The run's temporary folder

TEST_F(Folders, CreateTempDirMakesAFreshPrivateFolder) {
  std::string base = mkdirs("temp");
  ScopedEnv tmp("TMPDIR", base);
  std::string a = create_temp_dir();
  std::string b = create_temp_dir();
  EXPECT_NE(a, b);
  // The folder's path becomes part of a regular expression, so its special characters are escaped
  // first: "a.b" turns into "a\.b". The name must then be 14 digits, a dot, one to three digits
  // and ".tmp/".
  std::regex shape(std::regex_replace(base, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                   R"(/quendaro\d{14}\.\d{1,3}\.tmp/)");
  EXPECT_TRUE(std::regex_match(a, shape)) << a;
  // Exactly the owner's rights and none for group or others, because the folder lies in a place
  // other users may share.
  EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(a));

  // The folder is the program's own: killdir may delete it.
  write_bytes(fs::path(a) / "x", "x");
  // The returned path ends in a slash, and killdir has to recognize the folder in that form.
  killdir(a, true);
  EXPECT_FALSE(fs::exists(a));
}

TEST_F(Folders, CreateTempDirFallsBackToTheProgramsFolder) {
  std::string ro = mkdirs("ro");
  if (!make_unwritable(ro)) GTEST_SKIP() << "cannot make a folder unwritable here";
  ScopedEnv tmp("TMPDIR", ro);
  std::string made = create_temp_dir();
  // Restored before the checks, so that the clean-up works whatever they find.
  make_writable(ro);
  std::string program_dir = os_program_path().substr(0, os_program_path().rfind('/'));
  // 9 is the length of "/quendaro", the slash and eight letters. The rest of the name changes with
  // each run and is not compared.
  EXPECT_EQ(made.substr(0, program_dir.size() + 9), program_dir + "/quendaro") << made;
  killdir(made, true);
  EXPECT_FALSE(fs::exists(made));
}

TEST_F(Folders, CreateTempDirNeverAdoptsAFolderThatExists) {
  // Every name this second and the next few could take is already there: the
  // only sound outcome is to give up, not to use a folder someone else made.
  std::string base = mkdirs("taken");
  std::time_t now = std::time(nullptr);
  // Four stamps with 1000 numbers each make 4000 folders. The spare seconds are there because the
  // clock moves on while the loop runs.
  for (int s = 0; s < 4; ++s) {
    std::time_t t = now + s;
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", std::localtime(&t));
    for (int n = 0; n < 1000; ++n)
      fs::create_directory(base + "/quendaro" + stamp + "." + std::to_string(n) + ".tmp");
  }
  ScopedEnv tmp("TMPDIR", base);
  // The call runs in a child process, so its exit does not end the test program and its message
  // can be matched.
  EXPECT_EXIT(create_temp_dir(), testing::ExitedWithCode(1), "Unable to create temp directory");
}

TEST(TmpdirAge, TheDateIsReadFromTheName) {
  std::time_t now = std::time(nullptr);
  std::tm noon = *std::localtime(&now);
  // Noon leaves room for a clock change: going back 10 times 86400 seconds may land on 11:00 or
  // 13:00, but still on the intended date.
  noon.tm_hour = 12;
  noon.tm_min = noon.tm_sec = 0;
  std::time_t t = std::mktime(&noon) - 10 * 86400;
  char stamp[32], iso[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d", std::localtime(&t));
  std::strftime(iso, sizeof iso, "%Y-%m-%d", std::localtime(&t));
  // The expected age comes from the same day count applied to the written-out date, so the test
  // checks how the name is read and not how days are counted.
  int32_t expect = days_since_datestr(iso);
  EXPECT_GE(expect, 10);
  EXPECT_EQ(tmpdir_age_days(std::string("quendaro") + stamp + "101010.5.tmp"), expect);
  // The name without its prefix gives the same age.
  EXPECT_EQ(tmpdir_age_days(std::string(stamp) + "101010.5.tmp"), expect);
}

// ---------------------------------------------------------------------------
// Listing

TEST_F(Folders, FindfilesMasks) {
  // Masks ignore case. "*.*" matches names without a dot as well, and "readme.*" finds "readme".
  // "?" stands for exactly one character, so "?.GEN" leaves out "ab.gen", and "*.gen" must match
  // to the end, which leaves out "y.GEN2".
  std::string d = mkdirs("list");
  fixtures::write_rpgdir(d, {{"a.txt", ""},
                             {"B.TXT", ""},
                             {"readme", ""},
                             {".hidden", ""},
                             {"x.gen", ""},
                             {"y.GEN2", ""},
                             {"ab.gen", ""}});
  fs::create_directory(d + "/Sub");
  fs::create_directory(d + "/sub.d");
  // A link to a file is listed as a file.
  fs::create_symlink(d + "/a.txt", d + "/link.txt");
  struct Case {
    std::string mask;
    int kind;
    bool hidden;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"*.*",
       findKindFiles,
       false,
       {"a.txt", "B.TXT", "readme", "x.gen", "y.GEN2", "ab.gen", "link.txt"}},
      {"",
       findKindFiles,
       true,
       {"a.txt", "B.TXT", "readme", ".hidden", "x.gen", "y.GEN2", "ab.gen", "link.txt"}},
      {"*.txt", findKindFiles, false, {"a.txt", "B.TXT", "link.txt"}},
      {"readme.*", findKindFiles, false, {"readme"}},
      {"?.GEN", findKindFiles, false, {"x.gen"}},
      {"*.gen", findKindFiles, false, {"x.gen", "ab.gen"}},
      {"*", findKindFolders, false, {"Sub", "sub.d"}},
      {"SUB*", findKindAll, false, {"Sub", "sub.d"}},
      {"*.d", findKindAll, false, {"sub.d"}},
      {"nothing*", findKindAll, true, {}},
  };
  // The old content shows whether each call clears the list or merely adds to it.
  std::vector<std::string> got{"stale"};
  for (const Case& c : cases) {
    findfiles(d, c.mask, c.kind, c.hidden, got);
    EXPECT_EQ(as_set(got), c.names) << c.mask << " kind " << c.kind;
    EXPECT_EQ(got.size(), c.names.size()) << c.mask;
  }
  // A missing folder is an ordinary empty result and not an error.
  findfiles(at("missing"), "*", findKindAll, true, got);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(debug_log_has_errors());

  got = {"stale"};
  // 3 is not a valid kind. The list is emptied all the same, so a caller never goes on with old
  // names.
  findfiles(d, "*", 3, true, got);
  EXPECT_TRUE(got.empty());
  findfiles("", "*", findKindFiles, true, got);
  EXPECT_NE(logged().find("findfiles: bad filetype"), std::string::npos);
  EXPECT_NE(logged().find("findfiles called with empty directory"), std::string::npos);
}

// A mask that matches nothing comes back unchanged, so the caller cannot tell from the path alone
// that a file was found.
TEST_F(Folders, FindPathAnycase) {
  std::string d = mkdirs("g");
  fixtures::write_rpgdir(d, {{"Game.GEN", ""}, {"archinym.lmp", ""}});
  EXPECT_EQ(find_path_anycase(d + "/*.gen", findKindFiles), d + "/Game.GEN");
  EXPECT_EQ(find_path_anycase(d + "/*.xyz", findKindFiles), d + "/*.xyz");
  EXPECT_EQ(find_path_anycase(d + "/GAME.gen", findKindFiles), d + "/GAME.gen");
  // Checked before the wide mask below, which does log this message.
  EXPECT_EQ(logged().find("multiple files"), std::string::npos);
  std::string any = find_path_anycase(d + "/*", findKindFiles);
  // Both files match "*" and the order of a listing is not fixed, so either is right. The
  // ambiguity is logged as an error, but a path is still returned.
  EXPECT_TRUE(any == d + "/Game.GEN" || any == d + "/archinym.lmp") << any;
  EXPECT_NE(
      logged().find("! find_path_anycase: multiple files case-insensitively match " + d + "/*"),
      std::string::npos);
  ASSERT_TRUE(os_set_cwd(d));
  // A mask without a folder searches the working folder, and the result has no folder either.
  EXPECT_EQ(find_path_anycase("*.GEN", findKindFiles), "Game.GEN");
}

// ---------------------------------------------------------------------------
// Text files

TEST_F(Folders, LinesFromAndToFiles) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Both kinds of line end are accepted, even mixed in one file. Blank lines are kept, but a
  // newline at the very end does not start another line: "a\n" is one line and an empty file has
  // none.
  for (const Case& c : std::vector<Case>{
           {"a\r\nb\n\nc", {"a", "b", "", "c"}}, {"a\n", {"a"}}, {"", {}}, {"one", {"one"}}}) {
    write_bytes(dir / "in.txt", c.bytes);
    std::vector<std::string> lines{"stale"};
    EXPECT_TRUE(lines_from_file(lines, at("in.txt")));
    EXPECT_EQ(lines, c.lines) << c.bytes;
  }

  // Every line gets the ending, the last one included, so reading the file back gives the same
  // three lines.
  EXPECT_TRUE(lines_to_file({"x", "", "y"}, at("out.txt"), "\r\n"));
  EXPECT_EQ(read_bytes(dir / "out.txt"), "x\r\n\r\ny\r\n");
  EXPECT_FALSE(lines_to_file({"x"}, at("no/such/out.txt")));
  EXPECT_NE(logged().find("lines_to_file: Couldn't open " + at("no/such/out.txt")),
            std::string::npos);

  std::vector<std::string> lines{"stale"};
  // The last argument only decides whether a missing file is logged. The silent call comes first
  // because the log keeps growing and the name must not be in it yet.
  EXPECT_FALSE(lines_from_file(lines, at("missing.txt"), false));
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(logged().find("missing.txt"), std::string::npos);
  EXPECT_FALSE(lines_from_file(lines, at("missing.txt"), true));
  EXPECT_NE(logged().find("Missing file: " + at("missing.txt")), std::string::npos);
}

TEST_F(Folders, ReadFileAsStringKeepsEveryByte) {
  // The length is given because a string built from the literal alone would end at the zero byte,
  // leaving 1 of the 6 bytes.
  std::string bytes("a\0b\r\n\xFF", 6);
  write_bytes(dir / "bin", bytes);
  bool ok = false;
  EXPECT_EQ(read_file_as_string(at("bin"), false, ok), bytes);
  EXPECT_TRUE(ok);
  EXPECT_EQ(read_file_as_string(at("none"), false, ok), "");
  // The text is "" for a missing file just as for an empty one; only the flag tells them apart.
  EXPECT_FALSE(ok);
}

// ---------------------------------------------------------------------------
// Program folders

TEST_F(Folders, DataFilesAreFoundBesideTheProgramFirst) {
  // app_dir ends in a slash, because the names are joined to it directly.
  app_dir = at("app") + "/";
  // Each place holds a file with a name of its own, so the returned path shows where it was found:
  // the data folder beside the program, the program's folder, or data under the working folder.
  // The last comes back as a relative path.
  fixtures::write_rpgdir(at("app/data"), {{"font.bin", "1"}});
  fixtures::write_rpgdir(at("app"), {{"top.bin", "2"}});
  fs::create_directory(dir / "app" / "data" / "sets");
  ASSERT_TRUE(os_set_cwd(dir.string()));
  fixtures::write_rpgdir(at("data"), {{"local.bin", "3"}});

  EXPECT_EQ(finddatafile("font.bin"), app_dir + "data/font.bin");
  EXPECT_EQ(finddatafile("top.bin"), app_dir + "top.bin");
  EXPECT_EQ(finddatafile("local.bin"), "data/local.bin");
  EXPECT_EQ(finddatadir("sets"), app_dir + "data/sets");
  EXPECT_EQ(finddatafile("sets", false), "");  // a folder is not a file
  // The search with false as second argument found nothing and must not have logged it. This has
  // to be checked before the next call, which does log.
  EXPECT_FALSE(debug_log_has_errors());
  EXPECT_EQ(finddatafile("nope.bin"), "");
  EXPECT_NE(logged().find("Data file data/nope.bin not found. The QUENDARO apparently isn't "
                          "installed properly. Try reinstalling."),
            std::string::npos);
  EXPECT_EQ(finddatafile(""), "");
  EXPECT_NE(logged().find("finddatafile/dir: blank filename"), std::string::npos);
  EXPECT_EQ(get_data_dir(), app_dir + "data");
}

TEST_F(Folders, SettingsSupportAndHelpFolders) {
  std::string config = mkdirs("config");
  ScopedEnv xdg("XDG_CONFIG_HOME", config);
  // The folder is created by asking for it, so callers can write there at once.
  EXPECT_EQ(get_settings_dir(), config + "/QUENDARO");
  EXPECT_TRUE(fs::is_directory(config + "/QUENDARO"));

  app_dir = mkdirs("app") + "/";
  settings_dir = config + "/QUENDARO";
  // Asked first with false, while the folder does not exist: the answer is "" and nothing is made.
  // With true it is created, so the two calls cannot change places.
  EXPECT_EQ(get_support_dir(false), "");
  EXPECT_EQ(get_support_dir(true), app_dir + "support");
  EXPECT_TRUE(fs::is_directory(app_dir + "support"));

  desktop_dir = mkdirs("desk");
  fixtures::write_rpgdir(desktop_dir + "/qndhelp", {{"mine.txt", "line 1\r\nline 2\r\n"}});
  bool found = false;
  EXPECT_EQ(load_help_file("mine", found), "line 1\nline 2\n");
  EXPECT_TRUE(found);
  // A missing topic still returns a text fit for display, so only the flag tells whether it is
  // real help.
  EXPECT_EQ(load_help_file("other", found), "No help found for \"other\"");
  EXPECT_FALSE(found);
  // The file is not in the desktop's help folder, so the answer falls back to the one beside the
  // program, which this test has not created.
  EXPECT_EQ(get_help_dir("other.txt"), app_dir + "qndhelp");
}

// The ending "_debug.txt" alone makes a file plain: "debug.txt" lacks the underscore and is hooked
// like a game file. The two numbers vary between the cases without changing the outcome.
TEST(GameFileFilter, DebugLogsArePlainEverythingElseIsGuarded) {
  EXPECT_EQ(game_file_filter("/x/g_debug.txt", -1, -1), FILTER_PLAIN);
  EXPECT_EQ(game_file_filter("/x/c_debug.txt", 0, 0), FILTER_PLAIN);
  EXPECT_EQ(game_file_filter("/x/game.gen", -1, 0), FILTER_HOOK);
  EXPECT_EQ(game_file_filter("debug.txt", 0, 0), FILTER_HOOK);
}

}  // namespace
