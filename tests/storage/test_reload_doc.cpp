// Tree documents in memory: structure, lookups, values, paths, comparison,
// key/value pairs, bit arrays, the name index, and misuse reports.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/os.h"
#include "storage/reload.h"
#include "support/temp_log.h"

namespace fs = std::filesystem;
using namespace Reload;

namespace {

// Gives each test a fresh document whose only attached node is a root named "root", on top of a
// temporary directory and a log that can be searched. Tests build trees under root with
// appendchildnode, addchild or the setters, then check results through the getters and through the
// raw sibling and parent links. Misuse is checked by searching the log for the report text, with
// clear_log called between cases so that an earlier report cannot satisfy a later check. The doc
// and root members are shared with the test bodies, so a test that frees or replaces the root
// leaves root dangling until it assigns a new one.
class ReloadDoc : public TempLogTest {
 protected:
  ReloadDoc() : TempLogTest("reload_doc", kTempLogResetErrors | kTempLogToFile) {}
  Doc* doc = nullptr;
  Node* root = nullptr;

  void SetUp() override {
    TempLogTest::SetUp();
    doc = CreateDocument();
    root = createnode(doc, "root");
    setrootnode(doc, root);
  }
  // Runs in the reverse order of SetUp, so the document is gone before the base class takes down
  // the log and directory.
  void TearDown() override {
    FreeDocument(doc);
    TempLogTest::TearDown();
  }

  // Matches a substring anywhere in the log since the last clear, so it proves that a report was
  // made but not that it was the only one. Use reports() to check that nothing was reported.
  bool logged(const std::string& text) const { return log().find(text) != std::string::npos; }

  // The names of a node's children, in order.
  static std::vector<std::string> names_of(Node* node) {
    // Follows the forward links only. Tests that relink nodes check prevSib and lastChild
    // separately, because a broken back link would not show up here.
    std::vector<std::string> out;
    for (Node* ch = FirstChild(node); ch; ch = NextSibling(ch)) out.push_back(NodeName(ch));
    return out;
  }
};

}  // namespace

// From 8 children the lookup compares interned pointers; both ways find the
// first of two children of the same name.
TEST_F(ReloadDoc, LookupByNameFindsTheFirstMatchWithFewOrManyChildren) {
  // The counts sit on both sides of the switch at 8. Each round adds count - 2 fillers and two
  // twins, so 7 gives c0 to c4 plus the twins.
  for (int count : {7, 8, 20}) {
    SCOPED_TRACE(count);
    freechildren(root);
    for (int i = 0; i < count - 2; i++) appendchildnode(root, "c" + std::to_string(i), i);
    Node* first = appendchildnode(root, "twin", 1);
    appendchildnode(root, "twin", 2);
    ASSERT_EQ(NumChildren(root), count);
    EXPECT_EQ(GetChildByName(root, "twin"), first);
    EXPECT_EQ(GetChildInteger(root, "twin"), 1);
    EXPECT_TRUE(HasChild(root, "twin"));
    // "twi" and "twinx" differ from "twin" by one letter at the end and were never used as names
    // in this document, so neither a prefix match nor an unknown name may find a child.
    EXPECT_FALSE(HasChild(root, "twi"));
    EXPECT_EQ(GetChildByName(root, "twinx"), nullptr);
    EXPECT_EQ(CountChildrenNamed(root, "twin"), 2);
    EXPECT_EQ(FirstChild(root, "twin"), first);
    EXPECT_EQ(GetInteger(NextSibling(first, "twin")), 2);
    EXPECT_EQ(NextSibling(NextSibling(first, "twin"), "twin"), nullptr);
  }
}

// Four children hold a 3, but the one named "s" holds it as text. A forward search gives the first
// integer match, a reverse search the last, and a name narrows both.
TEST_F(ReloadDoc, FindChildByIntegerSearchesEitherWay) {
  appendchildnode(root, "a", 3);
  Node* b = appendchildnode(root, "b", 3);
  appendchildnode(root, "s", "3");  // a string is not an integer child
  Node* c = appendchildnode(root, "c", 3);
  EXPECT_EQ(NodeName(FindChildByInteger(root, 3)), "a");
  EXPECT_EQ(FindChildByInteger(root, 3, nullptr, true), c);
  EXPECT_EQ(FindChildByInteger(root, 3, "b"), b);
  EXPECT_EQ(FindChildByInteger(root, 3, "b", true), b);
  // Name and text both fit here, so only the type check can reject the child.
  EXPECT_EQ(FindChildByInteger(root, 3, "s"), nullptr);
  EXPECT_EQ(FindChildByInteger(root, 4), nullptr);
}

