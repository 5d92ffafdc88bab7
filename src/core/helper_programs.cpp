// Finding helper programs, and downloading the missing ones only when the
// settings pin what the download must be: a download is a program we are
// about to run, so an address alone is never enough.
#include "core/helper_programs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/cmdline_quote.h"
#include "core/debuglog.h"
#include "core/errors.h"
#include "core/helper_programs_state.h"
#include "core/needs_debug.h"
#include "core/os.h"
#include "core/paths.h"
#include "core/needs_storage.h"
#include "core/process.h"
#include "core/sha256.h"
#include "core/strutil.h"

namespace fs = std::filesystem;
using namespace helper_programs_state;

bool helper_programs_state::ask_with_prompt(const std::string& question) {
  return multichoice_prompt(question, {"Yes", "No"}, 0, -1, "download_win_support_util") == 0;
}
DownloadQuestionFn helper_programs_state::download_question = ask_with_prompt;

namespace {

const char* const kPressAnyKey = "\nPress any key...";

// Every failure on the way to a helper is an error line and one
// notification that waits for a key.
void report_failure(const std::string& message) {
  debug(message);
  notification(message + kPressAnyKey);
}

// Paths may come with "\" separators.
std::string normalize_separators(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(normalize_separators(path), ec);
}

void remove_file(const std::string& path) {
  std::error_code ec;
  fs::path p(normalize_separators(path));
  if (fs::is_regular_file(fs::symlink_status(p, ec)) || fs::is_symlink(fs::symlink_status(p, ec)))
    fs::remove(p, ec);
}

bool rename_over(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(normalize_separators(from), normalize_separators(to), ec);
  return !ec;
}

bool same_file_path(const std::string& a, const std::string& b) {
  std::error_code ec;
  fs::path pa = fs::absolute(normalize_separators(a), ec).lexically_normal();
  fs::path pb = fs::absolute(normalize_separators(b), ec).lexically_normal();
  return pa == pb;
}

bool is_web_address(const std::string& url) {
  std::string lower = url.substr(0, 8);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return std::tolower(ch); });
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
}

// 64 hex digits, lower-cased; "" when the text is not a SHA-256 digest.
std::string pinned_digest(const std::string& text) {
  std::string out;
  for (unsigned char ch : text) {
    if (std::isspace(ch)) continue;
    if (!std::isxdigit(ch)) return "";
    out += static_cast<char>(std::tolower(ch));
  }
  return out.size() == 64 ? out : "";
}

// Runs a helper with spawn_and_wait (failures reported, a pause on failure);
// "" on success, else the message for the user. Every path and address in
// arguments is quoted with escape_filename: the line is split into an
// argument vector, never read by a shell.
std::string run_helper(const std::string& program, const std::string& arguments) {
  return spawn_and_wait(program, arguments, true, 0, true);
}

std::string search_path(const std::string& name) {
  std::string path_var = os_getenv("PATH");
  size_t start = 0;
  while (start <= path_var.size()) {
    size_t end = path_var.find(':', start);
    if (end == std::string::npos) end = path_var.size();
    std::string dir = path_var.substr(start, end - start);
    start = end + 1;
    // An empty or relative entry would mean the current folder, which may
    // be a game's: only absolute folders are searched.
    if (dir.empty() || dir[0] != '/') continue;
    std::string candidate = dir + (dir.back() == '/' ? "" : "/") + name;
    if (os_is_executable_file(candidate)) return candidate;
  }
  return "";
}

}  // namespace

std::string support_download_url_key(const std::string& name) {
  return "support.download_url." + name;
}

std::string support_download_sha256_key(const std::string& name) {
  return "support.download_sha256." + name;
}

std::string helper_debian_package(const std::string& name) {
  static const struct {
    const char* helper;
    const char* package;
  } kPackages[] = {
      {"gifsicle", "gifsicle"}, {"jpegtran", "libjpeg-turbo-progs"}, {"unzip", "unzip"},
      {"zip", "zip"},           {"gzip", "gzip"},
  };
  for (const auto& entry : kPackages)
    if (name == entry.helper) return entry.package;
  return "";
}

