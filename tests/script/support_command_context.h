// Running test code inside a built-in command: the code becomes the handler
// of an unassigned command id, which a one-line script calls, so that the
// checks report with a command's name ("cmd772") as they do in a game.
#pragma once
#include <functional>

constexpr int test_command_id = 772;
// Runs body as command test_command_id of a fresh script environment.
void run_in_command(const std::function<void()>& body);
