// Finding and downloading helper programs. Downloads come from a local HTTP
// server (python3's) on 127.0.0.1, fetched with the curl or wget installed
// here; the tests that need them skip when they are missing.
#include "core/helper_programs.h"
#include "core/needs_savegame.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/debuglog.h"
#include "core/os.h"
#include "core/sha256.h"
#include "storage/settings.h"
#include "support/core_state_hooks.h"
#include "support/sha_digests.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so asking for a log that does not exist
// yet is harmless.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const fs::path& p, const std::string& bytes, bool executable = false) {
  fs::create_directories(p.parent_path());
  {
    // The inner scope closes the stream, so the bytes are on file before the permissions change or
    // a caller starts the program.
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  if (executable) fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

std::string digest_of(const std::string& bytes) {
  uint8_t digest[32];
  sha256_bytes(bytes.data(), bytes.size(), digest);
  return sha256_hex(digest);
}

// The PATH the tests started with, before any test replaced it.
const std::string startup_path = std::getenv("PATH") ? std::getenv("PATH") : "";

// The real program of that name on that PATH.
std::string system_program(const std::string& name) {
  const std::string& path = startup_path;
  size_t start = 0;
  // The comparison includes the end so that the last entry is tried as well. For "/usr/bin:/bin"
  // (13 characters) start goes 0, 9, 14, and 14 ends the loop.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string candidate = path.substr(start, end - start) + "/" + name;
    start = end + 1;
    if (os_is_executable_file(candidate)) return candidate;
  }
  return "";
}

// Starts a program of the system with the PATH the tests started with (a
// python3 found there may be a wrapper that needs it).
int spawn_with_startup_path(const std::vector<std::string>& argv, int& error) {
  // Copied into a string because setenv may invalidate the pointer that getenv returned.
  std::string test_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", startup_path.c_str(), 1);
  int pid = os_spawn_process(argv, "", "", error);
  // The PATH can go back right after the spawn, since the child already has its own environment.
  setenv("PATH", test_path.c_str(), 1);
  return pid;
}

// Counts how often the download question came up, which lets a test tell a refusal before the
// question from a declined one. SetUp sets it back to zero.
int questions_asked = 0;
bool answer_yes(const std::string&) {
  ++questions_asked;
  return true;
}
bool answer_no(const std::string&) {
  ++questions_asked;
  return false;
}

// Gives each test a temporary folder with an app folder, a bin folder that is the whole PATH, a
// log and a settings file. The program's global paths point into it, so programs installed on the
// machine cannot change a result.
class HelperProgramsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_debug_log_state();
    reset_os_state();
    std::random_device rd;
    dir = fs::temp_directory_path() / ("qnd_helpers_" + std::to_string(rd() % 1000000));
    fs::create_directories(dir / "app");
    fs::create_directories(dir / "bin");
    // The trailing slash matters because file names are appended directly to log_dir.
    log_dir = dir.string() + "/";
    app_dir = (dir / "app").string() + "/";
    global_config_file = (dir / "quendaro_config.ini").string();
    game_config_file.clear();
    old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Only what a test puts into bin is on the PATH.
    setenv("PATH", (dir / "bin").c_str(), 1);
    questions_asked = 0;
    set_download_question_for_tests(answer_yes);
  }
  // Restores the process-wide state that later tests would otherwise inherit, and removes the
  // folder last.
  void TearDown() override {
    set_download_question_for_tests(nullptr);
    setenv("PATH", old_path.c_str(), 1);
    reset_debug_log_state();
    reset_os_state();
    global_config_file.clear();
    std::error_code ec;
    // The error_code form does not throw, so a leftover that cannot be deleted does not fail the
    // test.
    fs::remove_all(dir, ec);
  }
  // Returns everything logged so far. A test that expects the same text twice has to search only
  // the part that was added.
  std::string log() const { return read_file(dir / "g_debug.txt"); }
  std::string support(const std::string& name) const {
    return (dir / "app" / "support" / name).string();
  }
  // Replaces the whole settings file, so a test that changes one setting has to repeat the others.
  void settings(const std::string& lines) { write_file(global_config_file, lines); }
  // Puts the system's program of that name on the test's PATH.
  bool provide(const std::string& name) {
    std::string real = system_program(name);
    if (real.empty()) return false;
    // Throws if the link already exists, so each name can be provided only once per test.
    fs::create_symlink(real, dir / "bin" / name);
    return true;
  }

  fs::path dir;
  std::string old_path;
};

}  // namespace

