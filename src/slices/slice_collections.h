// Slice collections: stored slice trees that a screen loads whole. A game
// supplies its own collections (loaded by id, kind 0); the built-in screens
// (item screen, status screen, virtual keyboard, battle item menu, and a
// spell screen that nothing asks for) load their trees from default files
// built into the program. The top slice of a loaded tree carries a
// SliceCollectionContext (slices/slice_context.h) naming the collection.
#pragma once
#include <cstdint>
#include <string>

struct Slice;

// Collection kinds.
enum SliceCollectionKind : int32_t {
  collectionUser = 0,               // the game's own, any id
  collectionItemScreen = 1,         // "item_screen"
  collectionStatusScreen = 3,       // "status_screen"
  collectionSpellScreen = 5,        // "spell_screen"
  collectionVirtualKeyboard = 21,   // "virtual_keyboard_screen"
  collectionBattleItemScreen = 40,  // "battle_item_screen"
};

// The name of a built-in kind ("item_screen" ...), "" for kind 0 and for
// kinds that do not exist.
std::string slice_collection_kind_name(int kind);

// A new parentless tree loaded from the collection, or null. A game
// collection is the file "slicetree_0_<id>.reld" in the working folder; a
// built-in kind's tree is the data file "sourceslices/default_<name>.slice"
// (from the program's data folder, else built into the program; a game never
// replaces it). A missing game collection, or no game at all, is null
// without a message; a missing built-in file or an unknown kind is a bug
// report and null. A file that loads only in part is returned as far as it
// was read when keep_on_error is set, else deleted (null). Built-in kinds
// ignore id: the tree records the id -1. The caller owns the tree.
Slice* LoadSliceCollection(int kind, int id = 0, bool keep_on_error = true);
