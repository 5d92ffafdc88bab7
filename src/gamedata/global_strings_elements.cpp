// Elemental resistance texts, the element flags of the general settings and
// the per-element and per-stat nodes of tree documents.
#include <cmath>

#include "core/debuglog.h"
#include "core/numformat.h"
#include "core/strutil.h"
#include "gamedata/global_strings.h"
#include "gamedata/needs_game.h"   // calc_hero_elementals
#include "storage/reload.h"

using namespace Reload;

// The multiplier's range picks one of four templates, each of which the game's global strings can
// replace, and the $ codes are then filled in. For example 0.5 takes string 165, by default
// "Strong to $E", and 2 takes string 162.
std::string elemental_resist_text(const std::string& element_name, float multiplier) {
  const float m = multiplier;
  std::string text;
  // Tested before the sign, so a tiny rounding error such as -0.000001 counts as immune and not as
  // absorbing.
  if (std::fabs(m) < 0.000005f) {
    text = readglobalstring(168, "Immune to $E", 30);
  } else if (m < 0) {
    text = readglobalstring(171, "Absorb $E", 30);
  } else if (m < 1) {
    text = readglobalstring(165, "Strong to $E", 30);
  } else if (m == 1) {
    return "";
  } else {
    text = readglobalstring(162, "Weak to $E", 30);
  }
  // All four figures are worked out whatever the template, because a game's own text may use any
  // of the codes. For a multiplier of 0.25, $D stands for 0.25, $X for -0.75, $R for 0.75 and $A
  // for -0.25, before formatting.
  const float as_given = m, excess = m - 1, reduction = 1 - m, absorbed = -m;
  replace_substring(text, "$E", element_name);
  replace_substring(text, "$D", format_percent_alt(&as_given, 3));
  replace_substring(text, "$X", format_percent_alt(&excess, 3));
  replace_substring(text, "$R", format_percent_alt(&reduction, 3));
  replace_substring(text, "$A", format_percent_alt(&absorbed, 3));
  return text;
}

std::string hero_elemental_effects_text(int hero) {
  std::array<float, max_elements> elementals{};
  calc_hero_elementals(elementals, hero);
  std::vector<std::string> names;
  get_element_names(names);

  std::string text = readglobalstring(302, "Elemental Effects:", 30);
  if (!text.empty()) text += "\n";
  bool any_line = false;
  // get_element_names gives at most max_elements names, which keeps e inside elementals.
  for (size_t e = 0; e < names.size(); ++e) {
    const std::string line = elemental_resist_text(names[e], elementals[e]);
    if (line.empty()) continue;
    text += line + "\n";
    any_line = true;
  }
  // The heading is already in text, so only the flag can tell that no line was added; the heading
  // is then dropped in favour of this message.
  if (!any_line) return readglobalstring(130, "No Elemental Effects", 30);
  return text;
}

void load_non_elemental_elements(std::array<int32_t, max_elements>& flags) {
  flags.fill(0);
  Node* elementals = getorcreatechild(get_general_reld(), "elementals");
  for (Node* child = FirstChild(elementals); child; child = NextSibling(child)) {
    if (NodeName(child) != "element") {
      debug("loading:6142, in load_non_elemental_elements: unexpected node elementals:/" +
            NodeName(child));
      continue;
    }
    const int64_t element = GetInteger(child);
    // Made before the range check, so an element node with a bad number gets the child too.
    Node* mark = getorcreatechild(child, "non_elemental");
    if (element < 0 || element >= max_elements) {
      debug("load_non_elemental_elements: out-of-bounds elemental " + std::to_string(element));
      continue;
    }
    if (GetInteger(mark) != 0) flags[size_t(element)] = -1;
  }
}

// Overlays the listed elements on what the caller put in the array: an element without a node
// keeps its value, and of two nodes for one element the later wins.
void ReadElementalFloatsNode(Node* node, std::array<float, max_elements>& elementals,
                             const std::string& description) {
  if (!node) return;
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    if (NodeName(child) != "element") {
      debug("loading:2224, in ReadElementalFloatsNode: unexpected node elements_node:/" +
            NodeName(child));
      continue;
    }
    const int64_t element = GetInteger(child);
    if (element < 0 || element >= max_elements) {
      std::string message = "out-of-bounds elemental " + std::to_string(element);
      if (!description.empty()) message += " for " + description;
      debug(message);
      continue;
    }
    elementals[size_t(element)] = float(GetChildFloat(child, "damage", 1.0));
  }
}

void ReadStatsNode(Node* node, std::array<int32_t, 12>& stats) {
  if (!node) return;
  for (Node* child = FirstChild(node); child; child = NextSibling(child)) {
    if (NodeName(child) != "stat") {
      debug("loading:2181, in ReadStatsNode: unexpected node stats:/" + NodeName(child));
      continue;
    }
    // Kept in 64 bits until checked, so a huge number cannot be cut down to a valid index.
    const int64_t stat = GetInteger(child);
    if (stat < 0 || stat >= 12) {
      debugline("ReadStatsNode: unknown stat id " + std::to_string(stat));
      continue;
    }
    stats[size_t(stat)] = int32_t(GetChildInteger(child, "value"));
  }
}
