// The error lines that the libraries logged while a subcommand ran, so that a
// refusal can be shown with the library's own message. Lines are read from
// the log's start-up text, which is kept in memory until a game log starts
// (no subcommand here starts one).
#pragma once
#include <cstddef>
#include <string>

// Where the logged text ends now.
size_t log_mark();
// The error lines logged after mark, without their time prefix and "! ",
// one per line; "" when there were none.
std::string logged_errors_since(size_t mark);
