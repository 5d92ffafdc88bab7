// The op lists that attack-ops prints, checked against lists written here,
// without the battle code, from the patterns, the attacker motions, the hit
// reaction and the sprite placement as the game's rules describe them, given
// the geometry the tool prints. Every pattern 0-11 by every motion style
// 0-11, for a hero and an enemy attacker, at one and at two targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/battle_records.h"
#include "fixtures/demo_game.h"
#include "fixtures/lumps.h"
#include "support/test_files.h"

namespace {

constexpr int kStyles = 12;
constexpr int kPatterns = 12;
constexpr int kHits = 2;
constexpr int kSound = 3;           // sound effect + 1
// Handle points on the weapon sprite, as x, y pairs: the first pair goes with weapon frame 0, the
// second with frame 1. The setup stores them in joined words 315 to 318, and motion() subtracts
// their x from the hand's x.
constexpr int kHandles[4] = {3, 4, 5, 6};
constexpr int kXOffset = 3, kYOffset = 2;
// Each style's attack gets its own alignment, so that every alignment meets
// every pattern: left, centre or right, and top, middle or bottom.
int halign_of(int style) { return style % 3 - 1; }
// Styles 0 to 8 run through all nine pairings of horizontal and vertical alignment; 9 to 11 repeat
// the first three. Style 7, for example, gives 7 % 3 - 1 = 0 and 2 % 3 - 1 = 1, so centre and
// bottom.
int valign_of(int style) { return (style / 3) % 3 - 1; }
// The demo's starting hero, Ann: her two hand points.
constexpr int kHandA[2] = {-3, 6}, kHandB[2] = {-7, 9};
// Only the drop height of pattern 3 depends on this, through N in hit_section().
constexpr int kBaseHeight = 200;    // the demo game's resolution
constexpr long kMarker = 0x6EEFDEEF;

// The demo has 11 attacks, ids 0 to 10, and the setup appends the rest pattern by pattern with the
// style running fastest. Pattern 2 with style 5 is 11 + 24 + 5 = 40, and the last id is 154. This
// formula and the nested loops in SetUpTestSuite must keep the same order.
int attack_id(int pattern, int style) { return 11 + pattern * kStyles + style; }

struct Box {
  int x = 0, y = 0, w = 0, h = 0, z = 0;
};

// One run of the tool, split into geometry, which feeds the expected list, and the ops that list
// is compared with. A hits value of -1 means no "hits=" line was found, which the test rejects.
struct Printed {
  std::map<int, Box> slots;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int hits = -1;
  std::vector<std::string> ops;
};

Printed parse(const std::string& out) {
  Printed p;
  std::istringstream in(out);
  std::string line;
  bool in_list = false;
  while (std::getline(in, line)) {
    // The "hits=" line ends the geometry. After it each line is kept as an op, word for word, so
    // extra output there shows up as a difference instead of being dropped.
    if (in_list) {
      p.ops.push_back(line);
      continue;
    }
    int s = 0;
    Box b;
    if (std::sscanf(line.c_str(), "slot %d x=%d y=%d w=%d h=%d z=%d", &s, &b.x, &b.y, &b.w, &b.h, &b.z) == 6)
      p.slots[s] = b;
    else if (std::sscanf(line.c_str(), "view=%d,%d,%d,%d", &p.x1, &p.y1, &p.x2, &p.y2) == 4) {
    } else if (std::sscanf(line.c_str(), "hits=%d", &p.hits) == 1)
      in_list = true;
  }
  return p;
}

// Writes the list one op a line, as the tool names them. A "~lo..hi" operand
// stands for a random value in that range.
class Expected {
 public:
  // The geometry is held by reference, so the Printed object has to outlive this one. Slots below
  // 4 are heroes, and the side decides the facing operand, 0 for a hero and 1 for an enemy, and
  // with it the mirroring in place().
  Expected(const Printed& g, int pattern, int style, int attacker, std::vector<int> targets)
      : g_(g), pattern_(pattern), style_(style), a_(attacker), t_(std::move(targets)) {
    hero_ = a_ < 4;
    facing_ = hero_ ? 0 : 1;
  }