TEST(HelperProgramText, HostNamesAndTables) {
  struct {
    const char* url;
    const char* host;
  } hosts[] = {
      {"https://example.org/support/zip.zip", "example.org"},
      {"http://127.0.0.1:8080/x", "127.0.0.1:8080"},
      {"example.org/a/b", "example.org"},
      {"ftp://host", "host"},
      {"", ""},
  };
  // The host keeps its port, a missing scheme is accepted, and an empty address gives an empty
  // host.
  for (const auto& h : hosts) EXPECT_EQ(url_hostname(h.url), h.host) << h.url;

  std::string text;
  // The packing of the number differs by helper: 3.0 of zip is 300, while 1.3.12 of gzip is 10312.
  // Such numbers can be compared only within one helper.
  EXPECT_EQ(helper_min_version("zip", &text), 300);
  EXPECT_EQ(text, "3.0");
  EXPECT_EQ(helper_min_version("gzip", &text), 10312);
  EXPECT_EQ(text, "1.3.12");
  EXPECT_EQ(helper_min_version("rcedit", &text), 10101);
  // No minimum gives 0 and also empties the text, which still held rcedit's version from the call
  // before.
  EXPECT_EQ(helper_min_version("gifsicle", &text), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(helper_debian_package("jpegtran"), "libjpeg-turbo-progs");
  EXPECT_EQ(helper_debian_package("gifsicle"), "gifsicle");
  EXPECT_EQ(helper_debian_package("rcedit"), "");
  EXPECT_EQ(support_download_url_key("unzip"), "support.download_url.unzip");
  EXPECT_EQ(support_download_sha256_key("unzip"), "support.download_sha256.unzip");
}

// The version comes from a file beside the program, named after it with "-version.txt". The first
// line is the number to compare and the second the text to show. Anything unusable gives 0, and a
// missing text gives "<unknown>".
TEST_F(HelperProgramsTest, VersionFilesGiveTheVersion) {
  struct {
    const char* contents;  // null: no file
    int version;
    const char* text;
  } cases[] = {
      {"312\r\n3.1.2\r\n", 312, "3.1.2"},
      {"299\n2.99", 299, "2.99"},
      {"300\n", 0, "<unknown>"},
      {"three\nthree\n", 0, "three"},
      {nullptr, 0, "<unknown>"},
  };
  for (const auto& c : cases) {
    // Removes the previous case's file; otherwise the case without a file would read old contents.
    fs::remove(dir / "zip-version.txt");
    if (c.contents) write_file(dir / "zip-version.txt", c.contents);
    std::string text;
    EXPECT_EQ(read_helper_version((dir / "zip").string(), text), c.version);
    EXPECT_EQ(text, c.text);
  }
}

// The program's own folder wins over support, and support wins over the PATH. The second argument,
// false here, means that no download is offered when nothing is found.
TEST_F(HelperProgramsTest, HelpersAreFoundBesideTheProgramInSupportAndOnThePath) {
  write_file(dir / "app" / "gifsicle", "#!/bin/sh\n", true);
  write_file(support("gifsicle"), "#!/bin/sh\n", true);
  write_file(support("jpegtran"), "#!/bin/sh\n", true);
  write_file(dir / "bin" / "jpegtran", "#!/bin/sh\n", true);
  write_file(dir / "bin" / "unzip", "#!/bin/sh\n", true);
  write_file(support("gzip"), "not runnable");  // no execute permission
  write_file(dir / "bin" / "gzip", "#!/bin/sh\n", true);

  EXPECT_EQ(find_runnable_exe("gifsicle", false), (dir / "app" / "gifsicle").string());
  // This lookup passes over the copy in the program's own folder and gives the one in support.
  EXPECT_EQ(find_helper_app("gifsicle", false), support("gifsicle"));
  EXPECT_EQ(find_runnable_exe("jpegtran", false), support("jpegtran"));
  EXPECT_EQ(find_runnable_exe("unzip", false), (dir / "bin" / "unzip").string());
  // A helper with a minimum version is never taken from the PATH.
  EXPECT_EQ(find_runnable_exe("gzip", false), "");
  EXPECT_EQ(find_runnable_exe("curl", false), "");
  // A relative PATH entry (the current folder) is not searched.
  setenv("PATH", ".", 1);
  std::error_code ec;
  fs::path here = fs::current_path();
  // Moves into the folder that does hold unzip, so only skipping the relative entry can give an
  // empty result. The current folder belongs to the whole process and is put back right after.
  fs::current_path(dir / "bin");
  EXPECT_EQ(find_runnable_exe("unzip", false), "");
  fs::current_path(here);
  // Error lines in the log start with "! ", so their absence shows that a plain miss is not
  // reported as an error.
  EXPECT_EQ(log().find("! "), std::string::npos) << log();
}

TEST_F(HelperProgramsTest, AnOldSupportCopyIsIgnoredAndADownloadOffered) {
  write_file(support("zip"), "#!/bin/sh\n", true);
  write_file(support("zip-version.txt"), "299\n2.99\n");
  EXPECT_EQ(find_runnable_exe("zip", false), "");
  EXPECT_NE(log().find("Ignoring " + support("zip") + " which is version 299, need version 300"),
            std::string::npos)
      << log();
  // With no version file it counts as version 0.
  fs::remove(support("zip-version.txt"));
  reset_debug_log_state();
  log_dir = dir.string() + "/";
  // Nothing has to listen at this address. The lookup stops before any fetch, first for want of a
  // digest and later because the question is answered with no.
  settings("support.download_url.zip = http://127.0.0.1:9/zip.zip\n");
  set_download_question_for_tests(answer_no);
  EXPECT_EQ(find_runnable_exe("zip", true), "");
  EXPECT_NE(log().find("which is version 0, need version 300"), std::string::npos) << log();
  // No digest is pinned: the user is not even asked.
  EXPECT_EQ(questions_asked, 0);
  EXPECT_NE(log().find("! Unable to download zip.zip: no SHA-256 digest of it is pinned "
                       "(setting support.download_sha256.zip)"),
            std::string::npos)
      << log();
  // Any 64 hex digits will do, as nothing is fetched to compare with them. The address is repeated
  // because the file is written anew.
  settings("support.download_url.zip = http://127.0.0.1:9/zip.zip\n"
           "support.download_sha256.zip = " + std::string(64, 'a') + "\n");
  EXPECT_EQ(find_runnable_exe("zip", true), "");
  EXPECT_EQ(questions_asked, 1);  // declined: nothing else happens
  // Declining leaves the outdated copy in place, although it is still not used.
  EXPECT_TRUE(fs::exists(support("zip")));
}

TEST_F(HelperProgramsTest, WithoutAnAddressTheDebianPackageIsNamed) {
  struct {
    const char* helper;
    const char* message;
  } cases[] = {
      {"jpegtran", "! jpegtran was not found. It is in the Debian package 'libjpeg-turbo-progs': "
                   "install it with \"apt install libjpeg-turbo-progs\""},
      {"gifsicle", "! gifsicle was not found. It is in the Debian package 'gifsicle'"},
      {"unzip", "! unzip was not found. It is in the Debian package 'unzip'"},
      {"rcedit", "! rcedit was not found, and no download address is set for it (setting "
                 "support.download_url.rcedit)"},
  };
  // No settings file exists in this test, so each helper lacks an address. The message then
  // depends on whether a Debian package is known for it, which rcedit does not have.
  for (const auto& c : cases) {
    EXPECT_EQ(find_runnable_exe(c.helper, true), "") << c.helper;
    EXPECT_NE(log().find(c.message), std::string::npos) << log();
  }
  // Shown to the player too, and never a question.
  EXPECT_NE(log().find("notification: jpegtran was not found."), std::string::npos) << log();
  EXPECT_EQ(questions_asked, 0);
}

// An address that starts with a dash would reach curl or wget as an option, and a file address
// would read the local disk. Both are refused before the user is asked.
TEST_F(HelperProgramsTest, OnlyWebAddressesAreFetched) {
  settings("support.download_url.unzip = -o/etc/passwd\n"
           "support.download_sha256.unzip = " + std::string(64, 'a') + "\n");
  EXPECT_EQ(download_support_util("unzip", ""), "");
  EXPECT_NE(log().find("the address must begin with http:// or https://"), std::string::npos);
  // Called directly to show that download_file checks the scheme itself and does not rely on the
  // installer's check.
  EXPECT_FALSE(download_file("file:///etc/passwd", (dir / "x").string()));
  EXPECT_FALSE(fs::exists(dir / "x"));
  EXPECT_EQ(questions_asked, 0);
}

// The line has room for three files separated by spaces. Only two are given here, which leaves two
// spaces before "to".
TEST_F(HelperProgramsTest, EmailIsOnlyLogged) {
  email_files("author@example.org", "Bug", "It broke", "a.rsav", "g_debug.txt");
  std::string text = log();
  EXPECT_NE(text.find("Emailing a.rsav g_debug.txt  to author@example.org"), std::string::npos);
  EXPECT_NE(text.find(" subject: 'Bug' body: 'It broke'"), std::string::npos);
  EXPECT_NE(text.find("! email_files only supported on Android"), std::string::npos);
}

// What a script's request to send a save to the author attaches, and the
// defaults it fills in; the prefix may not reach outside the save folder.
TEST_F(HelperProgramsTest, EmailSaveToDeveloperAttachesTheSaveAndTheLogs) {
  // The fixture does not look after savedir, so the test keeps the old value and puts it back at
  // the end.
  const std::string saved_savedir = savedir;
  fs::create_directories(dir / "saves");
  savedir = (dir / "saves").string();
  std::ofstream(dir / "saves" / "2.rsav") << "save";
  std::ofstream(dir / "saves" / "pre3.rsav") << "save";
  const std::string log_file = log_dir + "g_debug.txt";
  // The save's name is the prefix, the slot and ".rsav", so slot 3 with "pre" is pre3.rsav. An
  // unused attachment leaves its separating space behind, hence the three spaces where nothing is
  // attached.
  struct Case {
    int slot;
    const char* prefix;
    bool with_archive;
    std::string attached;   // the "Emailing ..." line up to " to "
  } cases[] = {
      {2, "", false, "Emailing " + savedir + "/2.rsav " + log_file + " "},
      {2, "", true, "Emailing " + savedir + "/2.rsav " + log_file + " " + log_dir + "g_debug_archive.txt"},
      {3, "pre", false, "Emailing " + savedir + "/pre3.rsav " + log_file + " "},
      {5, "", true, "Emailing   "},    // no such save: nothing attached
      {-1, "", true, "Emailing   "},    // no slot
      {-1, "../", true, "Emailing   "}, // the prefix only matters with a slot
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attached);
    // Clears what an earlier case left, because the archive is attached whenever it exists.
    fs::remove(dir / "g_debug_archive.txt");
    if (c.with_archive) std::ofstream(dir / "g_debug_archive.txt") << "old";
    // Only text logged after this point is searched. Several cases expect the same line, so an
    // earlier one could otherwise satisfy a later case.
    const size_t before = log().size();
    email_save_to_developer(c.slot, c.prefix, "", "");
    const std::string text = log().substr(before);
    EXPECT_NE(text.find(c.attached + " to "), std::string::npos) << text;
    EXPECT_NE(text.find(" subject: ' feedback' body: '(Please include a helpful description of the "
                        "problem here)'"),
              std::string::npos)
        << text;
  }
  // Given texts are kept; a prefix with a folder part is refused.
  size_t before = log().size();
  email_save_to_developer(2, "", "Stuck", "On the bridge");
  EXPECT_NE(log().substr(before).find(" subject: 'Stuck' body: 'On the bridge'"), std::string::npos);
  // Both kinds of slash are refused, also in the middle of a prefix, and the refusal comes before
  // anything is mailed.
  for (const char* prefix : {"../", "sub/", "a\\b"}) {
    before = log().size();
    email_save_to_developer(2, prefix, "", "");
    const std::string text = log().substr(before);
    EXPECT_NE(text.find("EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Emailing"), std::string::npos) << prefix;
  }
  savedir = saved_savedir;
}

