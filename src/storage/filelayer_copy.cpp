// Copying and renaming files through the open filter.
#include <filesystem>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "storage/filelayer.h"
#include "storage/filelayer_filenum.h"

namespace fs = std::filesystem;

using namespace filelayer_detail;

namespace {

std::string os_path(const std::string& name) {
  std::string p = name;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

FilterAction ask_filter(const std::string& name) {
  OpenFileFilter filter = current_open_filter();
  if (!filter) return FILTER_PLAIN;
  return filter(name, -1, current_hooked_writable() ? -1 : 0);
}

}  // namespace

bool copy_file_replacing(const std::string& source, const std::string& destination) {
  std::error_code ec;
  fs::copy_file(os_path(source), os_path(destination), fs::copy_options::overwrite_existing, ec);
  if (!ec) return true;
  debugerror("copy_file_replacing(" + source + "," + destination +
             ") failed: " + win_error_str(ec.value()));
  return false;
}

bool copyfile(const std::string& source, const std::string& destination) {
  if (ask_filter(destination) == FILTER_DENY) {
    debug_at_level(errError, "copyfile(" + source + ", " + destination + ") denied by filter");
    return false;
  }
  // A lazily closed file may still hold unflushed data or be the destination.
  if (lazily_closed_count() > 0) really_close_lazy_files();
  return copy_file_replacing(source, destination);
}

bool renamefile(const std::string& source, const std::string& destination) {
  FilterAction for_source = ask_filter(source);
  FilterAction for_destination = ask_filter(destination);
  if (for_source == FILTER_DENY || for_destination == FILTER_DENY) {
    debug_at_level(errError, "renamefile(" + source + ", " + destination + ") denied by filter");
    return false;
  }
  // A lazily closed file of either name would go on reading the old file.
  if (lazily_closed_count() > 0) really_close_lazy_files();
  return rename_file_replacing(os_path(source), os_path(destination)) != 0;
}
