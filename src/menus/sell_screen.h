// The sell screen of a shop, and the inn's price prompt.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

void sell_screen(int32_t shop, std::span<const int32_t> shop_record);
// Recomputes, for every inventory slot, whether the shop refuses it (bits)
// and what it pays (prices).
void sell_permissions(int32_t last_record, int32_t record_length, std::vector<bool>& cannot,
                      std::vector<int32_t>& prices, std::span<const int32_t> records);
std::string sell_info_text(int32_t slot, std::span<const int32_t> records,
                           const std::vector<bool>& cannot, const std::vector<int32_t>& prices,
                           int32_t last_record, int32_t record_length);
// Sells the item of an inventory slot; false (and the refusal sound) when
// the shop refuses it.
bool sell_slot(int32_t shop, int32_t slot, std::span<const int32_t> records, int32_t last_record,
               int32_t record_length, const std::vector<bool>& cannot,
               const std::vector<int32_t>& prices, std::string& message);
