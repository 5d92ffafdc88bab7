/*
 * Builds the version texts from what the compiler predefines: build day, compiler, processor and
 * debug options. The day becomes one number that ends short_version, and long_version extends that
 * text with more details. Since __DATE__ is fixed when this source is compiled, a build that
 * reuses its object file keeps the older day.
 */
#include "core/version.h"

#include <cstring>

namespace {

// __DATE__ is "Mmm dd yyyy" (the day padded with a space).
int32_t date_from_compiler(const char* date) {
  static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
  int month = 1;
  for (int m = 0; m < 12; m++) {
    if (std::strncmp(date, months + 3 * m, 3) == 0) month = m + 1;
  }
  // A padding space counts as tens digit 0, so " 5" gives 5 and "17" gives 17.
  int day = (date[4] == ' ' ? 0 : date[4] - '0') * 10 + (date[5] - '0');
  int year = 0;
  for (int i = 7; i < 11; i++) year = year * 10 + (date[i] - '0');
  return year * 10000 + month * 100 + day;
}

const char* processor() {
#if defined(__x86_64__)
  return "x86_64";
#elif defined(__i386__)
  return "x86";
#elif defined(__aarch64__)
  return "arm64";
#elif defined(__arm__)
  return "arm";
#else
  return "unknown-cpu";
#endif
}

std::string compiler() {
#if defined(__clang__)
  // Clang defines __GNUC__ too, so it has to be tested first.
  return std::string("clang ") + __clang_version__;
#elif defined(__GNUC__)
  return std::string("gcc ") + __VERSION__;
#else
  return "unknown-compiler";
#endif
}

}  // namespace

int32_t version_build_date() { return date_from_compiler(__DATE__); }

std::string short_version() {
  return std::string(version_product) + " " + version_branch_name + " " +
         std::to_string(version_build_date());
}

std::string long_version() {
  return short_version() + " " + std::to_string(version_build_date()) + "." +
         std::to_string(version_revision) + " gfx_sdl+fb music_sdl " + compiler() + " " +
         processor() + " linux";
}

std::string build_options_text() {
  std::string text;
#ifndef NDEBUG
  text += " debug";
#endif
#if defined(__SANITIZE_ADDRESS__)
  text += " asan";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  // Tested on an inner line because a preprocessor without __has_feature could not parse the call.
  text += " asan";
#endif
#endif
  return text;
}
