// How the printers of tree documents show deep nodes: their output stays
// linear in the input however deep a document nests. Up to kShownDepth
// levels are shown in full (indentation, path segments); a deeper node is
// shown at that depth with its own depth as a number.
#pragma once
#include <string>

constexpr int kShownDepth = 64;

// Two blanks a level up to kShownDepth; beyond it "(depth N) " after them.
inline std::string depth_indent(int depth) {
  if (depth <= kShownDepth) return std::string(2 * static_cast<size_t>(depth), ' ');
  return std::string(2 * static_cast<size_t>(kShownDepth), ' ') + "(depth " + std::to_string(depth) + ") ";
}

// The path segment of a node deeper than kShownDepth: "(depth N)/" then the
// node's own segment, after the path of its shown ancestors.
inline std::string depth_segment(int depth) { return "/(depth " + std::to_string(depth) + ")"; }