// ---------------------------------------------------------------------------
// Downloads from a local server

namespace {

// python3's HTTP server on a free port of 127.0.0.1, serving one folder.
class LocalServer {
 public:
  // Does not throw when python3 is missing or fails to start. The object is then simply not
  // running, which callers have to check before using url().
  LocalServer(const fs::path& served, const fs::path& work) {
    std::string python = system_program("python3");
    if (python.empty()) return;
    // The server picks the port itself and names it in a file, renamed into
    // place only once it is listening.
    const std::string script =
        "import http.server, os, sys\n"
        "os.chdir(sys.argv[1])\n"
        "class Quiet(http.server.SimpleHTTPRequestHandler):\n"
        "    def log_message(self, *a): pass\n"
        "s = http.server.HTTPServer(('127.0.0.1', 0), Quiet)\n"
        "open(sys.argv[2] + '.tmp', 'w').write(str(s.server_address[1]))\n"
        "os.rename(sys.argv[2] + '.tmp', sys.argv[2])\n"
        "s.serve_forever()\n";
    fs::path port_file = work / "port.txt";
    int error = 0;
    pid_ = spawn_with_startup_path({python, "-c", script, served.string(), port_file.string()},
                                   error);
    if (pid_ < 0) return;
    // Waits for the port file for at least 3000 times 5 ms, which is 15 seconds, before giving up.
    for (int tries = 0; tries < 3000 && !fs::exists(port_file); ++tries) {
      int code = 0;
      // A timeout of 0 only polls. Once the process has ended, pid_ goes back to -1 so that the
      // destructor does not signal a process id that is no longer ours.
      if (os_wait_process(pid_, 0, code, error) != 0) {  // it ended: no server
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // After a timeout the file is missing and port_ stays empty, so running() is false while the
    // destructor still stops the process.
    port_ = read_file(port_file);
  }
  ~LocalServer() {
    if (pid_ < 0) return;
    int error = 0, code = 0;
    os_kill_process(pid_, error);
    // Waiting after the kill collects the ended process, so no zombie is left and the folder is no
    // longer in use when it is deleted.
    os_wait_process(pid_, -1, code, error);
  }
  bool running() const { return pid_ >= 0 && !port_.empty(); }
  std::string url(const std::string& name) const {
    return "http://127.0.0.1:" + port_ + "/" + name;
  }

 private:
  int pid_ = -1;
  std::string port_;
};

}  // namespace

// Adds a running local server and a link to the installed fetchers to the helper fixture. Tests
// put files into the served folder and pin an address and digest for them.
class DownloadTest : public HelperProgramsTest {
 protected:
  void SetUp() override {
    HelperProgramsTest::SetUp();
    // The single | is deliberate: both links have to be made, and || would skip wget as soon as
    // curl was found.
    have_fetcher = provide("curl") | provide("wget");
    // Skipping here leaves server null and keeps the test body from running. TearDown still runs,
    // and resetting a null pointer does nothing.
    if (!have_fetcher) GTEST_SKIP() << "neither curl nor wget is installed";
    fs::create_directories(dir / "served");
    server = std::make_unique<LocalServer>(dir / "served", dir);
    if (!server->running()) GTEST_SKIP() << "python3 cannot serve files here";
  }
  void TearDown() override {
    // The server stops before the base class deletes the folder it serves from.
    server.reset();
    HelperProgramsTest::TearDown();
  }
  // Writes the address and digest as the only settings, replacing any earlier ones. The server
  // must be running, since its port is part of the address.
  void pin(const std::string& name, const std::string& file, const std::string& digest) {
    settings(support_download_url_key(name) + " = " + server->url(file) + "\n" +
             support_download_sha256_key(name) + " = " + digest + "\n");
  }

