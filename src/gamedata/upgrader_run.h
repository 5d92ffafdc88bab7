// The state of one run of the upgrader, shared by its step files.
#pragma once
#include <cstdint>
#include <string>

#include "gamedata/version_info.h"

struct UpgradeRun {
  int32_t start_version = 0;
  bool full = false;
  bool time = false;
  bool show = false;
  bool sfx_existed = false;
  bool menus_created = false;
  VersionInfo editor, upgrader;
  double start_time = 0;
};
extern UpgradeRun upgrade_run;

// The working folder's file name.
std::string upgrade_file(const std::string& name);
// Option bit n as the general data holds it (bits 0..15 in gen(101), 16..47
// from gen(177), 48 on from gen(222)).
void set_option_bit(int n, bool value);

// Steps 15 to 20, the format eras.
void upgrade_format_eras();
// Step 22.
void upgrade_password_storage();
// Steps 24 to 38: lumps made or converted.
void upgrade_missing_lumps();
// Steps 39 to 66: the fix bits and the general-data defaults.
void upgrade_fix_bits();
// Step 69.
void check_old_direction_key();
