/*
 * Asks for a slice type with a multiple-choice prompt and translates the chosen row back into a
 * type code.
 */
#include <string>
#include <vector>

#include "sliceedit/editor_prompts.h"
#include "sliceedit/slice_editor_menus.h"
#include "slices/slice_diagnostics.h"

bool choose_slice_type(int32_t& type, const std::vector<int32_t>& types, bool offer_collection) {
  std::vector<std::string> captions;
  for (int32_t t : types) captions.push_back(SliceTypeNameByCode(t));
  if (offer_collection) captions.push_back("Copy of a slice collection...");
  // A current type that is not in the list leaves the first row preselected.
  int default_choice = 0;
  for (size_t i = 0; i < types.size(); ++i) {
    if (types[i] == type) {
      default_choice = static_cast<int>(i);
      break;
    }
  }
  const int choice = sliceedit_prompts.multichoice("What type of slice?", captions, default_choice,
                                                   -1, "sliceedit_browse_slicetype");
  if (choice < 0 || choice >= static_cast<int>(captions.size())) return false;
  // The collection row comes after all the types: with three types it is choice 3 and gives 14.
  type = choice >= static_cast<int>(types.size()) ? 14 : types[choice];
  return true;
}