  std::vector<std::string> build() {
    const int n = int(t_.size());
    // These patterns put their sprites in place once, before the attacker moves, so hit_section()
    // does not position them in x and y again. The other patterns that use sprites do so within
    // each hit.
    if (pattern_ == 0 || pattern_ == 3 || pattern_ == 6 || (pattern_ == 4 && n > 1)) {
      for (int i = 0; i < n; ++i) {
        const Pos p = place(t_[size_t(i)]);
        op("anim_setpos", {12 + i, p.x, p.y, facing_});
        op("anim_setz", {12 + i, p.z});
        // This second position overrides the first: the sprite starts one target width above its
        // spot, which is the starting point of the circle that hit_section() draws.
        if (pattern_ == 4) op("anim_setpos", {12 + i, p.x, p.y - box(t_[size_t(i)]).w, facing_});
      }
    }
    advance();
    // Pattern 10 sounds once for the whole attack, ahead of the approach; the other patterns sound
    // within each hit.
    if (pattern_ == 10) sound();
    for (int hit = 0; hit < g_.hits; ++hit) hit_section();
    // The skip point comes once, after the last hit and before retreat(), while each hit ends with
    // its own skip op. The attacker's way home therefore lies behind the skip point.
    op("anim_skip_point", {kMarker, kMarker});
    retreat();
    if (pattern_ != 7 && pattern_ != 10)
      for (int t : t_) op("anim_setframe", {t, 0});
    op("anim_end", {});
    return out_;
  }

 private:
  struct Pos {
    int x, y, z;
  };

  Box box(int slot) const {
    auto it = g_.slots.find(slot);
    // A slot the tool did not print counts as an empty box at the origin. That would quietly give
    // wrong placements for slot 12, which is why the test first asserts that slot 12 was printed.
    return it == g_.slots.end() ? Box{} : it->second;
  }
  void op(const std::string& name, std::vector<long> operands) {
    std::string line = name;
    for (long v : operands) line += " " + std::to_string(v);
    out_.push_back(line);
  }
  void raw(const std::string& line) { out_.push_back(line); }
  void sound() { op("anim_sound", {kSound - 1}); }
  // Shared end of a strike: a checkpoint, then the weapon sprite in slot 24 is hidden and the
  // attacker returns to frame 0. Patterns 5, 7, 9 and 11 write these ops themselves because their
  // checkpoint falls elsewhere.
  void finish_strike() {
    op("anim_checkpoint", {});
    op("anim_hide", {24});
    op("anim_setframe", {a_, 0});
  }
  void strike_all() {
    // Each target's reaction follows its own inflict op directly, so the two are interleaved and
    // not grouped. The second operand is the number of targets, the same for each of them.
    for (int t : t_) {
      op("anim_inflict", {t, long(t_.size())});
      hit_reaction(t);
    }
  }
  void skip() { op("anim_skip_ahead_if_targetless", {}); }

  // The attack's sprite over a target: aligned on its right edge (mirrored
  // to the left for a facing sprite), top edges meeting.
  Pos place(int target) const {
    const Box t = box(target), s = box(12);
    // Facing sprites swap left and right, so an alignment of 1 acts as -1 for an enemy's attack.
    // The x offset below changes sign for the same reason.
    const int h = facing_ ? -halign_of(style_) : halign_of(style_);
    // With a target 40 wide and a sprite 50 wide, centring gives (40 - 50) / 2 = -5; the offset of
    // 3 then makes it -2 for a hero's attack and -8 for an enemy's. The division cuts toward zero,
    // so a difference of -11 also gives -5.
    int dx = h == -1 ? 0 : h == 0 ? (t.w - s.w) / 2 : t.w - s.w;
    const int dy = t.h - s.h + 4;
    const int v = valign_of(style_);
    // Vertical alignment changes only z, never y: a larger z lifts the sprite, so top alignment
    // adds the full height difference and bottom alignment none. The y offset counts downwards and
    // is therefore subtracted from z in the result.
    const int dz = v == -1 ? t.h - s.h + 4 : v == 0 ? (t.h - s.h) / 2 + 4 : 4;
    dx += facing_ ? -kXOffset : kXOffset;
    // The printed boxes are the positions before the attack. In these styles advance() has moved
    // the hero 4 * 5 = 20 to the left, so a sprite placed on the hero has to follow by the same
    // 20.
    if (target == a_ && hero_ && (style_ == 0 || style_ == 1 || style_ == 3 || style_ == 4)) dx -= 20;
    return {t.x + dx, t.y + dy, t.z + dz - kYOffset};
  }
  // Start of a projectile: the attacker's own placement, shifted half the attacker's width toward
  // the other side, left for a hero and right for an enemy. The halving cuts down, so a width of
  // 25 shifts by 12.
  Pos place_on_attacker() const {
    Pos p = place(a_);
    p.x += hero_ ? -(box(a_).w / 2) : box(a_).w / 2;
    return p;
  }
  // Positions just outside the view, from which sprites enter and to which they leave. On the left
  // and top the sprite's own size is subtracted so that it is wholly hidden; on the right its left
  // edge at x2 is enough.
  int left() const { return g_.x1 - box(12).w; }
  int top() const { return g_.y1 - box(12).h; }
  int right() const { return g_.x2; }

