// Shared between the debug log's own files; not for other modules.
#pragma once
#include <mutex>
#include <string>

// Serialises every write to the log file and to the start-up text.
std::recursive_mutex& debug_log_mutex();
// Turns every line break (LF or CR LF) into CR LF.
std::string crlf_line_breaks(const std::string& text);
