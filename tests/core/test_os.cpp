/*
 * Runs the operating-system layer against a real Linux system: files, locks, environment,
 * libraries, thread slots and the clipboard. Most cases build files in the fixture's own folder,
 * call one function, then check both its result and the line it left in the debug log. Working
 * folder, environment, errno, app_dir and main_thread_id belong to the whole process, so a case
 * that depends on one sets it first, and the environment is changed through scoped objects.
 * Clipboard cases take one of two routes: with DISPLAY unset the text stays inside the process,
 * with it set the text passes through an xclip program found on PATH.
 */
#include "core/os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/debuglog.h"
#include "support/core_state_hooks.h"
#include "support/scoped_env.h"
#include "support/temp_log.h"
#include "support/test_files.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, with the debug log written into it.
// (The folder goes even when a test leaves it locked.)
class OsTest : public TempLogTest {
 protected:
  OsTest() : TempLogTest("qnd_os") {}
  // The base goes first because it prepares the folder and the log; the OS state is reset on both
  // sides of a test so that cases do not depend on their order.
  void SetUp() override {
    TempLogTest::SetUp();
    reset_os_state();
  }
  void TearDown() override {
    TempLogTest::TearDown();
    reset_os_state();
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace

// An empty path counts as a directory. A path below a plain file fails with ENOTDIR rather than
// ENOENT, yet it must come out as nonexistent too, without a log entry.
TEST_F(OsTest, FileTypesOfEveryKindOfPath) {
  write_file(dir / "file.txt", "x");
  fs::create_directory(dir / "folder");
  struct Case {
    std::string path;
    FileType type;
  } cases[] = {
      {"", fileTypeDirectory},
      {path("file.txt"), fileTypeFile},
      {dir.string() + "\\file.txt", fileTypeFile},  // "\" is a separator too
      {path("folder"), fileTypeDirectory},
      {path("folder/"), fileTypeDirectory},
      {path("missing"), fileTypeNonexistent},
      {path("missing/deeper/file"), fileTypeNonexistent},
      {path("file.txt/under_a_file"), fileTypeNonexistent},
      {"/dev/null", fileTypeOther},
  };
  for (const auto& c : cases) EXPECT_EQ(get_file_type(c.path), c.type) << c.path;
  // None of these is a failure worth a log line.
  EXPECT_EQ(debug_log_error_count(), 0);
}

TEST_F(OsTest, FileTypeOfAnUnreachablePathIsLoggedAsUnreadable) {
  fs::create_directory(dir / "locked");
  write_file(dir / "locked" / "inside", "x");
  // Taking search permission from the folder makes the lookup of "inside" fail with EACCES,
  // although the file's own mode is untouched.
  fs::permissions(dir / "locked", fs::perms::none);
  // Root bypasses permission bits, so a trial open decides whether the failure can be produced at
  // all.
  if (std::ifstream(dir / "locked" / "inside").is_open())
    GTEST_SKIP() << "this user reads everything (root)";
  EXPECT_EQ(get_file_type(path("locked/inside")), fileTypeError);
  EXPECT_NE(log().find("! get_file_type(" + path("locked/inside") + "): " +
                       std::to_string(EACCES) + " Permission denied"),
            std::string::npos)
      << log();
}

TEST_F(OsTest, FileTypeOfASymlinkLoopIsLoggedAsUnreadable) {
  // Each link names the other, and a link may be made before its target exists. Following either
  // one never reaches a file, so the system gives up with ELOOP, which must not be mistaken for a
  // missing file.
  fs::create_symlink(dir / "loop_b", dir / "loop_a");
  fs::create_symlink(dir / "loop_a", dir / "loop_b");
  EXPECT_EQ(get_file_type(path("loop_a")), fileTypeError);
  EXPECT_NE(log().find("! get_file_type(" + path("loop_a") + "): " + std::to_string(ELOOP) +
                       " Too many levels of symbolic links"),
            std::string::npos)
      << log();
}

TEST_F(OsTest, FileSizeOfFilesOnly) {
  // 70001 does not fit in 16 bits; a size cut to that width would come out as 4465.
  write_file(dir / "sized", std::string(70001, 'z'));
  write_file(dir / "empty", "");
  EXPECT_EQ(get_file_size(path("sized")), 70001);
  EXPECT_EQ(get_file_size(path("empty")), 0);
  // Zero is a valid size, so a missing file and a folder both answer -1 instead.
  EXPECT_EQ(get_file_size(path("missing")), -1);
  EXPECT_EQ(get_file_size(dir.string()), -1);
}

TEST_F(OsTest, WriteLockKeepsOutEveryOtherLockUntilReleased) {
  write_file(dir / "shared", "data");
  // Two separate opens are needed: the locks must conflict between streams of one process, which
  // locks owned by the process as a whole would not do. Both streams are read-only, and the write
  // lock must be granted all the same.
  std::FILE* first = std::fopen(path("shared").c_str(), "rb");
  std::FILE* second = std::fopen(path("shared").c_str(), "rb");
  ASSERT_TRUE(first && second);

  // The lock calls answer -1 for success and 0 for failure. The last argument limits the wait;
  // even with a limit of 0 a refused lock is logged as timed out.
  EXPECT_EQ(lock_file_for_write(first, "shared", 1000), -1);
  EXPECT_EQ(lock_file_for_read(second, "shared", 0), 0);
  EXPECT_EQ(lock_file_for_write(second, "shared", 20), 0);
  EXPECT_NE(log().find("! lock_file_for_read(shared): timed out"), std::string::npos) << log();
  EXPECT_NE(log().find("! lock_file_for_write(shared): timed out"), std::string::npos) << log();

  EXPECT_NE(unlock_file(first), 0);
  // With a limit of 0 this succeeds only if the unlock above has already taken effect.
  EXPECT_EQ(lock_file_for_write(second, "shared", 0), -1);
  EXPECT_NE(unlock_file(second), 0);
  // The file stays open and usable whatever the locks did.
  char buf[4] = {};
  EXPECT_EQ(std::fread(buf, 1, 4, first), 4u);
  std::fclose(first);
  std::fclose(second);
}

TEST_F(OsTest, ReadLocksShareTheFile) {
  write_file(dir / "shared", "data");
  std::FILE* first = std::fopen(path("shared").c_str(), "rb");
  std::FILE* second = std::fopen(path("shared").c_str(), "rb");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(lock_file_for_read(first, "shared", 0), -1);
  EXPECT_EQ(lock_file_for_read(second, "shared", 0), -1);
  // The second stream already holds a read lock, but the first one's read lock still stands in the
  // way of a write lock.
  EXPECT_EQ(lock_file_for_write(second, "shared", 0), 0);
  std::fclose(first);
  std::fclose(second);
}

TEST_F(OsTest, LockOfANullStreamFailsWithAMessage) {
  // A null stream is reported as a failed call with the EBADF text, not as a timeout, even though
  // a wait was allowed.
  EXPECT_EQ(lock_file_for_write(nullptr, "nofile", 1000), 0);
  EXPECT_NE(log().find("! lock_file_for_write(nofile): LockFile() failed: Bad file descriptor"),
            std::string::npos)
      << log();
  EXPECT_EQ(unlock_file(nullptr), 0);
}

TEST_F(OsTest, ChangeFileAttributesTogglesOnlyTheOwnerWriteBit) {
  write_file(dir / "f", "x");
  fs::permissions(dir / "f", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // 0 makes the file read-only and -1 makes it writable again. The mode goes from 0640 to 0440 and
  // back to 0640, so the group's read bit has to survive both calls.
  EXPECT_EQ(change_file_attributes(path("f"), 0), -1);
  EXPECT_EQ(fs::status(dir / "f").permissions(), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(change_file_attributes(path("f"), -1), -1);
  EXPECT_EQ(fs::status(dir / "f").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  EXPECT_EQ(change_file_attributes(path("missing"), -1), 0);
  EXPECT_NE(log().find("! GetFileAttributes(" + path("missing") +
                       ") failed: No such file or directory"),
            std::string::npos)
      << log();
}

TEST_F(OsTest, RenameReplacesAnExistingFile) {
  write_file(dir / "new.tmp", "new contents");
  write_file(dir / "target", "old");
  // As with the locks, -1 means success. The old target is replaced and the source name
  // disappears.
  EXPECT_EQ(rename_file_replacing(path("new.tmp"), path("target")), -1);
  EXPECT_EQ(read_file(dir / "target"), "new contents");
  EXPECT_FALSE(fs::exists(dir / "new.tmp"));
  EXPECT_EQ(debug_log_error_count(), 0);
}

TEST_F(OsTest, RenameAcrossFileSystemsStillMovesTheFile) {
  // /dev/shm is usually a file system of its own: rename(2) cannot cross
  // into it, and the copy has to do the move.
  fs::path shm = "/dev/shm";
  if (get_file_type(shm.string()) != fileTypeDirectory) GTEST_SKIP() << "no /dev/shm";
  // /dev/shm is shared by the whole machine, so the target borrows the name of this test's folder
  // to avoid clashing with another run.
  fs::path target = shm / (dir.filename().string() + "_target");
  write_file(dir / "src", "moved");
  write_file(target, "old");
  EXPECT_EQ(rename_file_replacing(path("src"), target.string()), -1);
  EXPECT_EQ(read_file(target), "moved");
  EXPECT_FALSE(fs::exists(dir / "src"));
  // When rename(2) did refuse, the copy is what moved it.
  if (log().find("MoveFileEx(") != std::string::npos) {
    // If the test folder lies on the same file system as /dev/shm, the plain rename works and
    // nothing is logged, so the copy message is required only after a logged refusal.
    EXPECT_NE(log().find(" ...copied file instead"), std::string::npos) << log();
  }
  // The target lies outside the test folder, so it has to be removed here.
  fs::remove(target);
}

TEST_F(OsTest, RenameOfAMissingFileGivesUpAfterFourAttempts) {
  EXPECT_EQ(rename_file_replacing(path("missing"), path("target")), 0);
  std::string text = log();
  size_t failures = 0;
  // Counts the log's mentions of the call, restarting one character past each hit. The closing "!
  // Error:" line contains the same text and is one of the four.
  for (size_t at = text.find("MoveFileEx("); at != std::string::npos;
       at = text.find("MoveFileEx(", at + 1))
    ++failures;
  EXPECT_EQ(failures, 4u) << text;
  EXPECT_NE(text.find("! Error: MoveFileEx(" + path("missing") + ", " + path("target") +
                      ") failed: No such file or directory"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ...trying again"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "target"));
}

TEST_F(OsTest, TouchfileCreatesAMissingFileAndLeavesAnExistingOne) {
  touchfile(path("new"));
  EXPECT_EQ(get_file_type(path("new")), fileTypeFile);
  EXPECT_EQ(get_file_size(path("new")), 0);
  write_file(dir / "old", "keep me");
  touchfile(path("old"));
  EXPECT_EQ(read_file(dir / "old"), "keep me");

  // The parent folders do not exist, so the open fails; touchfile has no result checked here, and
  // the log carries the failure.
  touchfile(path("missing/folder/f"));
  EXPECT_NE(log().find("! touchfile(): could not open " + path("missing/folder/f")),
            std::string::npos);
}

TEST(OsDrives, TheOneRootIsSlash) {
  // The caller passes a list that already has its entries; the return value tells how many were
  // filled, starting at index 0.
  std::vector<std::string> drives(27);
  EXPECT_EQ(list_drives(drives), 1);
  EXPECT_EQ(drives[0], "/");
  EXPECT_TRUE(volume_present("/"));
  EXPECT_EQ(drive_label("/"), "");
  EXPECT_FALSE(volume_present("/no/such/root/"));
  // A root that is present has an empty label, so an absent one gets a visible text to keep the
  // two apart.
  EXPECT_EQ(drive_label("/no/such/root/"), "<not ready>");
}

TEST_F(OsTest, DocumentsFolderFromHome) {
  ScopedEnv home("HOME", dir.c_str());
  // The folders are created from least to most preferred: HOME itself, then "My Documents", then
  // "Documents". Each new one must win while the earlier ones still exist.
  EXPECT_EQ(special_folder_paths(), dir.string());
  fs::create_directory(dir / "My Documents");
  EXPECT_EQ(special_folder_paths(), path("My Documents"));
  fs::create_directory(dir / "Documents");
  EXPECT_EQ(special_folder_paths(), path("Documents"));
}

TEST_F(OsTest, DocumentsFolderWithoutHomeIsTheRoot) {
  {
    ScopedEnv home("HOME", nullptr);
    EXPECT_EQ(special_folder_paths(), "/");
  }
  ScopedEnv home("HOME", path("missing").c_str());
  EXPECT_EQ(special_folder_paths(), "/");
}

TEST_F(OsTest, UserFoldersFromTheEnvironment) {
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/elsewhere/config");
    EXPECT_EQ(os_appdata_dir(), "/elsewhere/config");
  }
  {
    // A relative XDG_CONFIG_HOME is ignored, and an empty one below counts as unset; both fall
    // back to .config under HOME.
    ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(os_appdata_dir(), "/home/someone/.config");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", "");
    EXPECT_EQ(os_appdata_dir(), "/home/someone/.config");
    // Declared inside the block so that XDG_CONFIG_HOME is still empty: with neither variable
    // usable the answer is an empty string. HOME must be back after the block, as the next check
    // relies on it.
    ScopedEnv no_home("HOME", nullptr);
    EXPECT_EQ(os_appdata_dir(), "");
    EXPECT_EQ(os_home_dir(), "");
  }
  EXPECT_EQ(os_home_dir(), "/home/someone");
  {
    ScopedEnv tmp("TMPDIR", dir.c_str());
    EXPECT_EQ(os_temp_dir(), dir.string());
  }
  ScopedEnv tmp("TMPDIR", nullptr);
  EXPECT_EQ(os_temp_dir(), "/tmp");
  EXPECT_EQ(os_getenv("QND_SURELY_UNSET_VARIABLE"), "");
}

TEST_F(OsTest, AppDirIsTheProgramFolderUnlessAppdirNamesAFolder) {
  std::string exe = os_program_path();
  // Ties the test to its binary's name; renaming the build target breaks this line.
  EXPECT_EQ(fs::path(exe).filename(), "core_os_test");
  std::string exe_dir = fs::path(exe).parent_path().string() + "/";

  const char* plain[] = {"core_os_test"};
  set_app_dir(1, plain);
  EXPECT_EQ(app_dir, exe_dir);

  std::string folder = dir.string();
  const char* override_args[] = {"core_os_test", "-appdir", folder.c_str()};
  // The given folder has no trailing slash; app_dir must end in one, so it is added.
  set_app_dir(3, override_args);
  EXPECT_EQ(app_dir, folder + "/");

  std::string missing = path("missing");
  const char* missing_args[] = {"core_os_test", "-appdir", missing.c_str()};
  // A folder that does not exist is passed over. Coming after a successful override, this also
  // shows that app_dir is computed afresh and does not keep the earlier folder.
  set_app_dir(3, missing_args);
  EXPECT_EQ(app_dir, exe_dir);

  // The option counts only as the first argument; behind "game.rpg" it is ignored.
  const char* later_args[] = {"core_os_test", "game.rpg", "-appdir", folder.c_str()};
  set_app_dir(4, later_args);
  EXPECT_EQ(app_dir, exe_dir);
}

TEST_F(OsTest, CurrentFolderChangesAndComesBack) {
  std::string before = os_get_cwd();
  EXPECT_EQ(before, fs::current_path().string());
  ASSERT_TRUE(os_set_cwd(dir.string()));
  // The system reports the folder with symbolic links resolved, and the temporary folder may be
  // reached through one, so the expected path is made canonical.
  EXPECT_EQ(fs::path(os_get_cwd()), fs::canonical(dir));
  // Other tests in the process share the working folder, so it has to be restored; the failed
  // change below must leave it alone.
  ASSERT_TRUE(os_set_cwd(before));
  EXPECT_FALSE(os_set_cwd(path("missing")));
  EXPECT_EQ(os_get_cwd(), before);
}

TEST(OsErrors, ErrorTexts) {
  EXPECT_EQ(win_error_str(ENOENT), "No such file or directory");
  // 99999 is 0x1869f, a number without a text. The second code, 0x16, is 22 or EINVAL, the error
  // of the text lookup itself.
  EXPECT_EQ(win_error_str(99999), "error 0x1869f; FormatMessage failed: error 0x16");
  // The forms without an argument read errno, so it is set immediately before each call.
  errno = EACCES;
  EXPECT_EQ(win_error_str(), "Permission denied");
  errno = EEXIST;
  EXPECT_EQ(errno_str(), "File exists");
}

TEST(OsSystemInfo, VersionTextAndCodePage) {
  std::string version = windows_version_text();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(version.rfind("Linux ", 0), 0u) << version;
  EXPECT_EQ(system_info_text().rfind(version + ", character set: ", 0), 0u) << system_info_text();
  EXPECT_EQ(running_on_wine(), nullptr);
  EXPECT_EQ(is_windows_9x(), 0);
  int w = -5, h = -5;
  get_screen_size(&w, &h);
  EXPECT_LT(w, 1);
  EXPECT_LT(h, 1);
}

TEST(OsDynamic, ImportsAndLibraries) {
  // The init call records its calling thread as the main one. Running it first on another thread
  // proves that, and the second call puts this thread back for whatever runs later.
  std::thread([] { os_dynamic_imports_init(); }).join();
  EXPECT_NE(main_thread_id, std::this_thread::get_id());
  os_dynamic_imports_init();
  EXPECT_EQ(main_thread_id, std::this_thread::get_id());
  // These entry points do not exist on Linux, so the pointers stay null even after the init call.
  EXPECT_EQ(GetProcessMemoryInfo, nullptr);
  EXPECT_EQ(SHGetSpecialFolderPathA, nullptr);

  // The C library is loaded in every process; a made-up one in none.
  void* libc = dylib_noload("libc.so.6");
  EXPECT_NE(libc, nullptr);
  EXPECT_NE(dylib_symbol(libc, "strlen"), nullptr);
  EXPECT_EQ(dylib_symbol(libc, "no_such_entry_point_here"), nullptr);
  dylib_free(libc);
  EXPECT_EQ(dylib_noload("libqnd_not_a_real_library.so"), nullptr);
  EXPECT_EQ(dylib_load("libqnd_not_a_real_library.so"), nullptr);
}

TEST(OsTls, EachThreadSeesItsOwnValue) {
  int a = tls_new();
  int b = tls_new();
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  int main_value = 1, other_value = 2;
  EXPECT_EQ(tls_get(a), nullptr);
  tls_set(a, &main_value);

  // Both start with the opposite of the expected value, so the checks cannot pass unless the
  // thread really wrote them.
  void* seen_before = &main_value;
  void* seen_after = nullptr;
  std::thread([&] {
    seen_before = tls_get(a);
    tls_set(a, &other_value);
    seen_after = tls_get(a);
  }).join();
  EXPECT_EQ(seen_before, nullptr);
  EXPECT_EQ(seen_after, &other_value);
  EXPECT_EQ(tls_get(a), &main_value);
  // Slot b was never set, so a value here would mean that the two slots share storage.
  EXPECT_EQ(tls_get(b), nullptr);
  EXPECT_EQ(tls_get(-1), nullptr);
  tls_free(a);
  tls_free(b);
}

TEST(OsFixed, ByteSwap) {
  static_assert(byteswap64(0x0102030405060708ull) == 0x0807060504030201ull);
  EXPECT_EQ(byteswap64(0xFF), 0xFF00000000000000ull);
}

TEST_F(OsTest, ClipboardInsideTheProcess) {
  // Without a display no outside program is involved, and the text is kept in the process.
  ScopedEnv display("DISPLAY", nullptr);
  EXPECT_EQ(WinGetClipboardText(nullptr), "");
  EXPECT_FALSE(WinClipboardHasText(nullptr));
  const struct {
    const char* set;
    const char* got;
  } cases[] = {
      {"a\nb", "a\r\nb"},       // a bare line feed gets its carriage return
      {"a\r\nb", "a\r\nb"},     // but never a second one
      {"\nx\n", "\r\nx\r\n"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
  };
  for (const auto& c : cases) {
    // The clipboard calls answer 0 for success and -1 for failure, the reverse of the lock and
    // rename functions.
    EXPECT_EQ(WinSetClipboardText(nullptr, c.set), 0);
    EXPECT_EQ(WinGetClipboardText(nullptr), c.got) << c.set;
    EXPECT_TRUE(WinClipboardHasText(nullptr));
  }
  // Setting an empty text works, but it counts as having no text.
  EXPECT_EQ(WinSetClipboardText(nullptr, ""), 0);
  EXPECT_FALSE(WinClipboardHasText(nullptr));
}

// A stand-in "xclip" that keeps the clipboard in a file and records its
// arguments, so the X path runs without an X server.
class FakeXclip : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    fs::create_directory(dir / "bin");
    // Arguments are recorded before anything can fail, each followed by "|", one line per call.
    // The third argument picks the direction: -i stores standard input, -o prints the file or
    // exits with 1 if nothing was stored. The exec makes sleep take over the script's process, so
    // stopping that process ends the wait with no child left behind.
    write_file(dir / "bin" / "xclip",
               "#!/bin/sh\n"
               "printf '%s|' \"$@\" >> \"$FAKE_CLIP.args\"; echo >> \"$FAKE_CLIP.args\"\n"
               "[ -n \"$FAKE_CLIP_FAIL\" ] && exit 3\n"
               "[ -n \"$FAKE_CLIP_HANG\" ] && exec sleep 60\n"
               "case \"$3\" in\n"
               "  -i) cat > \"$FAKE_CLIP\" ;;\n"
               "  -o) [ -f \"$FAKE_CLIP\" ] || exit 1; cat \"$FAKE_CLIP\" ;;\n"
               "esac\n");
    fs::permissions(dir / "bin" / "xclip", fs::perms::owner_all);
    const char* old_path = std::getenv("PATH");
    std::string search = (dir / "bin").string() + ":" + (old_path ? old_path : "/usr/bin:/bin");
    path_var = std::make_unique<ScopedEnv>("PATH", search.c_str());
    // A display name is enough to choose the xclip route; nothing connects to it.
    display = std::make_unique<ScopedEnv>("DISPLAY", ":99");
    clip = std::make_unique<ScopedEnv>("FAKE_CLIP", path("clip").c_str());
  }
  void TearDown() override {
    // The variables are put back in reverse order, before the base removes the folder that PATH
    // and FAKE_CLIP point into.
    clip.reset();
    display.reset();
    path_var.reset();
    OsTest::TearDown();
  }
  std::unique_ptr<ScopedEnv> path_var, display, clip;
};

TEST_F(FakeXclip, TextGoesThroughXclipUnchangedAndWithoutAShell) {
  EXPECT_EQ(WinGetClipboardText(nullptr), "");  // nothing owns the clipboard yet
  EXPECT_FALSE(WinClipboardHasText(nullptr));

  // Full of shell syntax: if the text ever reached a command line, the touch would leave a file
  // called "pwned", looked for below in both the working folder and the test folder.
  const std::string text = "line $(touch pwned) `x`\nnext; 'q' \"r\"";
  EXPECT_EQ(WinSetClipboardText(nullptr, text), 0);
  // The line feed stays bare here, unlike in the clipboard kept inside the process.
  EXPECT_EQ(read_file(dir / "clip"), text);
  EXPECT_EQ(WinGetClipboardText(nullptr), text);
  EXPECT_TRUE(WinClipboardHasText(nullptr));
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  std::string args = read_file(dir / "clip.args");
  EXPECT_EQ(args.substr(0, args.find('\n')), "-selection|clipboard|-o|");
  // The line ends straight after -i, so the text went through standard input and not as an
  // argument.
  EXPECT_NE(args.find("-selection|clipboard|-i|\n"), std::string::npos) << args;
}

TEST_F(FakeXclip, AFailingXclipIsReported) {
  ScopedEnv fail("FAKE_CLIP_FAIL", "1");
  EXPECT_EQ(WinSetClipboardText(nullptr, "x"), -1);
  EXPECT_NE(log().find("Couldn't set clipboard data: xclip exit status 3"), std::string::npos)
      << log();
  EXPECT_EQ(WinGetClipboardText(nullptr), "");
}

TEST_F(FakeXclip, AnXclipThatNeverAnswersIsStoppedAndGivesNoText) {
  // The script now sleeps for 60 seconds in both directions, so reading and setting each have to
  // give up by themselves.
  ScopedEnv hang("FAKE_CLIP_HANG", "1");
  EXPECT_EQ(WinGetClipboardText(nullptr), "");
  EXPECT_EQ(WinSetClipboardText(nullptr, "x"), -1);
  EXPECT_NE(log().find("Couldn't set clipboard data: xclip timed out"), std::string::npos) << log();
}
