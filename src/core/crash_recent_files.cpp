// The recently opened files that a crash report names. The file layer may
// open files on more than one thread, so the slots are locked.
#include <array>
#include <mutex>
#include <string>

#include "core/crashreport.h"
#include "core/crashreport_state.h"
#include "core/debuglog.h"

using namespace crashreport_state;

std::mutex crashreport_state::recent_mutex;
std::array<RecentFile, 6> crashreport_state::recent_files;

void record_opened_file(const std::string& path) {
  double now = debug_clock_seconds();
  std::lock_guard<std::mutex> lock(recent_mutex);
  for (RecentFile& slot : recent_files) {
    if (!slot.path.empty() && slot.path == path) {
      slot.opened = now;
      return;
    }
  }
  // The oldest goes; empty slots have time 0 and so go first.
  RecentFile* oldest = &recent_files[0];
  for (RecentFile& slot : recent_files) {
    if (slot.opened < oldest->opened) oldest = &slot;
  }
  oldest->path = path;
  oldest->opened = now;
}

bool recent_opened_file(int index, std::string& path, double& seconds) {
  if (index < 0 || index >= static_cast<int>(recent_files.size())) return false;
  std::lock_guard<std::mutex> lock(recent_mutex);
  const RecentFile& slot = recent_files[index];
  if (slot.path.empty()) return false;
  path = slot.path;
  seconds = slot.opened - program_start_time;
  return true;
}