TEST_F(ReloadDoc, IntegerReadingOfEveryType) {
  struct Case {
    const char* label;
    // Lambdas without captures convert to plain function pointers, which lets one table mix
    // setters of different value types.
    void (*set)(Node*);
    int64_t expected;
  } cases[] = {
      {"float 2.5", [](Node* n) { SetContentFloat(n, 2.5); }, 2},
      {"float 3.5", [](Node* n) { SetContentFloat(n, 3.5); }, 4},
      {"float -2.5", [](Node* n) { SetContentFloat(n, -2.5); }, -2},
      {"float -2.6", [](Node* n) { SetContentFloat(n, -2.6); }, -3},
      {"float NaN", [](Node* n) { SetContentFloat(n, std::nan("")); }, 0},
      {"float 1e300", [](Node* n) { SetContentFloat(n, 1e300); }, INT64_MAX},
      {"float -1e300", [](Node* n) { SetContentFloat(n, -1e300); }, INT64_MIN},
      {"&H1F", [](Node* n) { SetContentString(n, "&H1F"); }, 31},
      {"&hff", [](Node* n) { SetContentString(n, "&hff"); }, 255},
      {"&HFFFFFFFF", [](Node* n) { SetContentString(n, "&HFFFFFFFF"); }, -1},
      {"&O17", [](Node* n) { SetContentString(n, "&O17"); }, 15},
      {"&B101", [](Node* n) { SetContentString(n, "&B1012"); }, 5},
      {"12abc", [](Node* n) { SetContentString(n, "12abc"); }, 12},
      {"blanks", [](Node* n) { SetContentString(n, " \t-7 "); }, -7},
      {"plus", [](Node* n) { SetContentString(n, "+8"); }, 8},
      {"no digits", [](Node* n) { SetContentString(n, "abc"); }, 0},
      {"empty", [](Node* n) { SetContentString(n, ""); }, 0},
      {"32-bit wrap", [](Node* n) { SetContentString(n, "4294967297"); }, 1},
      {"null", [](Node* n) { SetContentNull(n); }, 0},
      {"integer", [](Node* n) { SetContentInteger(n, INT64_MIN); }, INT64_MIN},
  };
  // One node serves all cases, so every setter must also fully replace a value of another type
  // left by the case before.
  Node* node = appendchildnode(root, "v");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    c.set(node);
    EXPECT_EQ(GetInteger(node), c.expected);
  }
  EXPECT_EQ(GetInteger(nullptr), 0);
}

// Text is read as a decimal number after optional blanks, and whatever follows it is ignored. The
// words inf and nan and the hex float 0x1p3 must give 0, although strtod would accept them. An
// exponent without digits is dropped, so "2e" reads as 2.
TEST_F(ReloadDoc, FloatAndTextReadingOfEveryType) {
  struct Case {
    std::string text;
    double expected;
  } floats[] = {{" 1.5e2x", 150.0}, {"&H10", 16.0}, {".5", 0.5}, {"-3.", -3.0},
                {"2e", 2.0},       {"inf", 0.0},   {"nan", 0.0}, {"0x1p3", 0.0},
                {"-", 0.0},        {"", 0.0},      {"1e-2", 0.01}};
  Node* node = appendchildnode(root, "v");
  for (const Case& c : floats) {
    SCOPED_TRACE(c.text);
    SetContentString(node, c.text);
    EXPECT_DOUBLE_EQ(GetFloat(node), c.expected);
  }
  SetContentInteger(node, -3);
  EXPECT_EQ(GetFloat(node), -3.0);
  EXPECT_EQ(GetString(node), "-3");
  // 0.1 has no exact binary form, so the text must be the short one and not a long run of digits.
  SetContentFloat(node, 0.1);
  EXPECT_EQ(GetString(node), "0.1");
  // A whole float prints without a decimal point, so its text looks the same as that of an
  // integer.
  SetContentFloat(node, 2.0);
  EXPECT_EQ(GetString(node), "2");
  SetContentFloat(node, 1e20);
  EXPECT_EQ(GetString(node), "1e+20");
  SetContentNull(node);
  EXPECT_EQ(GetString(node), "");
  // A null value has no text buffer at all, while GetString still returns an empty string for it.
  EXPECT_EQ(GetZString(node), nullptr);
  EXPECT_EQ(GetZStringSize(node), 0);
  // The length is passed explicitly because the zero byte in the middle would otherwise end the
  // text after "a". The expected string is built with a length for the same reason.
  SetContentBytes(node, "a\0b", 3);
  EXPECT_EQ(GetString(node), std::string("a\0b", 3));
  EXPECT_EQ(GetZStringSize(node), 3);
  // Index 3 is one past the counted bytes: the buffer keeps a terminator that the size leaves out.
  EXPECT_EQ(GetZString(node)[3], '\0');
  EXPECT_EQ(GetString(nullptr), "");
  EXPECT_EQ(NodeName(nullptr), "");
}

