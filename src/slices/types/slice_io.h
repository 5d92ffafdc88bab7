// The stored form of slice trees: one tree-document node per slice, its
// properties as named children, its child slices as unnamed nodes under
// "children". Slice collection files, the slice trees of save games and the
// slice editor all go through these readers and writers; each slice type
// reads and writes its own keys through its Load and Save operations, with
// the SaveProp/LoadProp helpers below.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Slice;
namespace Reload {
struct Node;
}

// ---- Whole trees -----------------------------------------------------------

// Loads a document file into a slice that has no children and no context;
// the slice is given a collection context holding collection_id first. False
// when the file cannot be read or any part of the tree failed to load.
bool sliceloadfromfile(Slice* slice, const std::string& filename, bool load_handles = false,
                       int collection_id = -1);
// Reads one node (and its subtree) into a slice that has no children. With
// load_handles, slices that had a script handle get it back.
bool sliceloadfromnode(Slice* slice, Reload::Node* node, bool load_handles = false);
// Writes the tree under a new document's root node into the file. A null
// slice writes nothing (an existing file stays as it is). True when the file
// was written.
bool SliceSaveToFile(Slice* slice, const std::string& filename, bool save_handles = false);
// Writes the slice's keys and its subtree into node.
void SliceSaveToNode(Slice* slice, Reload::Node* node, bool save_handles = false);

// "Special"/"Root" 1 ... "Line" 13, case-sensitive; -1 (logged) otherwise.
int SliceTypeByName(std::string_view name);

// ---- Property helpers for the types' Load and Save operations --------------

// Each appends a child unconditionally (integer, string, double).
void SaveProp(Reload::Node* node, std::string_view key, int64_t value);
void SavePropStr(Reload::Node* node, std::string_view key, std::string_view value);
void SavePropFloat(Reload::Node* node, std::string_view key, double value);
// Booleans are stored as -1 and 0.
void SavePropBool(Reload::Node* node, std::string_view key, bool value);
// Integer, string, double and boolean child values; the default when absent.
int64_t LoadProp(Reload::Node* node, std::string_view key, int64_t default_value = 0);
std::string LoadPropStr(Reload::Node* node, std::string_view key,
                        const std::string& default_value = "");
double LoadPropFloat(Reload::Node* node, std::string_view key, double default_value = 0.0);
// True when the stored integer is non-zero.
bool LoadPropBool(Reload::Node* node, std::string_view key, bool default_value = false);

// ---- Limits ----------------------------------------------------------------

// Deepest slice nesting read or written; deeper subtrees are reported and
// skipped, so that a corrupt or hostile file cannot exhaust the stack.
constexpr int max_slice_file_depth = 1000;