  // Moves the attacker once, before the first hit; motion() is what repeats for each hit. Only the
  // first target sets the destination, however many there are.
  void advance() {
    const Box a = box(a_), t = box(t_[0]);
    const bool beside_self = t_[0] == a_;
    if (hero_ && (style_ == 0 || style_ == 1 || style_ == 3 || style_ == 4)) {
      op("anim_walktoggle", {a_});
      op("anim_velocity", {a_, -4, 0, 5});
      op("anim_waitforall", {});
    }
    // A hero stops on the target's right, an enemy on its left.
    const int x = hero_ ? t.x + t.w : t.x - a.w;
    if (style_ == 2 && !beside_self) {
      op("anim_walktoggle", {a_});
      // Lines up the bottom edges of attacker and target, then goes 2 further down. For a target
      // at y 100, height 40, and an attacker of height 32, that is 100 + 40 + 2 - 32 = 110. Style
      // 8 below jumps to the same place without the extra 2.
      op("anim_absmove", {a_, x, t.y + t.h + 2 - a.h, 6});
      op("anim_waitforall", {});
    }
    if (style_ == 8 && !beside_self) op("anim_setpos", {a_, x, t.y + t.h - a.h, 0});
  }

  void spin() {
    for (int k = 0; k < 3; ++k) {
      op("anim_setdir", {a_, 1});
      op("anim_wait", {1});
      op("anim_setdir", {a_, 0});
      op("anim_wait", {1});
    }
  }

  // The attacker's animation for one hit, called again for each hit. Style 6 adds no ops for a
  // hero, and styles 2 and 6 to 9 add none for an enemy.
  void motion() {
    const Box home = box(a_), t = box(t_[0]);
    // Off-screen x positions, rounded with halves going away from zero. A target 33 wide gives
    // 336.5, so 337 on the right, and -16.5, so -17 on the left. Plain integer division would be
    // off by one here.
    const long off_right = std::lround(t.w * 0.5 + 320), off_left = std::lround(0 - t.w * 0.5);
    const int h = a_;
    if (hero_) {
      switch (style_) {
        case 1:
        case 7:
          op("anim_setframe", {h, 0});
          op("anim_wait", {3});
          op("anim_setframe", {h, 4});
          op("anim_wait", {3});
          break;
        case 0:
        case 2:
        case 8:
        case 9:
          op("anim_setframe", {h, 0});
          op("anim_wait", {3});
          op("anim_setframe", {h, 2});
          // The weapon is hung so that its handle meets the hero's hand. The x operand is -3 - 3 =
          // -6 and the z is 4 + 16 - 6 = 14. The second swing frame uses the other pair of points:
          // -7 - 5 = -12 and 6 + 16 - 9 = 13.
          op("anim_align2", {24, h, 0, 0, kHandA[0] - kHandles[0], 16});
          op("anim_setz", {24, kHandles[1] + 16 - kHandA[1]});
          op("anim_setframe", {24, 0});
          op("anim_show", {24});
          op("anim_wait", {3});
          op("anim_setframe", {h, 3});
          op("anim_align2", {24, h, 0, 0, kHandB[0] - kHandles[2], 16});
          op("anim_setz", {24, kHandles[3] + 16 - kHandB[1]});
          op("anim_setframe", {24, 1});
          break;
        case 3: spin(); break;
        case 4:
          op("anim_setframe", {h, 4});
          op("anim_relmove", {h, -26, 0, 13});
          op("anim_zvelocity", {h, 18, 13});
          op("anim_waitforall", {});
          op("anim_airborne", {h});
          op("anim_setframe", {h, 0});
          break;
        case 5:
          // The drop starts at z 200 and falls 20 a step for 10 steps, which brings the hero down
          // to 0. Height and speed have to be changed together.
          op("anim_setz", {h, 200});
          op("anim_setframe", {h, 2});
          op("anim_grounded", {h});
          op("anim_setcenter", {h, t_[0], 0, 0});
          op("anim_align", {h, t_[0], 2, 0});
          op("anim_zvelocity", {h, -20, 10});
          op("anim_waitforall", {});
          op("anim_setframe", {h, 5});
          break;
        case 10:
          op("anim_setframe", {h, 4});
          op("anim_setdir", {h, 1});
          op("anim_absmove", {h, off_right, t.y, 10});
          op("anim_waitforall", {});
          op("anim_airborne", {h});
          op("anim_setframe", {h, 0});
          op("anim_setdir", {h, 0});
          break;
        case 11:
          op("anim_setz", {h, 0});
          op("anim_setpos", {h, off_right, t.y, 0});
          op("anim_setframe", {h, 0});
          op("anim_grounded", {h});
          op("anim_absmove", {h, t.x, t.y, 10});
          op("anim_waitforall", {});
          break;
        default: break;
      }
      return;
    }
    // Enemies have no frame changes in these motions and no weapon to align, so several hero
    // styles shrink to plain moves or to nothing.
    switch (style_) {
      case 0:
      case 1:
        op("anim_setz", {h, 2});
        op("anim_wait", {1});
        op("anim_setz", {h, 0});
        break;
      case 3: spin(); break;
      case 4:
        op("anim_absmove", {h, home.x + 50, home.y, 7});
        op("anim_zvelocity", {h, 20, 10});
        op("anim_waitforall", {});
        op("anim_airborne", {h});
        break;
      case 5:
        op("anim_setz", {h, 200});
        op("anim_grounded", {h});
        op("anim_setpos", {h, t.x, t.y, 0});
        op("anim_zvelocity", {h, -20, 10});
        op("anim_waitforall", {});
        break;
      case 10:
        op("anim_setdir", {h, 1});
        op("anim_absmove", {h, off_left, t.y, 10});
        op("anim_waitforall", {});
        op("anim_airborne", {h});
        op("anim_setdir", {h, 0});
        break;
      case 11:
        op("anim_setz", {h, 0});
        op("anim_setpos", {h, off_left, t.y, 0});
        op("anim_grounded", {h});
        op("anim_absmove", {h, t.x, t.y, 10});
        op("anim_waitforall", {});
        break;
      default: break;
    }
  }

