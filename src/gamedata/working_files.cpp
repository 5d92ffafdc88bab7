/*
 * Joins folders and file names into paths; an empty folder or a trailing slash or backslash adds
 * no separator.
 */
#include "gamedata/working_files.h"

#include "core/needs_game.h"   // workingdir

std::string path_in_folder(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') return folder + "/" + name;
  return folder + name;
}

std::string working_file(const std::string& name) { return path_in_folder(workingdir, name); }
