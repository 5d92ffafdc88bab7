// Tree documents built into the program: a "res://" name loads like a file
// on disk, read whole or lazily, with either separator.
#include <gtest/gtest.h>

#include <string>

#include "storage/reload.h"
#include "support/log_capture.h"

namespace {

// The built-in item screen: an unnamed root holding a "children" node.
void expect_item_screen_document(const std::string& name, int options) {
  SCOPED_TRACE(name + " options " + std::to_string(options));
  Reload::Doc* doc = Reload::loaddocument(name, options);
  ASSERT_NE(doc, nullptr);
  Reload::Node* root = Reload::DocumentRoot(doc);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Reload::NodeName(root), "");
  Reload::Node* children = Reload::GetChildByName(root, "children");
  ASSERT_NE(children, nullptr);
  EXPECT_GT(Reload::NumChildren(children), 0);
  Reload::FreeDocument(doc);
}

TEST(ReloadEmbeddedDocuments, LoadWholeOrLazily) {
  LogCapture log;
  for (const char* name : {"res://sourceslices/default_item_screen.slice",
                           "res://sourceslices\\default_item_screen.slice"}) {
    expect_item_screen_document(name, Reload::optLoadWhole);
    expect_item_screen_document(name, 0);
  }
  EXPECT_TRUE(log.error_lines().empty());
}

TEST(ReloadEmbeddedDocuments, AMissingOneIsNull) {
  LogCapture log;
  EXPECT_EQ(Reload::loaddocument("res://sourceslices/no_such.slice", Reload::optLoadWhole),
            nullptr);
  EXPECT_TRUE(log.contains("res://sourceslices/no_such.slice"));
}

}  // namespace
