// The general data value editor ("DEBUG MODE"): an element of gen or gmap,
// its value and its 16 bits, edited in place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct GeneralDataEditor {
  int32_t element = 0;
  int32_t row = 0;     // 0 element number, 1 value, 2 bits
  bool blink = false;
};

// One tick's keys (the cancel key aside); the element number stays inside
// the array and the value within 16 signed bits.
void general_data_editor_keys(GeneralDataEditor& ed, std::vector<int32_t>& array);
// The three row texts, e.g. "gen(95)", "value = 3", "1010000000000000".
std::vector<std::string> general_data_editor_rows(const GeneralDataEditor& ed,
                                                  const std::vector<int32_t>& array,
                                                  const std::string& name);
