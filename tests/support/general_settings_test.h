// A test fixture with the game's general settings document ("general.reld")
// in a fresh working folder: absent until write_settings writes it, and
// closed again around each test so that the next read loads it anew.
#pragma once
#include <gtest/gtest.h>

#include "core/needs_game.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "gamedata/general_settings.h"
#include "storage/reload.h"
#include "support/log_capture.h"

class GeneralSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    close_general_reld();
    workingdir = dir.path() + "/";
  }
  void TearDown() override {
    close_general_reld();
    workingdir.clear();
  }

  // Writes "general.reld" with the nodes that fill adds below its root, and
  // closes the open document so that readers load the new file.
  template <typename Fill>
  void write_settings(Fill fill) const {
    close_general_reld();
    Reload::Doc* doc = fixtures::new_document("general_data");
    fill(Reload::DocumentRoot(doc));
    ASSERT_TRUE(fixtures::write_document(dir.at("general.reld"), doc));
    Reload::FreeDocument(doc);
  }
  // The node at path below root, made when missing.
  static Reload::Node* at(Reload::Node* root, const char* path) {
    return Reload::Ext::NodeByPath(root, path, true);
  }

  fixtures::TempDir dir{"qnd_general_settings"};
  LogCapture log;
};