TEST_F(ReloadDoc, BooleansAndChildGetters) {
  Node* flag = appendchildnode(root, "flag");
  // Any nonzero value is stored as 1, so -1 does not survive as -1.
  SetContentBool(flag, -1);
  EXPECT_EQ(GetNodeType(flag), rltInt);
  EXPECT_EQ(GetInteger(flag), 1);
  SetContentBool(flag, false);
  EXPECT_EQ(GetInteger(flag), 0);

  appendchildnode(root, "five", 5);
  appendchildnode(root, "zero text", "0");
  appendchildnode(root, "hex text", "&H10");
  appendchildnode(root, "half", 0.5);
  appendchildnode(root, "more than half", 0.6);
  appendchildnode(root, "null");
  EXPECT_TRUE(GetChildBool(root, "five"));
  // The default passed here is the opposite of the expected result, which shows that the child's
  // own value was used.
  EXPECT_FALSE(GetChildBool(root, "zero text", true));
  EXPECT_TRUE(GetChildBool(root, "hex text"));
  // Follows the integer rounding: 0.5 goes to the even 0 and is false, while 0.6 goes to 1 and is
  // true.
  EXPECT_FALSE(GetChildBool(root, "half", true));
  EXPECT_TRUE(GetChildBool(root, "more than half"));
  EXPECT_FALSE(GetChildBool(root, "null", true));  // found: not the default
  EXPECT_TRUE(GetChildBool(root, "missing", true));

  // A child that exists with a null value reads as 0. The default applies only when the child, or
  // the parent itself, is absent.
  EXPECT_EQ(GetChildInteger(root, "null", 9), 0);
  EXPECT_EQ(GetChildInteger(root, "missing", 9), 9);
  EXPECT_EQ(GetChildInteger(nullptr, "five", 9), 9);
  EXPECT_EQ(GetChildFloat(root, "half", 9.0), 0.5);
  EXPECT_EQ(GetChildFloat(root, "missing", 9.0), 9.0);
  EXPECT_EQ(GetChildString(root, "five", "d"), "5");
  EXPECT_EQ(GetChildString(root, "missing", "d"), "d");
}

// Each setter returns the node it wrote to, so comparing with n proves that the value and its type
// were changed in place and no second child was added.
TEST_F(ReloadDoc, ChildSettersReuseTheFirstChildOfTheName) {
  Node* n = SetChildInteger(root, "n", 4);
  EXPECT_EQ(SetChildString(root, "n", "text"), n);
  EXPECT_EQ(GetChildString(root, "n"), "text");
  EXPECT_EQ(SetChildFloat(root, "n", 1.25), n);
  EXPECT_EQ(GetNodeType(n), rltFloat);
  EXPECT_EQ(SetChildBool(root, "n", true), n);
  EXPECT_EQ(GetInteger(n), 1);
  // With no value to store, the existing child is kept but its value is reset to null.
  EXPECT_EQ(SetChildNode(root, "n"), n);
  EXPECT_EQ(GetNodeType(n), rltNull);
  EXPECT_EQ(NumChildren(root), 1);
  EXPECT_EQ(getorcreatechild(root, "n"), n);
  EXPECT_NE(getorcreatechild(root, "m"), n);
  EXPECT_EQ(NumChildren(root), 2);
}

TEST_F(ReloadDoc, ResizeZstringKeepsBytesAndZeroFills) {
  Node* s = appendchildnode(root, "s", "abc");
  // Growing from 3 to 6 bytes keeps "abc" and fills the other three with zeros. Index 6 must also
  // be readable as the terminator, so the buffer needs at least 7 bytes.
  char* p = ResizeZstring(s, 6);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetString(s), std::string("abc\0\0\0", 6));
  EXPECT_EQ(p[6], '\0');
  p = ResizeZstring(s, 2);
  EXPECT_EQ(GetString(s), "ab");
  EXPECT_EQ(p[2], '\0');

  Node* i = appendchildnode(root, "i", 1);
  EXPECT_EQ(ResizeZstring(i, 4), nullptr);
  EXPECT_TRUE(logged("ResizeZstring on non-string"));
  EXPECT_EQ(GetInteger(i), 1);
  // A node's own text given back to it.
  SetContentString(s, std::string_view(GetZString(s), 1));
  // The view pointed into the very buffer being replaced, so the setter must not release or
  // overwrite the old bytes before it has taken what it needs.
  EXPECT_EQ(GetString(s), "a");
}

