// Programs the player does not contain but some features need: "wget" or
// "curl" to download, "unzip" to unpack, "jpegtran", "gifsicle" and the
// support utilities "zip", "rcedit" and "gzip". A helper is looked for beside
// the player, in the support-utility folder and on the PATH; a missing one
// may be downloaded into the support folder.
//
// Downloads are only made from an address that the settings name, and only
// kept when the file has the SHA-256 digest pinned beside that address:
//   support.download_url.<name>     the http:// or https:// address of the
//                                   download ("<name>.zip", or for "unzip"
//                                   the program itself)
//   support.download_sha256.<name>  its SHA-256 digest, 64 hex digits
// No address is built in. Without one a missing helper is reported together
// with the Debian package that provides it.
//
// Programs run from argument vectors, never from a command line given to a
// shell. Main thread only; nothing is remembered between calls.
#pragma once
#include <string>

// The settings keys above, for name.
std::string support_download_url_key(const std::string& name);
std::string support_download_sha256_key(const std::string& name);
// The Debian package that provides the helper; "" when there is none.
std::string helper_debian_package(const std::string& name);
// The lowest version of the helper that will do (0 when any will), and in
// min_text its text ("" when any will).
int helper_min_version(const std::string& name, std::string* min_text = nullptr);

// Full path of the helper: app_dir + name when it is executable there, else
// find_helper_app. "" when there is none.
std::string find_runnable_exe(const std::string& name, bool download_allowed,
                              const std::string& url = "");
// The same without the program's own folder: the copy in the support folder
// when its version is high enough, else (for helpers without a minimum
// version) the PATH, else a download when allowed.
std::string find_helper_app(const std::string& name, bool download_allowed,
                            const std::string& url = "");
// The version in the helper's version file (its path without extension +
// "-version.txt": an integer line, then the text); 0 and "<unknown>" when
// the file has fewer than two lines or is missing.
int read_helper_version(const std::string& exepath, std::string& versiontext);
// Asks whether to download the helper, downloads and checks it and, for all
// but "unzip", unpacks it into the support folder. The installed path, or ""
// when there is no address or digest, the user declined, or it failed
// (reported). An empty url means the one the settings name.
std::string download_support_util(const std::string& name, const std::string& url);
// Fetches url (http:// or https:// only) into destfile with wget, else curl;
// true when destfile holds it. Failures are logged and shown.
bool download_file(const std::string& url, const std::string& destfile);
// The text between "://" (when present) and the next "/".
std::string url_hostname(const std::string& url);
// E-mailing is not supported on this platform: the request is only logged.
void email_files(const std::string& recipient, const std::string& subject,
                 const std::string& body, const std::string& file1 = "",
                 const std::string& file2 = "", const std::string& file3 = "");

// Offers save slot `slot` (0-based; negative: none) of the save folder,
// named prefix + slot + ".rsav", with the debug logs when there is a save,
// to the author named in the game's distribution information; an empty
// subject or body gets the default. A prefix with a folder part is refused
// (reported at level 8). Sent through email_files.
void email_save_to_developer(int slot, const std::string& prefix, const std::string& subject,
                             const std::string& body);

// The question asked before a download: true to go ahead. The default asks
// "Yes"/"No" with multichoice_prompt.
using DownloadQuestionFn = bool (*)(const std::string& question);