  bool have_fetcher = false;
  std::unique_ptr<LocalServer> server;
};

TEST_F(DownloadTest, AProgramWithItsPinnedDigestIsInstalled) {
  const std::string program = "#!/bin/sh\necho fake unzip\n";
  // Served under another name than the one it is installed as.
  write_file(dir / "served" / "unzip-6.0", program);
  // Letter case of the pinned digest does not matter.
  std::string digest = digest_of(program);
  for (char& ch : digest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  pin("unzip", "unzip-6.0", digest);

  EXPECT_EQ(find_runnable_exe("unzip", true), support("unzip"));
  EXPECT_EQ(questions_asked, 1);
  EXPECT_EQ(read_file(support("unzip")), program);
  // HTTP carries no file permissions, so the installer has to make the program executable itself.
  EXPECT_TRUE(os_is_executable_file(support("unzip")));
  EXPECT_FALSE(fs::exists(support("unzip-6.0")));
  // A bare program brings no version file, which is why the version reads <unknown> and 0.
  EXPECT_NE(log().find("Downloaded " + support("unzip") + " version <unknown> (0)"),
            std::string::npos)
      << log();
}

// The served bytes and the pinned digest come from different scripts, so the fetch succeeds and
// only the comparison fails. The file must not survive that, or a later lookup would find it in
// support.
TEST_F(DownloadTest, AWrongDigestDeletesTheDownloadAndIsReported) {
  write_file(dir / "served" / "unzip", "#!/bin/sh\necho tampered\n");
  const std::string wanted = digest_of("#!/bin/sh\necho the real one\n");
  pin("unzip", "unzip", wanted);

  EXPECT_EQ(download_support_util("unzip", ""), "");
  EXPECT_FALSE(fs::exists(support("unzip")));
  const std::string got = digest_of("#!/bin/sh\necho tampered\n");
  EXPECT_NE(log().find("! Unable to download unzip: its SHA-256 digest " + got +
                       " is not the pinned " + wanted + "; the download was deleted"),
            std::string::npos)
      << log();
  EXPECT_NE(log().find("notification: Unable to download unzip: its SHA-256"), std::string::npos);
}

TEST_F(DownloadTest, AnOlderCopyIsNeverUsedInPlaceOfTheDownload) {
  // A copy with the pinned digest from an earlier run, newer than the
  // server's file, must not stand in for what the server now sends.
  const std::string good = "#!/bin/sh\necho good\n";
  write_file(dir / "served" / "gifsicle.zip", "not the pinned archive");
  // With a server file two days old, a fetcher that takes only newer files would keep the local
  // copy. That copy matches the pinned digest, so the mistake would look like a success.
  fs::last_write_time(dir / "served" / "gifsicle.zip",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  write_file(support("gifsicle.zip"), good);
  pin("gifsicle", "gifsicle.zip", digest_of(good));

  EXPECT_EQ(download_support_util("gifsicle", ""), "");
  // Neither the earlier copy nor the fetched one may remain, even though the earlier one had the
  // right digest.
  EXPECT_FALSE(fs::exists(support("gifsicle.zip")));
  EXPECT_FALSE(fs::exists(support("gifsicle")));
  EXPECT_NE(log().find("is not the pinned"), std::string::npos) << log();
}

TEST_F(DownloadTest, AMissingFileOnTheServerFailsWithEveryMessage) {
  // The digest plays no part here, since the fetch fails before there is anything to compare.
  pin("unzip", "nothing-here", digest_of("x"));
  EXPECT_EQ(download_support_util("unzip", ""), "");
  EXPECT_FALSE(fs::exists(support("unzip")));
  std::string text = log();
  // Each fetcher that failed, then the end of download_file, then the
  // installer: each an error line and a notification.
  std::vector<std::string> expected;
  // Only fetchers that are installed can report a failure, and wget is expected ahead of curl.
  if (!system_program("wget").empty()) expected.push_back("ERROR: wget download failed: ");
  if (!system_program("curl").empty()) expected.push_back("ERROR: curl download failed: ");
  expected.push_back("Could not download (with neither 'wget' nor 'curl')");
  expected.push_back("Unable to download unzip");
  size_t at = 0;
  for (const auto& message : expected) {
    // Each search starts where the last one ended, so the test checks the order of the messages
    // and not just their presence.
    at = text.find("! " + message, at);
    ASSERT_NE(at, std::string::npos) << message << "\n" << text;
    at = text.find("notification: " + message, at);
    ASSERT_NE(at, std::string::npos) << message << "\n" << text;
  }
}

TEST_F(DownloadTest, AZipIsUnpackedIntoTheSupportFolder) {
  if (!provide("unzip")) GTEST_SKIP() << "unzip is not installed";
  // Not empty here, because SetUp skips the test when the server cannot run without python3.
  std::string python = system_program("python3");
  // The archive, made by python3's zipfile, with a folder inside it that the
  // unpacking must drop and a program without its execute permission.
  const std::string script =
      "import sys, zipfile\n"
      "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
      "i = zipfile.ZipInfo('gifsicle-1.9/GIFSICLE')\n"
      "i.create_system = 0\n"  // made on DOS: unzip lower-cases the name
      "z.writestr(i, '#!/bin/sh\\necho gifsicle\\n')\n"
      "z.writestr('gifsicle-1.9/gifsicle-version.txt', '195\\n1.95\\n')\n"
      "z.close()\n";
  // Starting at -1 keeps an exit code that was never filled in from passing as success.
  int error = 0, code = -1;
  int pid =
      spawn_with_startup_path({python, "-c", script, (dir / "served" / "gifsicle.zip").string()},
                              error);
  ASSERT_GE(pid, 0);
  ASSERT_EQ(os_wait_process(pid, -1, code, error), 1);
  ASSERT_EQ(code, 0);
  // Computed from the finished archive and not fixed in advance, because zipfile stores the
  // current time for the version file and so the bytes differ between runs.
  pin("gifsicle", "gifsicle.zip", digest_of(read_file(dir / "served" / "gifsicle.zip")));

  // The archive holds GIFSICLE in a folder, yet the program must end up directly in support under
  // its lower-case name, or the lookup after unpacking would miss it.
  EXPECT_EQ(find_runnable_exe("gifsicle", true), support("gifsicle"));
  EXPECT_EQ(read_file(support("gifsicle")), "#!/bin/sh\necho gifsicle\n");
  EXPECT_TRUE(os_is_executable_file(support("gifsicle")));
  EXPECT_FALSE(fs::exists(support("gifsicle.zip")));
  EXPECT_FALSE(fs::exists(dir / "app" / "support" / "gifsicle-1.9"));
  // The version file was unpacked beside the program, so its two lines supply 1.95 and 195 instead
  // of the <unknown> of a bare download.
  EXPECT_NE(log().find("Downloaded " + support("gifsicle") + " version 1.95 (195)"),
            std::string::npos)
      << log();
}
