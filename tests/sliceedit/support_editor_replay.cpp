/*
 * Builds key recordings against a running tick count, plays them, and compares the pictures and
 * dumps that result. Each key method writes its entries at tick and then moves tick on, except
 * hold_at, which leaves it alone so that held keys can overlap later presses. play closes the
 * recording through bytes(), so the keys must be complete by then. Pixel comparisons take rows to
 * be kWidth wide.
 */
#include "sliceedit/support_editor_replay.h"

#include <algorithm>
#include <regex>

#include "support/checkpoints.h"

namespace editor_replay {

void Recording::press(uint8_t key, int gap) {
  for (uint8_t k : with_virtual(key)) keys_.press(tick, k);
  tick += gap;
}

// The key goes down one tick after the modifier, so the modifier is already held, and both are let
// go at tick + 3. A gap of 3 or less would run into the next key.
void Recording::chord(uint8_t modifier, uint8_t key, int gap) {
  for (uint8_t m : with_virtual(modifier)) keys_.key(tick, m, 7).key(tick + 1, m, 1).key(tick + 3, m, 0);
  keys_.key(tick + 1, key, 7).key(tick + 2, key, 1).key(tick + 3, key, 0);
  tick += gap;
}

void Recording::type(const std::string& text, int gap) {
  keys_.text(tick, text);
  tick += gap;
}

void Recording::hold(const std::vector<uint8_t>& keys, int ticks, int gap) {
  hold_at(tick, keys, ticks);
  tick += ticks + gap;
}

void Recording::hold_at(int from, const std::vector<uint8_t>& keys, int ticks) {
  for (uint8_t key : keys)
    for (uint8_t k : with_virtual(key)) {
      // A state of 7 marks the first tick, 1 the ticks held after it and 0 the release.
      keys_.key(from, k, 7);
      for (int t = from + 1; t < from + ticks; ++t) keys_.key(t, k, 1);
      keys_.key(from + ticks, k, 0);
    }
}

void Recording::new_slice_on_the_item_screen() {
  press(kEnter, 40);
  press(kEsc, 20);
  press(kEnter, 30);
  press(kF8, 20);
  press(kEquals, 12);
}

void Recording::export_as_edited() { export_as("edited"); }

void Recording::export_as(const std::string& name, int offered) {
  press(kF2, 15);
  for (int i = 0; i < offered; ++i) press(kBackspace, 3);
  type(name);
  press(kEnter, 15);
}

std::string Recording::bytes() {
  keys_.mark(tick);   // a last, empty record keeps the replay going to the end
  return keys_.bytes();
}

std::vector<uint8_t> Recording::with_virtual(uint8_t key) {
  if (key == kEnter) return {kEnter, kAnyEnter};
  if (key == kLShift) return {kLShift, kShift};
  return {key};
}

test_support::PlayerRun play(const fixtures::TempDir& dir, Recording& r, int snaps) {
  return test_support::PlayerRun(
      dir, {.game = "demo.rpg", .keys = r.bytes(), .autosnap = 1, .until_checkpoints = snaps});
}

std::vector<uint8_t> pixels(const std::string& path) { return load_bmp(path).px; }

size_t differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Unequal sizes, such as one picture that did not load, count as a full difference.
  if (a.size() != b.size()) return std::max(a.size(), b.size());
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

Changed changed_area_above(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int y_end) {
  Changed c;
  if (a.size() != b.size()) {
    c.n = std::max(a.size(), b.size());
    c.x0 = 0;
    c.x1 = kWidth - 1;
    c.y0 = 0;
    c.y1 = y_end - 1;
    return c;
  }
  const size_t end = std::min(a.size(), size_t(y_end) * kWidth);
  for (size_t i = 0; i < end; ++i) {
    if (a[i] == b[i]) continue;
    ++c.n;
    // Index 645 is x = 5, y = 2, as 645 = 2 * 320 + 5. Without a difference the bounds keep their
    // inverted start, x1 = -1 below x0.
    const int x = int(i % kWidth), y = int(i / kWidth);
    c.x0 = std::min(c.x0, x);
    c.x1 = std::max(c.x1, x);
    c.y0 = std::min(c.y0, y);
    c.y1 = std::max(c.y1, y);
  }
  return c;
}

Changed changed_area(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  return changed_area_above(a, b, int(std::max(a.size(), b.size()) / kWidth) + 1);
}

std::vector<std::string> dumped(const std::string& dump, const std::string& type) {
  std::vector<std::string> lines;
  // type goes into the pattern as it is, so characters special to a regex keep that meaning.
  const std::regex line("^ *" + type + " (.*)$");
  std::smatch m;
  size_t start = 0;
  while (start < dump.size()) {
    size_t end = dump.find('\n', start);
    if (end == std::string::npos) end = dump.size();
    const std::string one = dump.substr(start, end - start);
    if (std::regex_match(one, m, line)) lines.push_back(m[1]);
    start = end + 1;
  }
  return lines;
}

}  // namespace editor_replay