  // Undoes the approach where the style has one to undo. Styles 0 and 1 step back the same 20, and
  // 2 and 5 walk to the printed home position. For an enemy only 2 and 5 add ops, since the enemy
  // never took the short step forward.
  void retreat() {
    const Box home = box(a_);
    if (!hero_) {
      if (style_ == 2 || style_ == 5) {
        op("anim_setz", {a_, 0});
        op("anim_absmove", {a_, home.x, home.y, 6});
        op("anim_waitforall", {});
      }
      return;
    }
    if (style_ == 0 || style_ == 1) {
      op("anim_walktoggle", {a_});
      op("anim_velocity", {a_, 4, 0, 5});
      op("anim_waitforall", {});
      op("anim_setframe", {a_, 0});
    } else if (style_ == 2 || style_ == 5) {
      op("anim_setframe", {a_, 0});
      op("anim_walktoggle", {a_});
      op("anim_setz", {a_, 0});
      op("anim_absmove", {a_, home.x, home.y, 6});
      op("anim_waitforall", {});
      op("anim_setframe", {a_, 0});
    } else if (style_ == 7 || style_ == 9) {
      op("anim_setframe", {a_, 0});
    }
  }

  void hit_reaction(int t) {
    if (pattern_ == 10) return;
    const bool enemy = t >= 4 && t <= 11;
    // Targets are knocked back away from the opposing side: an enemy by -2 * 3 = -6, a hero by 6.
    // Only heroes switch to frame 5, but build() resets frame 0 for both kinds of target
    // afterwards.
    op("anim_velocity", {t, enemy ? -2 : 2, 0, 3});
    if (t < 4) op("anim_setframe", {t, 5});
    op("anim_flinch", {t});
  }