int helper_min_version(const std::string& name, std::string* min_text) {
  static const struct {
    const char* helper;
    const char* text;
    int version;
  } kMinimums[] = {{"zip", "3.0", 300}, {"rcedit", "1.1.1", 10101}, {"gzip", "1.3.12", 10312}};
  for (const auto& entry : kMinimums) {
    if (name == entry.helper) {
      if (min_text) *min_text = entry.text;
      return entry.version;
    }
  }
  if (min_text) min_text->clear();
  return 0;
}

std::string url_hostname(const std::string& url) {
  std::string rest = url;
  size_t scheme = rest.find("://");
  if (scheme != std::string::npos) rest.erase(0, scheme + 3);
  size_t slash = rest.find('/');
  if (slash != std::string::npos) rest.erase(slash);
  return rest;
}

int read_helper_version(const std::string& exepath, std::string& versiontext) {
  std::ifstream in(normalize_separators(trimextension(exepath) + "-version.txt"));
  std::vector<std::string> lines;
  for (std::string line; lines.size() < 2 && std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (lines.size() < 2) {
    versiontext = "<unknown>";
    return 0;
  }
  versiontext = lines[1];
  return str2int(lines[0], 0);
}

std::string find_runnable_exe(const std::string& name, bool download_allowed,
                              const std::string& url) {
  if (!app_dir.empty() && os_is_executable_file(app_dir + name)) return app_dir + name;
  return find_helper_app(name, download_allowed, url);
}

std::string find_helper_app(const std::string& name, bool download_allowed,
                            const std::string& url) {
  std::string folder = get_support_dir(true);
  std::string support_copy = folder.empty() ? "" : folder + "/" + name;
  std::string min_text;
  int min_version = helper_min_version(name, &min_text);

  if (!support_copy.empty() && os_is_executable_file(support_copy)) {
    std::string version_text;
    int version = read_helper_version(support_copy, version_text);
    if (version >= min_version) return support_copy;
    debugline("Ignoring " + support_copy + " which is version " + std::to_string(version) +
              ", need version " + std::to_string(min_version));
  } else if (min_version == 0) {
    // A helper with a minimum version is never taken from the PATH: its
    // version cannot be checked there.
    std::string found = search_path(name);
    if (!found.empty()) return found;
  }

  if (!download_allowed) return "";
  std::string installed = download_support_util(name, url);
  if (installed.empty()) return "";
  std::string version_text;
  int version = read_helper_version(installed, version_text);
  debugline("Downloaded " + installed + " version " + version_text + " (" +
            std::to_string(version) + ")");
  if (version < min_version)
    showbug("Downloaded a fresh copy of " + name + " but it was only version " + version_text +
            ", expected >= " + min_text);
  return installed;
}

std::string download_support_util(const std::string& name, const std::string& url_given) {
  std::string folder = get_support_dir(true);
  if (folder.empty()) return "";  // already reported
  const std::string target = folder + "/" + name;
  // unzip cannot unpack itself: it comes as the program, the rest as zips.
  const bool is_program = name == "unzip";
  const std::string download_name = is_program ? name : name + ".zip";
  const std::string download = folder + "/" + download_name;

  std::string url = url_given.empty() ? read_config_str(support_download_url_key(name), "") : url_given;
  if (url.empty()) {
    std::string package = helper_debian_package(name);
    if (!package.empty())
      report_failure(name + " was not found. It is in the Debian package '" + package +
                     "': install it with \"apt install " + package + "\"");
    else
      report_failure(name + " was not found, and no download address is set for it (setting " +
                     support_download_url_key(name) + ")");
    return "";
  }
  if (!is_web_address(url)) {
    report_failure("Unable to download " + download_name + ": the address must begin with "
                   "http:// or https://: " + url);
    return "";
  }
  std::string digest = pinned_digest(read_config_str(support_download_sha256_key(name), ""));
  if (digest.empty()) {
    report_failure("Unable to download " + download_name +
                   ": no SHA-256 digest of it is pinned (setting " +
                   support_download_sha256_key(name) + ")");
    return "";
  }

  if (!download_question(name + " was not found (or incorrect version). Would you like to "
                         "automatically download it from " + url_hostname(url) + "?"))
    return "";

  // A copy left by an earlier run must not pass for the new download.
  remove_file(download);
  if (!download_file(url, download)) {
    report_failure("Unable to download " + download_name);
    return "";
  }
  std::string got = sha256_file_hex(download);
  if (got != digest) {
    remove_file(download);
    report_failure("Unable to download " + download_name + ": its SHA-256 digest " +
                   (got.empty() ? "could not be read" : got) + " is not the pinned " + digest +
                   "; the download was deleted");
    return "";
  }

  if (is_program) {
    os_make_executable(target);
    return target;
  }

  std::string unzip = find_runnable_exe("unzip", true, "");
  if (unzip.empty()) {
    report_failure("Can't find unzip tool");
    return "";
  }
  remove_file(target);
  remove_file(target + "-version.txt");
  // Quiet, overwrite, names matched without regard to case and lower-cased,
  // folder paths dropped (so nothing lands outside the support folder).
  run_helper(unzip, "-qoCLj " + escape_filename(download) + " -d " + escape_filename(folder));
  // What came out of the archive is as good as the archive, whose digest
  // was checked above.
  if (!file_exists(target)) {
    report_failure("Unable to unzip " + name + " from " + name + ".zip");
    return "";
  }
  os_make_executable(target);
  remove_file(download);
  return target;
}

bool download_file(const std::string& url, const std::string& destfile) {
  if (!is_web_address(url)) {
    report_failure("download_file: not an http:// or https:// address: " + url);
    return false;
  }
  std::string wget = find_runnable_exe("wget", false, "");
  if (!wget.empty()) {
    std::string folder = trimfilename(destfile);
    if (folder.empty()) folder = ".";
    std::string wget_name = folder + "/" + trimpath(url);
    // -N fetches only when the server's copy is newer than ours.
    std::string args = "-N -P " + escape_filename(folder) + " " + escape_filename(url);
    std::string message;
    if (same_file_path(wget_name, destfile)) {
      message = run_helper(wget, args);
      if (message.empty() && !file_exists(destfile)) message = "wget did not write " + destfile;
    } else {
      debugline(" rename " + wget_name + " from " + destfile);
      if (file_exists(destfile)) rename_over(destfile, wget_name);
      message = run_helper(wget, args);
      if (!file_exists(wget_name)) {
        if (message.empty()) message = "wget did not write " + wget_name;
      } else if (!rename_over(wget_name, destfile)) {
        message += "\nrename " + wget_name + " to " + destfile + " failed";
      }
    }
    if (message.empty()) return true;
    report_failure("ERROR: wget download failed: " + message);
  }

  std::string curl = find_runnable_exe("curl", false, "");
  if (!curl.empty()) {
    std::string args =
        "-o " + escape_filename(destfile) + " -L --fail " + escape_filename(url);
    // Fetch only when newer than the copy we have.
    if (file_exists(destfile)) args += " -z " + escape_filename(destfile);
    std::string message = run_helper(curl, args);
    if (message.empty()) return file_exists(destfile);
    report_failure("ERROR: curl download failed: " + message);
  }

  report_failure("Could not download (with neither 'wget' nor 'curl')");
  return false;
}

void email_files(const std::string& recipient, const std::string& subject,
                 const std::string& body, const std::string& file1, const std::string& file2,
                 const std::string& file3) {
  debugline("Emailing " + file1 + " " + file2 + " " + file3 + " to " + recipient);
  debugline(" subject: '" + subject + "' body: '" + body + "'");
  debug("email_files only supported on Android");
}