TEST_F(ReloadDoc, AddchildMovesANodeAndRefusesMisuse) {
  Node* a = appendchildnode(root, "a");
  Node* b = appendchildnode(root, "b");
  Node* c = appendchildnode(root, "c");
  Node* inner = appendchildnode(a, "inner");
  addchild(inner, b);  // from the middle of root's children
  EXPECT_EQ(names_of(root), (std::vector<std::string>{"a", "c"}));
  // With b taken out of the middle, both neighbours must be joined in each direction. Checking
  // names alone would miss a stale prevSib.
  EXPECT_EQ(a->nextSib, c);
  EXPECT_EQ(c->prevSib, a);
  EXPECT_EQ(NodeParent(b), inner);
  // Moving a node within its own parent must unlink it first. Otherwise the count would rise to 3
  // or the list would link back into itself.
  addchild(root, a);  // a child moved to its own parent's end
  EXPECT_EQ(names_of(root), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(root->lastChild, a);
  EXPECT_EQ(NumChildren(root), 2);

  Doc* other = CreateDocument();
  Node* foreign = createnode(other, "foreign");
  // Has no parent and is not the root, so the attempt to put the root under it can fail only
  // because of the root rule.
  Node* loose = createnode(doc, "loose");
  struct Case {
    Node* parent;
    Node* child;
    const char* report;
  } cases[] = {
      {nullptr, a, "RELOAD.ADDCHILD: null parent"},
      {a, nullptr, "RELOAD.ADDCHILD: null node"},
      {inner, a, "RELOAD.ADDCHILD: creating a loop!"},
      {a, a, "RELOAD.ADDCHILD: creating a loop!"},
      {loose, root, "RELOAD.ADDCHILD: can't reparent the root"},
      {a, foreign, "RELOAD.ADDCHILD: node from different Doc!"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.report);
    // Two cases expect the same loop report, so without clearing, the first would satisfy the
    // second.
    clear_log();
    addchild(k.parent, k.child);
    EXPECT_TRUE(logged(k.report)) << log();
  }
  // None of the refused calls may leave a half-finished move, so order, parent and root are all
  // checked again.
  EXPECT_EQ(names_of(root), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(NodeParent(inner), a);
  EXPECT_EQ(DocumentRoot(doc), root);
  FreeDocument(other);
}

TEST_F(ReloadDoc, FreeingNodes) {
  Node* a = appendchildnode(root, "a");
  // "x" is the third name this document gets, after "root" and "a", which is why the string table
  // returns 3 for it below.
  appendchildnode(a, "x", "text");
  Node* b = appendchildnode(root, "b");
  // freenode sets the variable it is given to null. Other copies of the pointer, such as a here,
  // still hold the old address and must not be used.
  Node* holder = a;
  freenode(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(names_of(root), (std::vector<std::string>{"b"}));
  EXPECT_EQ(root->children, b);
  EXPECT_EQ(b->prevSib, nullptr);
  freenode(holder);
  EXPECT_TRUE(logged("RELOAD.FREENODE: ptr already null"));
  freechildren(nullptr);
  EXPECT_TRUE(logged("RELOAD.FREECHILDREN: ptr already null"));
  // Names stay in the table after their nodes are gone.
  EXPECT_EQ(addstringtotable("x", doc), 3);

  Node* other_root = createnode(doc, "new root");
  setrootnode(doc, other_root);  // the old root is freed
  EXPECT_EQ(DocumentRoot(doc), other_root);
  freenode(GetChildByName(other_root, "none"));  // a null temporary
  // Freeing the root also clears the document's pointer to it, so the document is left without a
  // root but remains usable.
  freenode(DocumentRoot(doc));
  EXPECT_EQ(DocumentRoot(doc), nullptr);
  // The root member still points to a node that was freed when the root was replaced, so it gets a
  // new node.
  root = createnode(doc, "root");
  setrootnode(doc, root);
}

TEST_F(ReloadDoc, MisuseIsReportedAndChangesNothing) {
  Node* attached = appendchildnode(root, "attached");
  Doc* other = CreateDocument();
  Node* foreign = createnode(other, "foreign");
  struct Case {
    const char* report;
    // Called with the document, a node attached under root, and a node of another document, in
    // that order. The createnode case casts its null to Doc* because createnode also accepts a
    // Node*, and a bare nullptr would be ambiguous.
    void (*call)(Doc*, Node*, Node*);
  } cases[] = {
      {"RELOAD.CREATENODE: no doc", [](Doc*, Node*, Node*) { createnode(static_cast<Doc*>(nullptr), "x"); }},
      {"RELOAD.SETROOTNODE: null doc", [](Doc*, Node* a, Node*) { setrootnode(nullptr, a); }},
      {"RELOAD.SETROOTNODE: null node", [](Doc* d, Node*, Node*) { setrootnode(d, nullptr); }},
      {"RELOAD.SETROOTNODE: has parent", [](Doc* d, Node* a, Node*) { setrootnode(d, a); }},
      {"RELOAD.SETROOTNODE: node from different Doc!",
       [](Doc* d, Node*, Node* f) { setrootnode(d, f); }},
      {"RELOAD.MARKPROVISIONAL: null node ptr", [](Doc*, Node*, Node*) { markprovisional(nullptr); }},
      {"RELOAD.APPENDCHILDNODE: null parent",
       [](Doc*, Node*, Node*) { appendchildnode(nullptr, "x", 1); }},
      {"RELOAD.GETORCREATECHILD: null parent",
       [](Doc*, Node*, Node*) { SetChildInteger(nullptr, "x", 1); }},
      {"RELOAD.CLONENODETREE: null node", [](Doc* d, Node*, Node*) { clonenodetree(nullptr, d); }},
      {"RELOAD.ADDSTRINGTOTABLE: Unallocated string table!",
       [](Doc*, Node*, Node*) { addstringtotable("x", nullptr); }},
      {"RELOAD.EXT.GETKEYVALUENODE: NULL node ptr",
       [](Doc*, Node*, Node*) { Ext::GetKeyValueNode(nullptr, "k", 1, "v"); }},
      {"RELOAD.EXT.SETKEYVALUENODE: NULL node ptr",
       [](Doc*, Node*, Node*) { Ext::setkeyvaluenode(nullptr, "k", 1, 2, "v"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    clear_log();
    c.call(doc, attached, foreign);
    EXPECT_TRUE(logged(c.report)) << log();
  }
  EXPECT_EQ(DocumentRoot(doc), root);
  EXPECT_EQ(NumChildren(root), 1);
  // Setters of a node's own value and getters take a null node quietly.
  clear_log();
  SetContentInteger(nullptr, 1);
  SetContentString(nullptr, "x");
  EXPECT_EQ(GetChildString(nullptr, "x", "d"), "d");
  EXPECT_EQ(FirstChild(nullptr), nullptr);
  EXPECT_EQ(NumChildren(nullptr), 0);
  // The log was cleared just before these calls, so an empty result proves that none of them
  // reported anything.
  EXPECT_EQ(reports(), "");
  FreeDocument(other);
}

TEST_F(ReloadDoc, PathsSelectByNameAndIndex) {
  // Without the create flag, a missing path gives null and adds nothing.
  EXPECT_EQ(Ext::NodeByPath(root, "/map[3]/name"), nullptr);
  Node* name = Ext::NodeByPath(root, "/map[3]/name", true);
  ASSERT_NE(name, nullptr);
  Node* map = GetChildByName(root, "map");
  ASSERT_NE(map, nullptr);
  // The index in the path becomes the integer value of the created node. A segment without an
  // index creates a node with a null value.
  EXPECT_EQ(GetNodeType(map), rltInt);
  EXPECT_EQ(GetInteger(map), 3);
  EXPECT_EQ(NodeParent(name), map);
  EXPECT_EQ(GetNodeType(name), rltNull);
  EXPECT_EQ(Ext::NodeByPath(root, "/map[3]/name"), name);
  // A blank before the number is accepted, but one after it is refused, as "/map[3 ]" shows below.
  EXPECT_EQ(Ext::DocNodeByPath(doc, "/map[ 3]/name"), name);
  // The index selects by value, not by position.
  Ext::NodeByPath(root, "/map[-1]", true);
  EXPECT_EQ(GetInteger(Ext::NodeByPath(root, "/map[-1]")), -1);
  EXPECT_EQ(CountChildrenNamed(root, "map"), 2);
  // The result starts with the root's own name and leaves out indexes, so it cannot be passed back
  // to NodeByPath on root, whose paths begin below the given node.
  EXPECT_EQ(Ext::NodePath(name), "/root/map/name");

  struct Bad {
    const char* path;
    const char* report;
  } bad[] = {{"map", "malformed path segment map"},
             {"/map[x]", "malformed path index map[x]"},
             {"/map[3]x/name", "malformed path index map[3]x"},
             {"/map[]", "malformed path index map[]"},
             {"/map[3 ]", "malformed path index map[3 ]"},
             {"/map[", "malformed path index map["}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.path);
    clear_log();
    // Creation is switched on here, so the count of 2 at the end proves that a malformed path adds
    // no nodes.
    EXPECT_EQ(Ext::NodeByPath(root, b.path, true), nullptr);
    EXPECT_TRUE(logged(b.report)) << log();
  }
  EXPECT_EQ(Ext::NodeByPath(root, ""), nullptr);
  EXPECT_EQ(Ext::DocNodeByPath(doc, ""), nullptr);
  EXPECT_EQ(Ext::DocNodeByPath(nullptr, "/map"), nullptr);
  EXPECT_EQ(NumChildren(root), 2);
}

TEST_F(ReloadDoc, CloneAndCompare) {
  Node* a = appendchildnode(root, "a", 1);
  appendchildnode(a, "s", "text");
  appendchildnode(a, "f", 1.5);
  appendchildnode(root, "bytes", std::string_view("\0\1", 2));
  Doc* other = CreateDocument();
  // The clone belongs to the other document but has no parent and is not yet its root, so it has
  // to be attached as a separate step.
  Node* copy = clonenodetree(root, other);
  setrootnode(other, copy);
  EXPECT_EQ(NodeDoc(copy), other);
  EXPECT_EQ(NodeParent(copy), nullptr);
  // The third argument asks for equal types as well as equal values, and the fourth turns on
  // reporting of the difference.
  EXPECT_TRUE(Ext::CompareNodes(root, copy, true, true));
  EXPECT_EQ(reports(), "");
  EXPECT_NE(FirstChild(copy), a);

  // Each difference, with and without strict typing.
  Node* cs = Ext::NodeByPath(copy, "/a/s");
  SetContentString(cs, "other");
  Node* ca = GetChildByName(copy, "a");
  // Integer 1 and text "1" count as equal unless types are compared. That lets the loose
  // comparison pass this node and reach the difference in its child "s".
  SetContentString(ca, "1");  // same text, another type
  appendchildnode(copy, "extra");
  EXPECT_FALSE(Ext::CompareNodes(root, copy, false, false));
  EXPECT_EQ(reports(), "");
  EXPECT_FALSE(Ext::CompareNodes(root, copy, false, true));
  EXPECT_TRUE(logged("Number of children on node /root differ! 2 vs 3")) << log();
  // The extra child must go first, because a difference in the child count is reported at the root
  // before the values below it.
  freenode(GetChildByName(copy, "extra"));
  clear_log();
  EXPECT_FALSE(Ext::CompareNodes(root, copy, false, true));
  EXPECT_TRUE(logged("Value of node /root/a/s differ! \"text\" vs \"other\"")) << log();
  clear_log();
  EXPECT_FALSE(Ext::CompareNodes(root, copy, true, true));
  // The numbers 1 and 3 are the node types, integer and string, not the values, which both read as
  // 1.
  EXPECT_TRUE(logged("Types of node /root/a differ! 1 vs 3")) << log();
  SetContentInteger(ca, 2);
  clear_log();
  EXPECT_FALSE(Ext::CompareNodes(root, copy, true, true));
  EXPECT_TRUE(logged("Value of node /root/a differ! 1 vs 2")) << log();
  Node* renamed = createnode(other, "other");
  EXPECT_FALSE(Ext::CompareNodes(root, renamed, false, true));
  EXPECT_TRUE(logged("Names of nodes differ! '/root' vs '/other'")) << log();

  // A clone within the same document.
  Node* same = clonenodetree(a);
  EXPECT_EQ(NodeDoc(same), doc);
  addchild(root, same);
  EXPECT_EQ(CountChildrenNamed(root, "a"), 2);
  FreeDocument(other);
}

// Each pair is a "slot" child whose integer value is the key, with the named value as a child of
// it. Setting key 2 again replaces what is below that slot and adds no new slot.
TEST_F(ReloadDoc, KeyValuePairs) {
  Ext::setkeyvaluenode(root, "slot", 2, 40, "hp");
  Ext::setkeyvaluenode(root, "slot", 5, 50, "hp");
  EXPECT_EQ(Ext::GetKeyValue(root, "slot", 2, "hp"), 40);
  EXPECT_EQ(Ext::GetKeyValue(root, "slot", 5, "hp"), 50);
  Ext::setkeyvaluenode(root, "slot", 2, 41, "hp");  // replaces the children
  EXPECT_EQ(Ext::GetKeyValue(root, "slot", 2, "hp"), 41);
  EXPECT_EQ(NumChildren(FindChildByInteger(root, 2, "slot")), 1);
  EXPECT_EQ(CountChildrenNamed(root, "slot"), 2);
  // An unknown key quietly gives the default. A known key that lacks the asked child gives the
  // default too, but is reported.
  EXPECT_EQ(Ext::GetKeyValue(root, "slot", 9, "hp", -3), -3);
  EXPECT_EQ(reports(), "");
  EXPECT_EQ(Ext::GetKeyValue(root, "slot", 2, "mp", -3), -3);
  EXPECT_TRUE(logged("GetKeyValueNode(root, slot, 2): no 'mp' child!")) << log();
}

TEST_F(ReloadDoc, BitArrays) {
  std::vector<int32_t> words(1000);
  // Only 16 bits of each word are stored, so the values are masked to survive the round trip. From
  // i = 9 the product passes 65535: 71271 becomes 5735.
  for (int i = 0; i < 1000; i++) words[i] = (i * 7919) & 0xFFFF;
  Node* bits = appendchildnode(root, "bits");
  Ext::SaveBitArray(bits, words.data(), 1000);
  ASSERT_EQ(GetZStringSize(bits), 2000);
  // Words are stored low byte first, two bytes each. Word 1 is 7919, or 0x1EEF, so byte 2 is 0xEF
  // and byte 3 is 0x1E.
  EXPECT_EQ(static_cast<uint8_t>(GetZString(bits)[2]), 7919 & 0xFF);
  EXPECT_EQ(static_cast<uint8_t>(GetZString(bits)[3]), (7919 >> 8) & 0xFF);
  // Loading treats its last argument as the highest index, not as a count, so it writes 1001
  // elements here and sets the one without data to 0. A buffer of only 1000 would be overrun.
  std::vector<int32_t> back(1001, -1);
  Ext::LoadBitArray(bits, back.data(), 1000);
  EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + 1000), words);
  EXPECT_EQ(back[1000], 0);

  SetContentBytes(bits, "\x34\x12\x56", 3);  // a lone last byte
  std::vector<int32_t> two(3, -1);
  Ext::LoadBitArray(bits, two.data(), 1);
  // Bytes 34 12 form 0x1234, and the lone 56 becomes a low byte with a zero high byte. Index 2
  // lies above the limit of 1 and keeps its -1.
  EXPECT_EQ(two, (std::vector<int32_t>{0x1234, 0x56, -1}));
  SetContentInteger(bits, 5);  // not a string: unchanged
  Ext::LoadBitArray(bits, two.data(), 1);
  Ext::LoadBitArray(nullptr, two.data(), 1);
  EXPECT_EQ(two, (std::vector<int32_t>{0x1234, 0x56, -1}));
}

TEST_F(ReloadDoc, NameIndexMapsNamesToHandlers) {
  Node* hp = appendchildnode(root, "hp", 1);
  Node* other = appendchildnode(root, "other", 2);
  const NameIndexEntry stats[] = {{1, "hp"}, {2, "mp"}};
  const NameIndexEntry more[] = {{3, "other"}, {4, "x1"}, {5, "x2"}, {6, "x3"}};
  BuildNameIndex(doc, stats, 0, 4, 77, 0);
  EXPECT_EQ(NameIndexHandler(hp), 1);
  // A name that is in the document but in no merged table gives 0, so 0 cannot serve as a real
  // handler number.
  EXPECT_EQ(NameIndexHandler(other), 0);
  // More new names than reserved: the map grows.
  BuildNameIndex(doc, more, 1, 4, 77, 0);
  EXPECT_EQ(NameIndexHandler(other), 3);
  EXPECT_EQ(NameIndexHandler(appendchildnode(root, "x3")), 6);
  // No node was called "mp" when the tables were merged, so the index must also cover nodes
  // created later.
  EXPECT_EQ(NameIndexHandler(appendchildnode(root, "mp")), 2);
  // A merged table is not merged again; another key starts a new map.
  const NameIndexEntry changed[] = {{9, "hp"}};
  BuildNameIndex(doc, changed, 0, 4, 77, 0);
  EXPECT_EQ(NameIndexHandler(hp), 1);
  BuildNameIndex(doc, changed, 0, 4, 78, 10);
  EXPECT_EQ(NameIndexHandler(hp), 9);
  // The new map does not inherit from the old one: "other" had handler 3 under key 77 and has none
  // under key 78.
  EXPECT_EQ(NameIndexHandler(other), 0);
  EXPECT_EQ(NameIndexHandler(appendchildnode(root, "unseen")), 0);
  EXPECT_EQ(NameIndexHandler(nullptr), 0);
}

TEST_F(ReloadDoc, AppendOverloadsPickTheValueType) {
  EXPECT_EQ(GetNodeType(appendchildnode(root, "i", 5)), rltInt);
  EXPECT_EQ(GetNodeType(appendchildnode(root, "l", int64_t{5})), rltInt);
  EXPECT_EQ(GetNodeType(appendchildnode(root, "u", 5u)), rltInt);
  EXPECT_EQ(GetNodeType(appendchildnode(root, "d", 5.0)), rltFloat);
  // A string literal converts to bool more readily than to a string class, so without a suitable
  // overload this would be stored as an integer.
  EXPECT_EQ(GetNodeType(appendchildnode(root, "c", "5")), rltString);
  EXPECT_EQ(GetNodeType(appendchildnode(root, "s", std::string("5"))), rltString);
  Node* b = appendchildnode(root, "b", true);
  EXPECT_EQ(GetNodeType(b), rltInt);
  EXPECT_EQ(GetInteger(b), 1);
  EXPECT_EQ(GetNodeType(appendchildnode(root, "n")), rltNull);
  // Given a node instead of a document, createnode uses that node's document but does not attach
  // the new node to it.
  EXPECT_EQ(createnode(root, "loose")->doc, doc);
}

// A child added to a node whose children are still on disk comes after them
// once they are read.
TEST_F(ReloadDoc, AddingToAnUnloadedNodeKeepsTheFileChildrenFirst) {
  Node* list = appendchildnode(root, "list");
  for (int i = 0; i < 3; i++) appendchildnode(list, "f", i);
  std::string file = (dir / "list.reld").string();
  ASSERT_TRUE(SerializeBin(file, doc));
  Doc* lazy = loaddocument(file);
  ASSERT_NE(lazy, nullptr);
  Node* lazy_list = GetChildByName(DocumentRoot(lazy), "list");
  // Guards the premise of the test: if the list were already loaded, the checks below would pass
  // without touching the case they are meant for.
  ASSERT_TRUE(lazy_list->flags & nfNotLoaded);
  Node* added = createnode(lazy, "added");
  addchild(lazy_list, added);
  // Counted before the children are walked: three from the file and one added. The count is
  // checked again after the walk, so that reading the children does not count them twice.
  EXPECT_EQ(NumChildren(lazy_list), 4);
  EXPECT_EQ(names_of(lazy_list), (std::vector<std::string>{"f", "f", "f", "added"}));
  EXPECT_EQ(NumChildren(lazy_list), 4);
  EXPECT_EQ(lazy_list->lastChild, added);
  EXPECT_EQ(GetInteger(FirstChild(lazy_list)), 0);
  FreeDocument(lazy);
}

TEST_F(ReloadDoc, DateTimeChildHoldsTheNumberAndItsText) {
  // The whole part counts days and the fraction is the time of day, so .5 is noon and adding 1
  // gives the same time on the next day. The value has an exact binary form, so it can be compared
  // with plain equality.
  double when = 45296.5;  // 2024-01-05 12:00:00 as a date serial
  Node* node = SetChildDateTime(root, "rewarded", when);
  EXPECT_EQ(GetNodeType(node), rltFloat);
  EXPECT_EQ(GetFloat(node), when);
  EXPECT_EQ(GetChildString(node, "str"), "2024 Jan 05 12:00:00");
  // Set again: the same child and the same "str" child.
  EXPECT_EQ(SetChildDateTime(root, "rewarded", when + 1), node);
  EXPECT_EQ(CountChildrenNamed(node, "str"), 1);
  EXPECT_EQ(GetChildString(node, "str"), "2024 Jan 06 12:00:00");
}
