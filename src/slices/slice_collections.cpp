// Loading slice collections: the game's own by id, the built-in screens'
// from their default files.
#include "slices/slice_collections.h"

#include <string>

#include "core/errors.h"
#include "core/needs_game.h"
#include "slices/slice.h"
#include "slices/types/slice_io.h"
#include "storage/folders.h"

std::string slice_collection_kind_name(int kind) {
  switch (kind) {
    case collectionItemScreen:
      return "item_screen";
    case collectionStatusScreen:
      return "status_screen";
    case collectionSpellScreen:
      return "spell_screen";
    case collectionVirtualKeyboard:
      return "virtual_keyboard_screen";
    case collectionBattleItemScreen:
      return "battle_item_screen";
    default:
      return "";
  }
}

namespace {

// "" without a game: the current folder is not the game's.
std::string user_collection_path(int id) {
  if (workingdir.empty()) return "";
  return add_trailing_slash(workingdir) + "slicetree_" + std::to_string(collectionUser) + "_" +
         std::to_string(id) + ".reld";
}

std::string default_collection_name(const std::string& name) {
  return "sourceslices/default_" + name + ".slice";
}

}  // namespace

Slice* LoadSliceCollection(int kind, int id, bool keep_on_error) {
  std::string path;
  int collection_id = id;
  const std::string name = slice_collection_kind_name(kind);
  if (kind == collectionUser) {
    path = user_collection_path(id);
    // Scripts take a null result as "no such collection": no message.
    if (path.empty() || !isfile(path)) return nullptr;
  } else if (!name.empty()) {
    // The screens' own trees: from the program's data folder or built in,
    // never from the game. finddatafile stays quiet about a miss: the bug
    // report below is the one message.
    path = finddatafile(default_collection_name(name), false);
    if (path.empty()) {
      showbug("Missing embedded default_" + name);
      return nullptr;
    }
    collection_id = -1;
  } else {
    showbug("Unknown slice collection kind " + std::to_string(kind));
    return nullptr;
  }

  Slice* tree = NewSlice(nullptr);
  const bool loaded = sliceloadfromfile(tree, path, false, collection_id);
  if (!loaded && !keep_on_error) DeleteSlice(&tree, 0);
  return tree;
}
