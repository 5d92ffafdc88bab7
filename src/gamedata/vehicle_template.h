// The template game file "quendaro.new" that comes with the program: a
// lumped file whose lump "quendaro.veh" holds the default vehicles that the
// upgrader gives a game without any. The player writes it itself, at first
// use, into the temporary folder when no installed copy is found.
#pragma once
#include <string>

// The bytes of the template's vehicle lump: 80-byte vehicle records.
std::string default_vehicle_records();
// The bytes of the whole template file.
std::string vehicle_template_file_bytes();
// The installed template's path, else one written into tmpdir now; "" when
// it can be neither found nor written.
std::string find_or_write_vehicle_template();
