// The comparison of two record files of the same kind, record by record,
// that the live reload of map lumps uses to tell which maps the editor
// changed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One result per record of the longer file: -2 a record only B has, 2 one
// only A has, 1 one that differs, 0 an equal one. Records are words_per_record
// 16-bit words; with a mask only the words whose mask element is not 0 are
// compared. False (result {0}) when either file cannot be read.
bool compare_record_files(std::vector<int32_t>& result, const std::string& file_a, const std::string& file_b,
                          int32_t words_per_record, const std::vector<int32_t>* mask);
