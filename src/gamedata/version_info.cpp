// Build-information records of the general settings document.
#include "gamedata/version_info.h"

#include <algorithm>
#include <cstdint>

#include "core/needs_gamedata.h"  // get_general_reld
#include "storage/reload.h"

namespace {

// Builds that did not know their branch revision wrote this one number.
constexpr int64_t kUnknownBranchRevision = 12220;

int32_t int32_child(Reload::Node* node, const char* name) {
  return int32_t(std::clamp<int64_t>(Reload::GetChildInteger(node, name, 0), INT32_MIN, INT32_MAX));
}

}  // namespace

VersionInfo read_version_node(Reload::Node* node) {
  VersionInfo info;
  if (!node) return info;
  info.known = -1;
  info.version = Reload::GetString(node);
  info.long_version = Reload::GetChildString(node, "long_version", "");
  info.branch_name = Reload::GetChildString(node, "branch_name", "");
  info.revision = int32_child(node, "revision");
  info.branch_revision = int32_child(node, "branch_revision");
  if (info.branch_revision == kUnknownBranchRevision) info.branch_revision = info.revision;
  return info;
}

VersionInfo get_editor_version() {
  return read_version_node(Reload::GetChildByName(get_general_reld(), "editor_version"));
}
