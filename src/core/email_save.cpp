// Offering a save slot and the debug logs to the game's author. Sending
// stays what email_files does on this platform: the message is only logged.
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/helper_programs.h"
#include "core/needs_gamedata.h"
#include "core/needs_savegame.h"
#include "core/os.h"

namespace {

bool is_file(const std::string& path) { return get_file_type(path) == fileTypeFile; }

}  // namespace

void email_save_to_developer(int slot, const std::string& prefix, const std::string& subject,
                             const std::string& body) {
  std::string save, log, archive;
  if (slot >= 0) {
    // The prefix names a file in the save folder, never a path elsewhere.
    if (prefix.find_first_of("/\\") != std::string::npos) {
      debug_at_level(errShowBug, "EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path");
      return;
    }
    save = savedir + "/" + prefix + std::to_string(slot) + ".rsav";
    if (!is_file(save)) save.clear();
  }
  if (!save.empty()) {
    log = log_dir + "g_debug.txt";
    if (is_file(log_dir + "g_debug_archive.txt")) archive = log_dir + "g_debug_archive.txt";
  }
  const std::string sent_subject = subject.empty() ? getdisplayname("") + " feedback" : subject;
  const std::string sent_body =
      body.empty() ? std::string("(Please include a helpful description of the problem here)") : body;
  DistribState distrib;
  load_distrib_document(distrib);
  email_files(distrib.email, sent_subject, sent_body, save, log, archive);
}
