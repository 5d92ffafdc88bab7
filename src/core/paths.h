// Path strings: pure text functions that never touch the disk (only
// absolute_path and the empty base of simplify_relative_path ask for the
// current folder).
//
// Both "/" and "\" count as separators on input; paths that these functions
// build or normalise use "/". The root part of a path is a drive root
// ("C:/" or "C:\", any letter), else a leading separator, else nothing.
#pragma once
#include <string>

// The current folder when the program started; absolute_with_orig_path
// resolves against it (the current folder while it is still empty).
extern std::string orig_dir;

// The file part: the text after the last separator, once trailing separators
// are gone. A path without separators is returned whole; a bare root gives "".
std::string trimpath(const std::string& path);
// The folder part, separators turned into "/", without a trailing separator;
// "" when there is no separator; never less than the root (C:\foo -> C:/).
std::string trimfilename(const std::string& path);
// The path without its extension; only a "." at least two characters after
// the last separator starts one (so dir/.hidden is kept whole).
std::string trimextension(const std::string& path);
// Without trailing separators, but never shortened into the root.
std::string trim_trailing_slashes(const std::string& path);
// Without the root part; unchanged when there is none.
std::string trim_path_root(const std::string& path);
// The path when it has a root part, else the current folder + "/" + path.
std::string absolute_path(const std::string& path);
// The path when it has a root part, else orig_dir + "/" + path; add_slash
// adds a trailing "/" to a non-empty result that lacks one.
std::string absolute_with_orig_path(const std::string& path, bool add_slash = false);
// Separators unified, "." and empty components dropped, ".." folded where a
// component precedes it; a relative path stays relative; "" becomes ".".
std::string simplify_path(const std::string& path);
// The simplified path relative to base (the current folder when empty) when
// it lies inside it (compared ignoring letter case), else the simplified path.
std::string simplify_relative_path(const std::string& path, const std::string& base = "");
// The position just after the last "/" or "\" of the text (the whole text
// when it has none).
const char* filename_part(const char* text);
