// Reload::Ext: paths, key/value pairs, comparison of trees and bit arrays.
#include <string>
#include <utility>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/strutil.h"
#include "storage/reload_internal.h"

namespace Reload::Ext {

namespace {
// The index of "name[index]" as a lenient decimal integer.
// The index of "name[index]": a decimal integer as parse_int reads it
// leniently (leading white space, optional "-", digits, nothing after).
bool read_path_index(std::string_view text, int64_t& index) {
  // The number is parsed as 32 bits and then widened; index is left unchanged on failure.
  int32_t value = 0;
  if (!parse_int(std::string(text), value, false)) return false;
  index = value;
  return true;
}
}  // namespace

// The path starts below the root: "/a" is a child of the root, and the root's own name is not part
// of it.
Node* DocNodeByPath(Doc* doc, std::string_view path, bool create) {
  Node* root = DocumentRoot(doc);
  if (!root || path.empty()) return nullptr;
  return NodeByPathWalk(root, path, create);
}

Node* NodeByPath(Node* node, std::string_view path, bool create) {
  if (!node || path.empty()) return nullptr;
  return NodeByPathWalk(node, path, create);
}

Node* NodeByPathWalk(Node* node, std::string_view path, bool create) {
  // A loop rather than the walk's natural recursion: a path is outside text.
  while (node) {
    if (path.empty() || path[0] != '/') {
      debug("malformed path segment " + std::string(path));
      return nullptr;
    }
    // For "/a/b[2]/c" the first pass finds end 2, takes segment "a" and leaves rest "/b[2]/c".
    // Rest keeps its leading slash, which the check at the top of the loop demands.
    size_t end = path.find('/', 1);
    std::string_view segment = path.substr(1, end == std::string_view::npos ? end : end - 1);
    std::string_view rest = end == std::string_view::npos ? std::string_view() : path.substr(end);
    size_t bracket = segment.find('[');
    Node* found;
    if (bracket != std::string_view::npos) {
      int64_t index = 0;
      // The test for the closing bracket must come first: it guarantees two characters from
      // bracket onward, so the length cannot wrap below zero. For "b[2]" it is 4 - 1 - 2 = 1,
      // giving "2".
      if (segment.back() != ']' ||
          !read_path_index(segment.substr(bracket + 1, segment.size() - bracket - 2), index)) {
        debug("malformed path index " + std::string(segment));
        return nullptr;
      }
      std::string name(segment.substr(0, bracket));
      // The number is matched against a child's integer value, not its position. With create, a
      // missing child is appended with that integer as its value.
      found = FindChildByInteger(node, index, name.c_str());
      if (!found && create) found = appendchildnode_int(node, name, index);
    } else {
      found = GetChildByName(node, segment);
      if (!found && create) found = appendchildnode(node, segment);
    }
    // Ends the walk on a failed lookup or at the last segment. Nodes created for earlier segments
    // stay in the tree even if a later segment is malformed.
    if (!found || rest.empty()) return found;
    node = found;
    path = rest;
  }
  return nullptr;
}

// Climbs to the top and prepends each name, so the topmost node's name is included, unlike in the
// paths DocNodeByPath takes. Null gives an empty string.
std::string NodePath(Node* node) {
  if (!node) return "";
  std::string path;
  for (; node; node = node->parent) path = "/" + NodeName(node) + path;
  return path;
}

namespace {
// Compares one pair without its children: names, values, child counts.
bool same_node_fields(Node* a, Node* b, bool strict, bool report) {
  auto say = [report](const std::string& text) {
    if (report) debug(text);
  };
  if (!a || !b) {
    // Two nulls are equal; a single null is a difference.
    if (a == b) return true;
    say("Names of nodes differ! '" + NodePath(a) + "' vs '" + NodePath(b) + "'");
    return false;
  }
  if (NodeName(a) != NodeName(b)) {
    say("Names of nodes differ! '" + NodePath(a) + "' vs '" + NodePath(b) + "'");
    return false;
  }
  bool compare_text = true;
  if (strict) {
    if (a->nodeType != b->nodeType) {
      say("Types of node " + NodePath(a) + " differ! " + std::to_string(a->nodeType) + " vs " +
          std::to_string(b->nodeType));
      return false;
    }
    // Strict mode compares numbers directly instead of through their text. Floats use ==, so a NaN
    // differs even from itself.
    if (a->nodeType == rltInt || a->nodeType == rltFloat) {
      compare_text = false;
      bool same = a->nodeType == rltInt ? a->num == b->num : a->flo == b->flo;
      if (!same) {
        say("Value of node " + NodePath(a) + " differ! " + GetString(a) + " vs " + GetString(b));
        return false;
      }
    }
  }
  // Reached by every pair in loose mode, where nodes of different types match if GetString gives
  // the same text for both.
  if (compare_text) {
    std::string ta = GetString(a), tb = GetString(b);
    if (ta != tb) {
      say("Value of node " + NodePath(a) + " differ! \"" + ta + "\" vs \"" + tb + "\"");
      return false;
    }
  }
  // CompareNodes walks the child chains after this returns true, so both must be in memory by
  // then.
  EnsureChildrenLoaded(a);
  EnsureChildrenLoaded(b);
  if (a->numChildren != b->numChildren) {
    say("Number of children on node " + NodePath(a) + " differ! " +
        std::to_string(a->numChildren) + " vs " + std::to_string(b->numChildren));
    return false;
  }
  return true;
}
}  // namespace

bool CompareNodes(Node* a, Node* b, bool strict, bool report) {
  // Every pair is compared, so that every difference is reported; a pair
  // that differs is not descended into. Pairs are visited in document order.
  bool equal = true;
  std::vector<std::pair<Node*, Node*>> pending{{a, b}};
  std::vector<std::pair<Node*, Node*>> children;
  while (!pending.empty()) {
    auto [x, y] = pending.back();
    pending.pop_back();
    if (!same_node_fields(x, y, strict, report)) {
      equal = false;
      continue;
    }
    // The fields matched, so a null x means y is null too and there is nothing below.
    if (!x) continue;
    children.clear();
    // Children are paired by position, so the same children in another order count as different.
    for (Node *cx = x->children, *cy = y->children; cx && cy; cx = cx->nextSib, cy = cy->nextSib) {
      children.emplace_back(cx, cy);
    }
    // Pushed in reverse because the stack pops from the end: children 1, 2, 3 go in as 3, 2, 1,
    // and 1 is finished with its whole subtree before 2.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return equal;
}

// Looks for a child key_name whose integer is key, then for value_name below it. A missing key
// returns null quietly; a key without that value also leaves a debug message.
Node* GetKeyValueNode(Node* parent, std::string_view key_name, int64_t key,
                      std::string_view value_name) {
  if (!parent) {
    debug_at_level(errShowBug, "RELOAD.EXT.GETKEYVALUENODE: NULL node ptr");
    return nullptr;
  }
  std::string name(key_name);
  Node* keynode = FindChildByInteger(parent, key, name.c_str());
  if (!keynode) return nullptr;
  Node* value = GetChildByName(keynode, value_name);
  if (!value) {
    debug("GetKeyValueNode(" + NodeName(parent) + ", " + name + ", " + std::to_string(key) +
          "): no '" + std::string(value_name) + "' child!");
  }
  return value;
}

// The default covers a null parent, a missing key and a missing value alike.
int64_t GetKeyValue(Node* parent, std::string_view key_name, int64_t key,
                    std::string_view value_name, int64_t default_value) {
  Node* value = GetKeyValueNode(parent, key_name, key, value_name);
  return value ? GetInteger(value) : default_value;
}

void setkeyvaluenode(Node* parent, std::string_view key_name, int64_t key, int64_t value,
                     std::string_view value_name) {
  if (!parent) {
    debug_at_level(errShowBug, "RELOAD.EXT.SETKEYVALUENODE: NULL node ptr");
    return;
  }
  std::string name(key_name);
  Node* keynode = FindChildByInteger(parent, key, name.c_str());
  // An existing key node loses all its children, not just value_name, but keeps its integer.
  // Setting key 3 to 7 thus leaves key_name 3 with the single child value_name 7.
  if (keynode) freechildren(keynode);
  else keynode = appendchildnode_int(parent, key_name, key);
  appendchildnode_int(keynode, value_name, value);
}

void SaveBitArray(Node* node, const int32_t* words, int count) {
  if (!node) return;
  // A null array or negative count stores an empty value, replacing what the node held.
  if (count < 0 || !words) count = 0;
  char* bytes = new_string_value(node, 2 * static_cast<size_t>(count));
  for (int i = 0; i < count; i++) {
    // Each word becomes two bytes, low byte first, so 0x1234 is stored as 0x34, 0x12. The upper 16
    // bits are dropped.
    bytes[2 * i] = static_cast<char>(words[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>((words[i] >> 8) & 0xFF);
  }
}

// last is an inclusive index, so words needs last + 1 entries. A node that is not a string leaves
// the array untouched.
void LoadBitArray(Node* node, int32_t* words, int last) {
  if (!node || node->nodeType != rltString || !words) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(node->str);
  int64_t size = node->strSize;
  for (int i = 0; i <= last; i++) {
    int64_t at = 2 * static_cast<int64_t>(i);
    int32_t word = 0;
    // Bytes past the end read as zero: with 3 bytes and last 2, the second word gets only its low
    // byte and the third is 0. Bytes are unsigned, so a saved -1 comes back as 65535.
    if (at < size) word = bytes[at];
    if (at + 1 < size) word |= bytes[at + 1] << 8;
    words[i] = word;
  }
}

}  // namespace Reload::Ext
