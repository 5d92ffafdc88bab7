// The families of built-in commands. Each adds its handlers to the command
// table; a new family adds its function here and in families.cpp.
#pragma once

void register_wait_commands();     // waiting, suspension and requests
void register_global_commands();   // global variables
void register_string_commands();   // string slots

void register_all_command_families();
