// The shared wording of the save readers' reports and the walk over a
// node's children that every reader uses.
#pragma once
#include <string>
#include <string_view>

#include "storage/reload.h"

namespace savereport {

// "savegame:" + line + ", in " + reader + ": " + text, through rsav_slot_error.
void at(int line, const char* reader, const std::string& text);
// The "unexpected node <path>" report of a reader; path ends with the name.
void unexpected(int line, const char* reader, const char* path, std::string_view name);
// "Did not see expected node <path>".
void missing(int line, const char* reader, const char* path);
// "Expected node <path> missing".
void expected(int line, const char* reader, const char* path);

}  // namespace savereport

// Calls f(child, name) for every child of node in document order (none for
// a null node), loading lazily read children first.
template <typename F>
void walk_save_node(Reload::Node* node, F&& f) {
  if (!node) return;
  for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch))
    f(ch, std::string_view(ch->name ? ch->name : ""));
}

// The low 32 bits of an integer node, as the game state keeps its values.
inline int32_t save_int(Reload::Node* node) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Reload::GetInteger(node))));
}
inline int32_t save_child_int(Reload::Node* node, std::string_view name) {
  return save_int(Reload::GetChildByName(node, name));
}
