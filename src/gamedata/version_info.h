// Build-information records: which program version wrote a game's data, as
// the general settings document keeps it ("editor_version",
// "automatic_upgrader_version").
#pragma once
#include <cstdint>
#include <string>

namespace Reload {
struct Node;
}

struct VersionInfo {
  int32_t known = 0;    // -1 when the node existed; else all below are empty
  std::string version;  // the node's own text
  std::string long_version;
  std::string branch_name;
  int32_t revision = 0;
  int32_t branch_revision = 0;
};

// The record of a build-information node; a null node gives known = 0.
VersionInfo read_version_node(Reload::Node* node);
// The record of the general settings document's "editor_version".
VersionInfo get_editor_version();
