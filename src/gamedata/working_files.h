// Paths of the files that a game keeps in a folder (the working folder, the
// program's data folders) rather than under its lump-name prefix.
#pragma once
#include <string>

// folder + name, with one separator between them.
std::string path_in_folder(const std::string& folder, const std::string& name);
// The file `name` in the working folder.
std::string working_file(const std::string& name);
