// System information, error texts, late binding, dynamic libraries and the
// platform questions whose answers are fixed here.
#include <unistd.h>
#include <dlfcn.h>
#include <langinfo.h>
#include <sys/utsname.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "core/debuglog.h"
#include "core/os.h"

int os_codepage = 1252;

GetProcessMemoryInfoFn GetProcessMemoryInfo = nullptr;
GetProcessImageFileNameAFn GetProcessImageFileNameA = nullptr;
SHGetSpecialFolderPathAFn SHGetSpecialFolderPathA = nullptr;
std::thread::id main_thread_id;

std::string win_error_str(int code) {
  if (code == -1) code = errno;
  // strerrordesc_np answers null for a code it does not know, where strerror
  // would make up "Unknown error N"; it is also thread safe and untranslated.
  const char* text = strerrordesc_np(code);
  if (!text) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "error 0x%x; FormatMessage failed: error 0x%x",
                  static_cast<unsigned>(code), static_cast<unsigned>(EINVAL));
    return buf;
  }
  std::string out(text, strnlen(text, 255));
  while (!out.empty() && (out.back() == '\r' || out.back() == '\n')) out.pop_back();
  return out;
}

std::string errno_str() {
  const char* text = strerrordesc_np(errno);
  return text ? text : "Unknown error " + std::to_string(errno);
}

namespace {

// PRETTY_NAME of os-release, its quotes and escapes removed; "" when absent.
std::string os_release_name() {
  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    std::ifstream in(file);
    if (!in) continue;
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
      std::string value = line.substr(12);
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
        value = value.substr(1, value.size() - 2);
      std::string out;
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
      }
      return out;
    }
    return "";
  }
  return "";
}

}  // namespace

std::string windows_version_text() {
  struct utsname info;
  if (uname(&info) != 0) return "";
  std::string text = std::string(info.sysname) + " " + info.release + " " + info.machine;
  std::string name = os_release_name();
  if (!name.empty()) text += " (" + name + ")";
  return text;
}

std::string system_info_text() {
  // A Windows build names its ANSI code page here; this system's text
  // encoding is the locale's character set.
  const char* charset = nl_langinfo(CODESET);
  return windows_version_text() + ", character set: " + (charset && *charset ? charset : "unknown");
}

const char* running_on_wine() { return nullptr; }

int is_windows_9x() { return 0; }

void get_screen_size(int* width, int* height) {
  if (width) *width = 0;
  if (height) *height = 0;
}

void os_dynamic_imports_init() {
  main_thread_id = std::this_thread::get_id();
  // psapi and shell32 do not exist here, so the late-bound pointers stay null.
}

void* dylib_noload(const std::string& libname) {
  return dlopen(libname.c_str(), RTLD_NOW | RTLD_NOLOAD);
}

void* dylib_load(const std::string& libname) {
  void* lib = dlopen(libname.c_str(), RTLD_NOW);
  if (!lib) {
    const char* err = dlerror();
    debugline("dylib_load(" + libname + ") failed: " + (err ? err : ""));
  }
  return lib;
}

void* dylib_symbol(void* lib, const std::string& symbol) {
  if (!lib) return nullptr;
  return dlsym(lib, symbol.c_str());
}

void dylib_free(void* lib) {
  if (lib) dlclose(lib);
}

int running_on_console() { return 0; }
int running_on_mobile() { return 0; }
int running_on_ouya() { return 0; }
int platform_query_true() { return -1; }
double ideal_ticks_per_second() { return 18.3; }

bool os_stdin_is_terminal() { return isatty(0) == 1; }
