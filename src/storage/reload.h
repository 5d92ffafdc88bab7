// RELOAD tree documents: a document owns a tree of named nodes, each holding
// one value (null, 64-bit integer, double or a byte string) and an ordered
// list of children. Every current data format (save games, settings
// documents, sprite sets, slice collections...) is held in memory this way
// and stored in the binary "RELD" format (loaddocument / SerializeBin).
//
// Every operation accepts a null node or document: getters then give their
// default, setters of a node's own value do nothing, and the operations that
// create, link or free nodes report library misuse at error level 8.
#pragma once
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Reload {

struct Doc;

enum NodeType : uint8_t {
  rltNull = 0,
  rltInt = 1,     // signed 64-bit
  rltFloat = 2,   // double
  rltString = 3,  // bytes owned by the node, one extra zero byte at the end
};

// Node flags.
constexpr uint32_t nfNotLoaded = 1;    // children still on disk (lazy document)
constexpr uint32_t nfProvisional = 2;  // dropped at the next save unless it has children

// A node of a document. The fields are readable for speed and debugging;
// change them only through the operations below.
struct Node {
  const char* name;   // interned text (shared, never freed by the node)
  int16_t namenum;    // index in the document's string table; -1 if the table was full
  uint8_t nodeType;   // NodeType
  union {
    int64_t num;
    double flo;
    char* str;
  };
  uint32_t strSize;      // byte length of a string value
  int32_t numChildren;   // for an unloaded node: the count stored in the file
  Node* children;        // first child
  Node* lastChild;
  Doc* doc;
  Node* parent;
  Node* nextSib;
  Node* prevSib;
  uint32_t flags;        // nfNotLoaded, nfProvisional
  uint32_t fileLoc;      // file offset of the first child while nfNotLoaded is set
};

// ---------------------------------------------------------------------------
// Documents and structure

Doc* CreateDocument();
// Closes a lazy document's file and releases every node and value with it.
void FreeDocument(Doc* doc);

// A new unattached null node of the document, its name added to the table.
Node* createnode(Doc* doc, std::string_view name);
Node* createnode(Node* in_doc_of, std::string_view name);
// Makes an unattached node of the document its root; a different old root
// is freed.
void setrootnode(Doc* doc, Node* node);
Node* DocumentRoot(Doc* doc);
Doc* NodeDoc(Node* node);
Node* NodeParent(Node* node);
// The file name a document was loaded from, or "<In-memory Reload.Doc>".
std::string DocName(Doc* doc);

// Some readers build much from little: one node of an extra-data vector
// declares up to 5 000 000 entries. So that memory stays bounded by the
// file, what such readers build from a document read from a file is drawn
// from the document's allowance: 64 MiB and 16 bytes more for each byte of
// the file. Documents made in memory have no allowance to keep.
enum class Allowance {
  granted,        // the bytes are taken from the allowance
  refused,        // too few are left: the first refusal in this document
  refused_again,  // the same, and the document has refused before
};
Allowance DrawFromAllowance(Node* node, int64_t bytes);

// Moves child (out of any old parent) to the end of parent's children.
void addchild(Node* parent, Node* child);
// A new child at the end of parent's children: null, or with a value.
Node* appendchildnode(Node* parent, std::string_view name);
Node* appendchildnode(Node* parent, std::string_view name, std::string_view value);
Node* appendchildnode(Node* parent, std::string_view name, const char* value);
Node* appendchildnode(Node* parent, std::string_view name, double value);
Node* appendchildnode(Node* parent, std::string_view name, bool value);
Node* appendchildnode_int(Node* parent, std::string_view name, int64_t value);
template <std::integral T>
  requires(!std::same_as<T, bool>)
inline Node* appendchildnode(Node* parent, std::string_view name, T value) {
  return appendchildnode_int(parent, name, static_cast<int64_t>(value));
}
// The first child of that name, else a new null child appended.
Node* getorcreatechild(Node* parent, std::string_view name);
// Unlinks and frees the node and its subtree (a root also clears the
// document's root); the holder is cleared.
void freenode(Node*& node);
void freenode(Node*&& node);
// Frees all children; unloaded children are simply forgotten.
void freechildren(Node* node);
void markprovisional(Node* node);
// Frees provisional nodes without children, makes the others ordinary, and
// recurses into the children.
void DropEmptyProvisional(Node* node);
// Deep copy as a new unattached tree in doc (the node's own when null).
Node* clonenodetree(Node* node, Doc* doc = nullptr);
// Loads unloaded children: one level, or with full the whole subtree.
// False only for a null node or a failed read.
bool EnsureChildrenLoaded(Node* node, bool full = false);
// Reads the node's children from the lazy document's file (see EnsureChildrenLoaded).
bool LoadChildren(Node* node, bool full);

// ---------------------------------------------------------------------------
// Navigation (each loads unloaded children first, except NextSibling and
// NumChildren)

Node* FirstChild(Node* node);
Node* FirstChild(Node* node, std::string_view name);
Node* NextSibling(Node* node);
Node* NextSibling(Node* node, std::string_view name);
int NumChildren(Node* node);
Node* GetChildByName(Node* node, std::string_view name);
bool HasChild(Node* node, std::string_view name);
int CountChildrenNamed(Node* node, std::string_view name);
// The first integer child equal to value (and named name, unless null),
// searched from the last child backwards with from_end.
Node* FindChildByInteger(Node* node, int64_t value, const char* name = nullptr,
                         bool from_end = false);

// ---------------------------------------------------------------------------
// Values

NodeType GetNodeType(Node* node);
std::string NodeName(Node* node);
int64_t GetInteger(Node* node);
double GetFloat(Node* node);
std::string GetString(Node* node);
// A string value's bytes (zero-terminated, may hold zero bytes) and length;
// null and 0 for other types.
char* GetZString(Node* node);
int GetZStringSize(Node* node);

void SetContentNull(Node* node);
void SetContentInteger(Node* node, int64_t value);
void SetContentFloat(Node* node, double value);
// Stored as the integer 1 or 0.
void SetContentBool(Node* node, bool value);
void SetContentString(Node* node, std::string_view value);
void SetContentBytes(Node* node, const void* bytes, int length);
// Resizes a string value, zero-filling new bytes; null for another type.
char* ResizeZstring(Node* node, int length);

// Getters of a named child; a missing child (or null node) gives the default.
int64_t GetChildInteger(Node* node, std::string_view name, int64_t default_value = 0);
double GetChildFloat(Node* node, std::string_view name, double default_value = 0.0);
std::string GetChildString(Node* node, std::string_view name,
                           const std::string& default_value = "");
bool GetChildBool(Node* node, std::string_view name, bool default_value = false);

// Setters of a named child (got or created); they return that child.
Node* SetChildNode(Node* node, std::string_view name);
Node* SetChildInteger(Node* node, std::string_view name, int64_t value);
Node* SetChildFloat(Node* node, std::string_view name, double value);
Node* SetChildString(Node* node, std::string_view name, std::string_view value);
Node* SetChildBool(Node* node, std::string_view name, bool value);
// A float date-time number with a child "str" holding it as text.
Node* SetChildDateTime(Node* node, std::string_view name, double datetime);

// ---------------------------------------------------------------------------
// Name table

// Index of the name in the document's string table, added when new; 0 for
// the empty name, -1 when the table is full (32767 names).
int addstringtotable(std::string_view name, Doc* doc);

struct NameIndexEntry {
  int16_t handler;
  const char* name;
};
// Merges a table of (handler, name) pairs into the document's name-index map
// of the family key (see NameIndexHandler). table_number is the table's bit
// in the family's bitmap of bitmap_bytes bytes; extra entries are reserved
// beyond the current string table.
void BuildNameIndex(Doc* doc, std::span<const NameIndexEntry> table, int table_number,
                    int bitmap_bytes, int key, int extra);
// The handler number of a node's name in its document's name-index map, 0
// when the name has none.
int NameIndexHandler(Node* node);

// ---------------------------------------------------------------------------
// Files

constexpr int optLoadWhole = 1;        // read the whole tree now, else lazily
constexpr int optQuietIfMissing = 2;   // a missing file is not reported

// The document, or null (reported) when the file is missing or unreadable.
Doc* loaddocument(const std::string& filename, int options = 0);
// Writes the document to filename through filename + ".tmp", which then
// replaces the old file; on any failure the old file stays and false is
// returned.
bool SerializeBin(const std::string& filename, Doc* doc);

// ---------------------------------------------------------------------------
// Paths, key/value pairs, comparison and bit arrays

namespace Ext {

// A path is a sequence of "/" name or "/" name "[" integer "]" segments; an
// index selects the first child of that name whose integer value equals it.
Node* DocNodeByPath(Doc* doc, std::string_view path, bool create = false);
Node* NodeByPath(Node* node, std::string_view path, bool create = false);
Node* NodeByPathWalk(Node* node, std::string_view path, bool create);
std::string NodePath(Node* node);
// True when equal; each difference is logged when report is set.
bool CompareNodes(Node* a, Node* b, bool strict = false, bool report = false);
Node* GetKeyValueNode(Node* parent, std::string_view key_name, int64_t key,
                      std::string_view value_name);
int64_t GetKeyValue(Node* parent, std::string_view key_name, int64_t key,
                    std::string_view value_name, int64_t default_value = 0);
void setkeyvaluenode(Node* parent, std::string_view key_name, int64_t key, int64_t value,
                     std::string_view value_name);
// Words of a bit array (16 bits used per element) as a string of 2 x count
// bytes, low byte first.
void SaveBitArray(Node* node, const int32_t* words, int count);
// Fills words 0 to last from a string node; other nodes leave them unchanged.
void LoadBitArray(Node* node, int32_t* words, int last);

}  // namespace Ext
}  // namespace Reload
