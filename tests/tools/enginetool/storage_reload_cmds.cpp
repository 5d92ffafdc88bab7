// Tree-document subcommands: copy a document through the reader and writer,
// and dump its tree as text.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "storage/reload.h"
#include "tools/enginetool/depth_text.h"
#include "tools/enginetool/enginetool.h"

namespace {

// Strings in double quotes; "\" and the quote escaped, other bytes outside
// 32..126 as \xNN (upper-case hex).
std::string quoted(const std::string& bytes) {
  std::string out = "\"";
  // Read as unsigned so that bytes from 128 up format as two hex digits: 233 becomes \xE9 and a
  // line feed \x0A. A negative char would be widened and print more digits than buf is meant for.
  for (unsigned char c : bytes) {
    if (c == '\\' || c == '"') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Builds one line from indent, name and value; a node that is neither integer, float nor string
// shows its name alone.
std::string node_line(Reload::Node* node, int depth) {
  std::string line = depth_indent(depth);
  line += Reload::NodeName(node);
  switch (Reload::GetNodeType(node)) {
    case Reload::rltInt: line += " = " + std::to_string(Reload::GetInteger(node)); break;
    case Reload::rltFloat: {
      char buf[40];
      // Seventeen significant digits are enough to tell any two doubles apart, at the price of 0.1
      // printing as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", Reload::GetFloat(node));
      line += std::string(" = ") + buf;
      break;
    }
    case Reload::rltString: line += " = " + quoted(Reload::GetString(node)); break;
    default: break;
  }
  return line;
}

// Depth first in document order, with a stack of its own: a document may
// nest 10 000 levels deep.
void dump_tree(Reload::Node* root) {
  std::vector<std::pair<Reload::Node*, int>> pending{{root, 0}};
  std::vector<Reload::Node*> children;
  while (!pending.empty()) {
    // Copied out by value, because pop_back destroys the entry and the pushes below may move the
    // vector's storage.
    auto [node, depth] = pending.back();
    pending.pop_back();
    std::printf("%s\n", node_line(node, depth).c_str());
    children.clear();
    for (Reload::Node* ch = Reload::FirstChild(node); ch; ch = Reload::NextSibling(ch)) {
      children.push_back(ch);
    }
    // Pushed last to first, so the first child is popped next: children a, b, c go on as c, b, a,
    // and all of a's subtree prints before b.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.emplace_back(*it, depth + 1);
  }
}

int reld_dump(const EngineArgs& args) {
  Reload::Doc* doc = Reload::loaddocument(args[0], Reload::optLoadWhole);
  if (!doc) return engine_fail("cannot load " + args[0]);
  dump_tree(Reload::DocumentRoot(doc));
  Reload::FreeDocument(doc);
  return 0;
}

int reld_copy(const EngineArgs& args) {
  Reload::Doc* doc = Reload::loaddocument(args[0], Reload::optLoadWhole);
  if (!doc) return engine_fail("cannot load " + args[0]);
  // The result is kept so that the document is freed whether or not the write succeeded.
  bool saved = Reload::SerializeBin(args[1], doc);
  Reload::FreeDocument(doc);
  return saved ? 0 : engine_fail("cannot write " + args[1]);
}

const EngineCommand dump_command("reld-dump", "IN  (prints the tree of a RELOAD document)", 1,
                                 reld_dump);
const EngineCommand copy_command("reld-copy", "IN OUT  (loads IN whole and writes it to OUT)", 2,
                                 reld_copy);

}  // namespace
