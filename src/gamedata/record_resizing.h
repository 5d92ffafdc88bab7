// Bringing a file of fixed-size records up to this format's record size:
// every record is extended with zero words, and "binsize.bin" records the
// new size.
#pragma once
#include <cstdint>
#include <string>

// Extends the records of file from getbinsize(kind) to curbinsize(kind)
// bytes. header_bytes at the start are copied unchanged. Nothing happens
// when the stored size is already as large. The new file is written beside
// the old one (file + ".resize.tmp") and then moved over it, so a failure
// ends the program (fatal error screen) with the old file in place. Unless
// leave_size, the new size is stored afterwards, also when the file is
// missing or its stored size is 0 (then the file is not touched).
void updaterecordslength(const std::string& file, int kind, int64_t header_bytes = 0,
                         bool leave_size = false);