  // The ops of one hit, written out for each pattern. Sprites take slots from 12 up, one per
  // target through S() for most patterns, while patterns 5 and 4 use a fixed run of slots and 7
  // and 11 a single one. Each path ends in skip().
  void hit_section() {
    const int n = int(t_.size());
    auto S = [](int i) { return 12 + i; };
    switch (pattern_) {
      case 10:
        motion();
        for (int t : t_) op("anim_inflict", {t, n});
        finish_strike();
        skip();
        return;
      case 0:
      case 3:
      case 6:
      case 4:
        // With one target, pattern 4 leaves the switch and runs the code below it, where eight
        // sprites converge. The block here handles it only for several targets.
        if (pattern_ == 4 && n == 1) break;
        {
          // Integer division gives (200 - 20) / 8 = 22. The pattern 3 sprite is raised to 8 * 22 +
          // 20 = 196 above its spot and sent down at 22 for 8 steps. The height is set in each hit
          // because the sprite has come down by the next one.
          const int N = (kBaseHeight - 20) / 8;
          motion();
          for (int i = 0; i < n; ++i) {
            const Pos p = place(t_[size_t(i)]);
            if (pattern_ == 3) op("anim_setz", {S(i), p.z + 8 * N + 20});
            op("anim_show", {S(i)});
            if (pattern_ == 4) op("anim_absmove", {S(i), p.x - box(t_[size_t(i)]).w, p.y, 3});
            if (pattern_ == 3) op("anim_zvelocity", {S(i), -N, 8});
            // The scatter is random, so the line carries ranges that matches() understands: 240
            // possible x values and 150 possible y values, both ends included.
            if (pattern_ == 6) raw("anim_relmove " + std::to_string(S(i)) + " ~-120..119 ~-75..74 6");
          }
          sound();
          op("anim_wait", {2});
          if (pattern_ == 3) op("anim_wait", {3});
          finish_strike();
          if (pattern_ == 4) {
            // Completes the circle begun by the move above. With the spot at (100, 80) and a
            // target 20 wide, the path is (100, 60), (80, 80), (100, 100), (120, 80) and back to
            // (100, 60). It ends where build() put the sprite, so the next hit can start without a
            // new position.
            for (int leg = 0; leg < 3; ++leg) {
              for (int i = 0; i < n; ++i) {
                const Pos p = place(t_[size_t(i)]);
                const int w = box(t_[size_t(i)]).w;
                const int x = leg == 1 ? p.x + w : p.x;
                const int y = leg == 0 ? p.y + w : leg == 1 ? p.y : p.y - w;
                op("anim_absmove", {S(i), x, y, 3});
              }
              op("anim_waitforall", {});
            }
          }
          strike_all();
          op("anim_wait", {3});
          for (int i = 0; i < n; ++i) op("anim_hide", {S(i)});
          op("anim_wait", {2});
          skip();
          return;
        }
      case 7: {
        const Pos pa = place_on_attacker();
        motion();
        op("anim_setpos", {12, pa.x, pa.y, facing_});
        op("anim_setz", {12, pa.z});
        op("anim_show", {12});
        sound();
        // One sprite visits the targets in turn, with damage and reaction on each arrival. The
        // weapon is put away after the first target only, and the checkpoint waits until the
        // sprite has left the view.
        for (int i = 0; i < n; ++i) {
          const int t = t_[size_t(i)];
          const Pos p = place(t);
          op("anim_absmove", {12, p.x, p.y, 5});
          op("anim_zmove", {12, p.z, 5});
          op("anim_waitforall", {});
          op("anim_inflict", {t, n});
          hit_reaction(t);
          op("anim_wait", {3});
          if (i == 0) {
            op("anim_hide", {24});
            op("anim_setframe", {a_, 0});
          }
        }
        op("anim_absmove", {12, hero_ ? left() : right(), 100, 5});
        op("anim_waitforall", {});
        op("anim_checkpoint", {});
        op("anim_hide", {12});
        skip();
        return;
      }
      case 1:
      case 2:
      case 8: {
        const Pos pa = place_on_attacker();
        for (int i = 0; i < n; ++i) {
          const Pos p = place(t_[size_t(i)]);
          if (pattern_ == 1) {
            op("anim_setpos", {S(i), pa.x, pa.y, facing_});
            op("anim_setz", {S(i), pa.z});
          } else if (pattern_ == 2) {
            op("anim_setpos", {S(i), p.x, p.y, facing_});
            op("anim_setz", {S(i), p.z});
          } else {
            op("anim_setpos", {S(i), hero_ ? right() : left(), 100, facing_});
            // The start height is cut down to a multiple of 6. With the view's top at 0 and a
            // sprite 43 high, top() is -43, and 173 / 6 = 28 gives 168.
            op("anim_setz", {S(i), ((130 - top()) / 6) * 6});
          }
        }
        motion();
        for (int i = 0; i < n; ++i) op("anim_show", {S(i)});
        op("anim_wait", {1});
        for (int i = 0; i < n; ++i) {
          // Pattern 2 runs the flight backwards: its sprites start on the targets and all end at
          // the attacker. Patterns 1 and 8 end on the targets and differ only in where they start.
          const Pos to = pattern_ == 2 ? pa : place(t_[size_t(i)]);
          op("anim_absmove", {S(i), to.x, to.y, 6});
          op("anim_zmove", {S(i), to.z, 6});
        }
        sound();
        op("anim_checkpoint", {});
        op("anim_wait", {8});
        finish_strike();
        strike_all();
        op("anim_wait", {3});
        for (int i = 0; i < n; ++i) op("anim_hide", {S(i)});
        op("anim_wait", {3});
        skip();
        return;
      }
      case 9: {
        for (int i = 0; i < n; ++i) {
          const Pos p = place(t_[size_t(i)]);
          op("anim_setpos", {S(i), hero_ ? right() : left(), p.y, facing_});
          op("anim_setz", {S(i), p.z});
        }
        motion();
        for (int i = 0; i < n; ++i) {
          const Pos p = place(t_[size_t(i)]);
          op("anim_show", {S(i)});
          op("anim_absmove", {S(i), p.x, p.y, 8});
        }
        op("anim_checkpoint", {});
        sound();
        op("anim_wait", {4});
        op("anim_hide", {24});
        op("anim_setframe", {a_, 0});
        op("anim_waitforall", {});
        // The sprites have reached their targets after the wait above. Each then strikes and
        // carries on in the same row to the far side of the view, and they are hidden only when
        // all have left.
        for (int i = 0; i < n; ++i) {
          const int t = t_[size_t(i)];
          op("anim_inflict", {t, n});
          hit_reaction(t);
          op("anim_absmove", {S(i), hero_ ? left() : right(), place(t).y, 5});
        }
        op("anim_waitforall", {});
        for (int i = 0; i < n; ++i) op("anim_hide", {S(i)});
        op("anim_wait", {5});
        skip();
        return;
      }
      case 5: {
        const int start = hero_ ? right() : left();
        const int speed = hero_ ? -16 : 16;
        // Enough steps of 16 to cross the whole view. For a view from 0 to 320 and a sprite 50
        // wide, 370 / 16 + 1 = 24 steps cover 384. The added 1 makes up for the division cutting
        // down.
        const int duration = (right() - left()) / 16 + 1;
        const Pos p0 = place(t_[0]);
        for (int k = 12; k <= 23; ++k) {
          // Strike's target setting is 0 (focus).
          if (n > 1) {
            // Against several targets the twelve sprites spread over rows 15 apart, from y 0 for
            // slot 12 to 165 for slot 23. Against one target they all share that target's row.
            op("anim_setpos", {k, start, 15 * k - 180, facing_});
            op("anim_setz", {k, 0});
          } else {
            op("anim_setpos", {k, start, p0.y, facing_});
            op("anim_setz", {k, p0.z});
          }
        }
        motion();
        sound();
        for (int k = 12; k <= 23; ++k) {
          op("anim_show", {k});
          op("anim_velocity", {k, speed, 0, duration});
          op("anim_wait", {1});
        }
        op("anim_checkpoint", {});
        op("anim_wait", {15});
        op("anim_hide", {24});
        op("anim_setframe", {a_, 0});
        strike_all();
        op("anim_waitforall", {});
        for (int k = 12; k <= 23; ++k) op("anim_hide", {k});
        op("anim_wait", {2});
        skip();
        return;
      }
      case 11: {
        const Box s = box(12);
        // Centres the sprite on x 160 with halves rounded away from zero: a width of 51 gives
        // 134.5, so 135. The targets' positions play no part, and one sprite serves them all.
        op("anim_setpos", {12, std::lround(160 - s.w * 0.5), 200, facing_});
        op("anim_setz", {12, std::lround(s.h * 0.5 + 100)});
        motion();
        op("anim_show", {12});
        op("anim_checkpoint", {});
        sound();
        op("anim_wait", {4});
        op("anim_hide", {24});
        op("anim_setframe", {a_, 0});
        strike_all();
        op("anim_wait", {3});
        op("anim_hide", {12});
        op("anim_wait", {3});
        skip();
        return;
      }
      default: return;
    }
    // Pattern 4 at a single target: eight sprites converge on it.
    const Pos p = place(t_[0]);
    // Starting offsets around the target, one for each slot from 12 to 19, beginning straight
    // above and going clockwise. All eight then move to the same point in 4 steps.
    const int ring[8][2] = {{0, -50}, {30, -30}, {50, 0}, {30, 30}, {0, 50}, {-30, 30}, {-50, 0}, {-30, -30}};
    for (int k = 12; k <= 19; ++k) op("anim_setz", {k, p.z});
    for (int k = 12; k <= 19; ++k) op("anim_setpos", {k, p.x + ring[k - 12][0], p.y + ring[k - 12][1], facing_});
    motion();
    for (int k = 12; k <= 19; ++k) {
      op("anim_show", {k});
      op("anim_absmove", {k, p.x, p.y, 4});
    }
    sound();
    op("anim_wait", {8});
    finish_strike();
    op("anim_inflict", {t_[0], 1});
    hit_reaction(t_[0]);
    op("anim_wait", {3});
    for (int k = 12; k <= 19; ++k) op("anim_hide", {k});
    op("anim_wait", {3});
    skip();
  }

  const Printed& g_;
  int pattern_, style_, a_;
  std::vector<int> t_;
  bool hero_ = false;
  int facing_ = 0;
  std::vector<std::string> out_;
};

// Whether a printed op matches an expected one, "~lo..hi" operands taking
// any value in their range.
bool matches(const std::string& expected, const std::string& printed) {
  std::istringstream e(expected), p(printed);
  std::string a, b;
  while (true) {
    // Both lists are read before either result is tested, so the words stay paired. If one line
    // runs out first, the lines differ. Words are compared as text, so only the "~" operands get
    // any leeway: "~-75..74" takes -75 and 74 but not 75.
    const bool more_e = bool(e >> a), more_p = bool(p >> b);
    if (!more_e || !more_p) return more_e == more_p;
    if (a[0] == '~') {
      long lo = 0, hi = 0, v = 0;
      if (std::sscanf(a.c_str(), "~%ld..%ld", &lo, &hi) != 2 || std::sscanf(b.c_str(), "%ld", &v) != 1) return false;
      if (v < lo || v > hi) return false;
    } else if (a != b) {
      return false;
    }
  }
}

// The first difference of two lists, with a little context; "" when equal.
std::string difference(const std::vector<std::string>& expected, const std::vector<std::string>& printed) {
  // Going by the longer list means missing or surplus ops at the end count as differences too,
  // shown as "(none)" on the shorter side.
  const size_t n = std::max(expected.size(), printed.size());
  for (size_t i = 0; i < n; ++i) {
    const bool same = i < expected.size() && i < printed.size() && matches(expected[i], printed[i]);
    if (same) continue;
    std::string d = "first difference at op " + std::to_string(i) + ":\n";
    // Shows up to two ops before the difference and three after it: for op 10 that is 8 to 13. The
    // test on i keeps the unsigned subtraction from wrapping around at the first two ops.
    for (size_t k = i >= 2 ? i - 2 : 0; k < std::min(n, i + 4); ++k)
      d += "  expected: " + (k < expected.size() ? expected[k] : "(none)") +
           "   printed: " + (k < printed.size() ? printed[k] : "(none)") + "\n";
    return d;
  }
  return "";
}

// The result points into the vector, so it is valid only as long as no lumps are added or removed.
// A missing name gives nullptr, which the setup asserts against.
fixtures::Lump* find(std::vector<fixtures::Lump>& lumps, const std::string& name) {
  for (fixtures::Lump& l : lumps)
    if (l.name == name) return &l;
  return nullptr;
}

// Reads one record of count words, stored low byte first. The casts to uint8_t keep a byte of 0x80
// or more from spreading its sign into the high half. Words beyond the end of the data stay 0.
std::vector<int16_t> words(const std::string& data, size_t count, size_t record) {
  std::vector<int16_t> w(count, 0);
  for (size_t k = 0; k < count; ++k) {
    const size_t at = (record * count + k) * 2;
    if (at + 1 < data.size()) w[k] = int16_t(uint8_t(data[at]) | (uint8_t(data[at + 1]) << 8));
  }
  return w;
}

class AttackOpsTable : public ::testing::TestWithParam<int> {
 protected:
  // The demo game with one attack per pattern and style, all built on
  // Strike: two hits, a sound, its own weapon, offsets and alignment.
  static void SetUpTestSuite() {
    std::vector<fixtures::Lump> lumps = fixtures::demo_game_lumps();
    fixtures::Lump* dt6 = find(lumps, "demo.dt6");
    fixtures::Lump* bin = find(lumps, "attack.bin");
    fixtures::Lump* gen = find(lumps, "demo.gen");
    ASSERT_TRUE(dt6 && bin && gen);
    // The demo's attacks as joined records: 40 words of ".dt6", then 316
    // of "attack.bin".
    std::vector<std::vector<int16_t>> attacks;
    for (size_t id = 0; id < dt6->data.size() / 80; ++id) {
      std::vector<int16_t> r = words(dt6->data, 40, id);
      const std::vector<int16_t> rest = words(bin->data, 316, id);
      r.insert(r.end(), rest.begin(), rest.end());
      attacks.push_back(r);
    }
    // attack_id() relies on this count: the first added attack has to get id 11.
    ASSERT_EQ(attacks.size(), 11u);
    const std::vector<int16_t> strike = attacks[0];
    for (int pattern = 0; pattern < kPatterns; ++pattern)
      for (int style = 0; style < kStyles; ++style) {
        std::vector<int16_t> r = strike;
        // These indexes count in the joined record, so from 40 on they lie in the "attack.bin"
        // part: word 99 here is word 59 there. The two fixture functions below write the joined
        // records back to the two lumps.
        r[14] = int16_t(style);
        r[15] = int16_t(pattern);
        r[17] = kHits;
        r[99] = kSound;
        r[313] = 1;
        r[314] = 0;
        for (int k = 0; k < 4; ++k) r[size_t(315 + k)] = int16_t(kHandles[k]);
        r[344] = kXOffset;
        r[345] = kYOffset;
        r[346] = int16_t(halign_of(style));
        r[347] = int16_t(valign_of(style));
        attacks.push_back(r);
      }
    dt6->data = fixtures::attack_dt6_bytes(attacks);
    bin->data = fixtures::attack_bin_bytes(attacks);
    // General data word 34, the highest attack, behind the lump's header.
    const size_t at = gen->data.size() - 1000 + 68;
    // The old value has to be 10, the last of the demo's 11 attacks. This checks that the offset
    // really hits the right word before it is overwritten with 154, low byte first.
    ASSERT_EQ(gen->data[at], 10);
    const int16_t last = int16_t(attacks.size() - 1);
    gen->data[at] = char(last & 0xFF);
    gen->data[at + 1] = char((last >> 8) & 0xFF);
    dir = new fixtures::TempDir("qnd_attack_ops_table");
    ASSERT_TRUE(fixtures::write_rpgdir(dir->at("demo.rpgdir"), lumps));
  }
  static void TearDownTestSuite() {
    delete dir;
    dir = nullptr;
  }
  // Shared by all the pattern tests, which only read from it, so the game is written once and
  // removed after the last of them.
  static fixtures::TempDir* dir;
};

fixtures::TempDir* AttackOpsTable::dir = nullptr;

// Formation 2 holds two Slimes (slots 4 and 5) against the party's one hero.
TEST_P(AttackOpsTable, ListsMatchTheRulesForEveryStyle) {
  const int pattern = GetParam();
  struct Case {
    int attacker;
    std::vector<int> targets;
  };
  // Each side attacks one target and then two. The last case mixes a hero and an enemy as targets,
  // so both kinds of hit reaction occur in a single list.
  const std::vector<Case> cases = {{0, {4}}, {0, {4, 5}}, {4, {0}}, {4, {0, 5}}};
  for (int style = 0; style < kStyles; ++style) {
    for (const Case& c : cases) {
      std::string args = "attack-ops demo.rpgdir 2 " + std::to_string(attack_id(pattern, style)) + " " +
                         std::to_string(c.attacker) + " 1";
      for (int t : c.targets) args += " " + std::to_string(t);
      SCOPED_TRACE(args + " (style " + std::to_string(style) + ")");
      const CommandRun r = run_enginetool(dir->path(), args);
      ASSERT_EQ(r.exit_code, 0) << r.out;
      const Printed printed = parse(r.out);
      ASSERT_EQ(printed.hits, kHits) << r.out;
      ASSERT_TRUE(printed.slots.count(12)) << r.out;
      // The expected list takes the geometry from the tool's output but never looks at the printed
      // ops, so an error in the ops cannot carry over into what they are checked against.
      const std::vector<std::string> expected = Expected(printed, pattern, style, c.attacker, c.targets).build();
      const std::string diff = difference(expected, printed.ops);
      // A mismatch does not stop the loops, so one run reports each differing style and case of
      // the pattern. The message shows the geometry, up to "hits=", followed by the first
      // difference.
      EXPECT_TRUE(diff.empty()) << r.out.substr(0, r.out.find("hits=")) << diff;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Patterns, AttackOpsTable, ::testing::Range(0, kPatterns));

}  // namespace
