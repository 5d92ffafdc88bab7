// The palettes of the graphics layer: 16-colour palettes and their cache
// and lump, sprite/palette pairs, installing palettes and the screen flash,
// the palette override, and the small master-palette services.
#include "gfx/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_game.h"
#include "fixtures/lumps.h"
#include "gfx/colormatch.h"
#include "gfx/frame.h"
#include "storage/filelayer.h"
#include "storage/folders.h"
#include "support/game_folder.h"
#include "support/gfx_state_hooks.h"

namespace {

using Pal16Bytes = std::array<uint8_t, 16>;

// RGBcolor is initialised in the order blue, green, red, alpha; this helper lets the tests write
// colours in the usual order.
RGBcolor rgb(int r, int g, int b, int a = 0) {
  return RGBcolor{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

// Each seed gives its own run of 16 values, so the bytes show which palette was read: seed 3 holds
// 48 to 63.
Pal16Bytes pal_bytes(int seed) {
  Pal16Bytes p{};
  for (int i = 0; i < 16; ++i) p[i] = uint8_t(seed * 16 + i);
  return p;
}

// Low byte first, whatever the host's byte order. Negative numbers come out in two's complement:
// -1 becomes FF FF, which the default palette test uses.
std::string le16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

// The current layout: 4444, the last palette number, 12 unread bytes, the
// palettes, then `extra` stray bytes.
std::string current_pal_file(const std::vector<Pal16Bytes>& pals, size_t extra = 0) {
  // The header is 2 + 2 + 12 = 16 bytes and each palette adds 16, so three palettes make 64 bytes.
  // It stores the last number, 2, not the count.
  std::string s = le16(4444) + le16(int(pals.size()) - 1) + std::string(12, '\0');
  for (const auto& p : pals) s.append(reinterpret_cast<const char*>(p.data()), 16);
  return s + std::string(extra, '\x77');
}

std::string col_bytes(const Palette16* p) {
  // Takes 16 bytes whatever numcolors says; an explicit length is needed because a palette may
  // contain zero bytes.
  return std::string(reinterpret_cast<const char*>(p->col), 16);
}
std::string as_string(const Pal16Bytes& p) {
  return std::string(reinterpret_cast<const char*>(p.data()), 16);
}

// A game "playing" from a temporary working folder, with the log there too.
class Palettes : public ::testing::Test {
 protected:
  void SetUp() override {
    game.emplace(dir.path());
    // The module's state is global, so it is reset on both sides of a test; otherwise cached
    // palettes would carry over into the next one.
    reset_palette_module();
  }
  void TearDown() override {
    reset_palette_module();
    // One test sets this to 1; putting back -1 keeps later tests from seeing a game palette as
    // selected.
    current_master_palette = -1;
    game.reset();
  }
  void write_pal(const std::string& bytes) {
    really_close_lazy_files();   // a lazily kept handle would still see the old file
    ASSERT_TRUE(fixtures::write_file_bytes(dir.at("game.pal"), bytes));
  }
  // The file is read afresh each time and holds everything logged so far in the test. A check that
  // something was not logged must therefore come before the step that logs it.
  std::string log() const { return fixtures::read_file_bytes(dir.at("g_debug.txt")); }
  bool logged(const std::string& part) const { return log().find(part) != std::string::npos; }

  fixtures::TempDir dir{"qnd_palette"};
  // Optional, so that SetUp can start it once dir exists and TearDown can end it before dir is
  // removed.
  std::optional<GameInFolder> game;
};

// ---- The palette lump and the cache -------------------------------------------------------

TEST_F(Palettes, CurrentLayoutFillsTheCache) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2), pal_bytes(3)}));   // 64 bytes
  palette16_reload_cache();
  ASSERT_EQ(palette16_cache.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(palette16_cache[i], nullptr);
    EXPECT_EQ(palette16_cache[i]->palnum, i);
    // This one reference is the cache's own; each successful load of the palette adds another.
    EXPECT_EQ(palette16_cache[i]->refcount, 1);
    EXPECT_EQ(palette16_cache[i]->numcolors, 16);
    EXPECT_EQ(col_bytes(palette16_cache[i]), as_string(pal_bytes(i + 1)));
  }
  EXPECT_FALSE(logged("Mismatched"));
}

TEST_F(Palettes, SizeMismatchIsOnlyLogged) {
  // The 16 stray bytes would be room for a fourth palette, but the header's last number decides
  // how many are read.
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2), pal_bytes(3)}, 16));   // 80 bytes
  palette16_reload_cache();
  EXPECT_EQ(palette16_cache.size(), 3u);
  EXPECT_TRUE(logged("Mismatched .pal header (last=2) and size 80"));
}

TEST_F(Palettes, OldLayoutHoldsAHundredPalettesBehindSevenBytes) {
  // The length is given because the header contains zero bytes, which would otherwise end the
  // string early.
  std::string bytes("\xFD\x99\x99\x00\x00\x40\x06", 7);   // a BSAVE header
  // Seeds 4 to 9 make palette 5 the one with seed 9. The file ends after 7 + 96 = 103 bytes, while
  // palette 50 would start at 7 + 800 = 807, so it reads as zeros.
  for (int i = 0; i < 6; ++i) bytes += as_string(pal_bytes(i + 4));
  write_pal(bytes);
  palette16_reload_cache();
  ASSERT_EQ(palette16_cache.size(), 100u);
  EXPECT_EQ(col_bytes(palette16_cache[5]), as_string(pal_bytes(9)));
  EXPECT_EQ(col_bytes(palette16_cache[50]), std::string(16, '\0'));   // past the end
  Palette16* direct = palette16_load_pal_uncached(dir.at("game.pal"), 5);
  ASSERT_NE(direct, nullptr);
  // A number of -1 marks a record outside the cache, which its last release frees.
  EXPECT_EQ(direct->palnum, -1);
  EXPECT_EQ(col_bytes(direct), as_string(pal_bytes(9)));
  palette16_unload(&direct);
}

TEST_F(Palettes, UncachedLoadRefusals) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2)}));
  EXPECT_EQ(palette16_load_pal_uncached(dir.at("game.pal"), 2), nullptr);   // beyond the last
  EXPECT_EQ(palette16_load_pal_uncached(dir.at("nothing.pal"), 0), nullptr);
  // Checked here because the two refusals above are silent, while the negative number below does
  // write to the log.
  EXPECT_FALSE(logged("PALETTE16"));
  EXPECT_EQ(palette16_load_pal_uncached(dir.at("game.pal"), -1), nullptr);
  EXPECT_TRUE(logged("PALETTE16_LOAD_PAL_UNCACHED: negative pal num"));
}

TEST_F(Palettes, NoPaletteFileLeavesTheCacheEmpty) {
  palette16_reload_cache();
  EXPECT_TRUE(palette16_cache.empty());
  // Even with an empty cache, a load by a non-negative number gives a usable blank palette, not
  // null.
  Palette16* p = palette16_load(0, 0, 0, false);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->palnum, -1);
  palette16_unload(&p);
}

TEST_F(Palettes, LoadBeyondTheCacheGivesABlankPalette) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2), pal_bytes(3)}));
  palette16_reload_cache();
  // The last argument chooses whether a failed load is logged; the palette returned is blank in
  // either case. The quiet load comes first so that its missing message can be checked.
  Palette16* quiet = palette16_load(5, 0, 0, false);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->palnum, -1);
  EXPECT_EQ(quiet->numcolors, 16);
  EXPECT_EQ(quiet->refcount, 1);
  EXPECT_EQ(col_bytes(quiet), std::string(16, '\0'));
  EXPECT_FALSE(logged("failed to load palette"));
  Palette16* loud = palette16_load(5, 0, 0, true);
  EXPECT_TRUE(logged("failed to load palette 5"));
  palette16_unload(&quiet);
  palette16_unload(&loud);
  EXPECT_EQ(quiet, nullptr);
}

TEST_F(Palettes, CachedPaletteReferenceCounting) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2), pal_bytes(3)}));
  palette16_reload_cache();
  Palette16* cached = palette16_cache[2];
  Palette16* a = palette16_load(2, 0, 0, true);
  Palette16* b = palette16_load(2, 0, 0, true);
  EXPECT_EQ(a, cached);
  EXPECT_EQ(b, cached);
  // One reference for the cache and one for each of the two loads, which share the cached record
  // instead of copying it.
  EXPECT_EQ(cached->refcount, 3);
  palette16_unload(&a);
  palette16_unload(&b);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(cached->refcount, 1);
  EXPECT_FALSE(logged("Too many frees"));

  // This copies the pointer without taking a reference, so the release drops the cache's own count
  // from 1 to 0.
  Palette16* c = cached;   // a release nobody took
  palette16_unload(&c);
  EXPECT_EQ(c, nullptr);
  EXPECT_TRUE(logged("Too many frees of <Palette16 num=2 numcolors=16 refc=0 48,49,50,"));
  EXPECT_EQ(palette16_cache[2], cached) << "a cached record is never freed by a release";
  cached->refcount = 1;   // give the cache its reference back for the clean-up
}

TEST_F(Palettes, DescribeAndReference) {
  EXPECT_EQ(palette16_describe(nullptr), "'(null)'");
  // Only the fourth palette has seed 1, so the values 16 to 31 in the description also show that
  // the right record was read.
  write_pal(current_pal_file({pal_bytes(0), pal_bytes(0), pal_bytes(0), pal_bytes(1)}));
  palette16_reload_cache();
  Palette16* p = palette16_reference(palette16_cache[3]);
  EXPECT_EQ(palette16_describe(p),
            "<Palette16 num=3 numcolors=16 refc=2 "
            "16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31>");
  palette16_unload(&p);
  EXPECT_EQ(palette16_reference(nullptr), nullptr);

  // A record with no references left may be about to go, so asking for another yields null and a
  // log line instead of reviving it.
  Palette16 dead;
  dead.refcount = 0;
  EXPECT_EQ(palette16_reference(&dead), nullptr);
  EXPECT_TRUE(logged("PALETTE16_REFERENCE: Bad refc 0"));
}

TEST_F(Palettes, UncachedPalettesAreFreedAtTheLastRelease) {
  Palette16* p = palette16_new();
  Palette16* q = palette16_reference(p);
  EXPECT_EQ(p->refcount, 2);
  // Each release clears the holder it is given, so q becomes null while p still holds the record.
  palette16_unload(&q);
  EXPECT_EQ(q, nullptr);
  EXPECT_EQ(p->refcount, 1);
  palette16_unload(&p);   // freed: the sanitizer build would catch a second free
  EXPECT_EQ(p, nullptr);
  palette16_unload(&p);   // a null holder does nothing
  palette16_unload(nullptr);
  EXPECT_FALSE(logged("Too many frees"));
}

TEST_F(Palettes, NewFromIndices) {
  std::vector<int32_t> indices(256);
  // The values run from 256 to 511; keeping the low byte turns 256 + i back into i, as entry 3
  // shows.
  for (int i = 0; i < 256; ++i) indices[i] = 256 + i;   // only the low byte counts
  Palette16* p = palette16_new_from_indices(indices);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->numcolors, 256);
  EXPECT_EQ(p->col[255], 255);
  EXPECT_EQ(p->col[3], 3);
  palette16_unload(&p);

  Palette16* empty = palette16_new_from_indices({});
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->numcolors, 0);
  palette16_unload(&empty);

  // The limit is 256 entries: exactly 256 were accepted above, and this 257th makes the call
  // return null.
  indices.push_back(0);
  EXPECT_EQ(palette16_new_from_indices(indices), nullptr);
  EXPECT_TRUE(logged("PALETTE16_NEW_FROM_INDICES: Palette indices pal() too long!"));
}

TEST_F(Palettes, EmptyingTheCacheLeavesHeldPalettesValid) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2)}));
  palette16_reload_cache();
  Palette16* held = palette16_load(1, 0, 0, true);
  // The held palette still has two references, its holder's and the cache's, so the reload reports
  // it and builds new records without freeing the old one.
  palette16_reload_cache();
  EXPECT_TRUE(logged("Palette16 leak/bad refc: <Palette16 num=1 numcolors=16 refc=2 "));
  EXPECT_NE(palette16_cache[1], held);
  EXPECT_EQ(col_bytes(held), as_string(pal_bytes(2)));
  // The dropped record is the holder's now; let it go as an uncached one.
  held->palnum = -1;
  held->refcount = 1;
  palette16_unload(&held);
}

TEST_F(Palettes, UpdateCacheRecoloursEveryHolder) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2)}));
  palette16_reload_cache();
  Palette16* held = palette16_load(1, 0, 0, true);
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(7), pal_bytes(8)}));
  // The bytes are replaced inside the existing record, so each holder sees the new colours while
  // pointer, number and reference count stay the same.
  palette16_update_cache(1);
  EXPECT_EQ(held, palette16_cache[1]);
  EXPECT_EQ(col_bytes(held), as_string(pal_bytes(7)));
  EXPECT_EQ(held->refcount, 2);
  EXPECT_EQ(held->palnum, 1);
  // The file now has three palettes, but updating one already in the cache does not extend it.
  EXPECT_EQ(palette16_cache.size(), 2u);

  palette16_update_cache(2);   // beyond the cache: a fill picks up the new one
  ASSERT_EQ(palette16_cache.size(), 3u);
  EXPECT_EQ(col_bytes(palette16_cache[2]), as_string(pal_bytes(8)));
  EXPECT_EQ(palette16_cache[1], held);

  write_pal(current_pal_file({pal_bytes(1)}));
  palette16_update_cache(1);   // gone from the file: unchanged
  EXPECT_EQ(col_bytes(held), as_string(pal_bytes(7)));
  palette16_unload(&held);
}

TEST_F(Palettes, NegativeNumberMeansTheSpritesDefaultPalette) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2), pal_bytes(3)}));
  palette16_reload_cache();
  // defpal4.bin: walkabout records 0..3 use palettes 0, 1, -1, 2.
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("defpal4.bin"),
                                         le16(0) + le16(1) + le16(-1) + le16(2)));
  // With a negative palette number the next two arguments are a sprite type and a record; type -2
  // has no default palettes, so the result is null.
  EXPECT_EQ(palette16_load(-1, -2, 3), nullptr);
  // Type 4 selects defpal4.bin, whose record 3 names palette 2.
  Palette16* p = palette16_load(-1, 4, 3);
  EXPECT_EQ(p, palette16_cache[2]);
  palette16_unload(&p);
  // Record 2 holds -1, no default, so a blank uncached palette comes back instead of null.
  Palette16* none = palette16_load(-1, 4, 2);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->palnum, -1);
  palette16_unload(&none);
}

// ---- Sprite/palette pairs ---------------------------------------------------------------------

TEST_F(Palettes, UnloadSpriteAndPalReleasesBoth) {
  write_pal(current_pal_file({pal_bytes(1), pal_bytes(2)}));
  palette16_reload_cache();
  // Taken before the sprite is made, so the later comparison shows that its frame was really
  // released.
  const int64_t frames = live_frame_record_count();
  GraphicPair pair;
  pair.sprite = frame_new(4, 4);
  pair.pal = palette16_load(1);
  EXPECT_EQ(palette16_cache[1]->refcount, 2);
  unload_sprite_and_pal(pair);
  EXPECT_EQ(pair.sprite, nullptr);
  EXPECT_EQ(pair.pal, nullptr);
  EXPECT_EQ(palette16_cache[1]->refcount, 1);
  EXPECT_EQ(live_frame_record_count(), frames);
  unload_sprite_and_pal(pair);   // an empty pair is fine
}

// ---- Recolouring ------------------------------------------------------------------------------

TEST_F(Palettes, MixColourModes) {
  RGBcolor pal[256];
  // On a grey ramp the closest entry to grey level n is index n, so the resulting indices can be
  // read as brightness. Entry 200 is turned red to give the tint test an exact match.
  for (int i = 0; i < 256; ++i) pal[i] = rgb(i, i, i);   // a grey ramp
  pal[200] = rgb(200, 0, 0);
  setdrawpalette(pal);
  std::vector<int32_t> idx = {10, 100, 250};
  // Builds a new palette for each call, because palette16_mix_color changes its argument and
  // results would otherwise pile up.
  auto mixed = [&](int32_t colour, double amount, int mode, double scale) {
    Palette16* p = palette16_new_from_indices(idx);
    palette16_mix_color(p, colour, amount, mode, scale);
    std::vector<int> out(p->col, p->col + p->numcolors);
    palette16_unload(&p);
    return out;
  };
  // With amount 0 and scale 1, mode 0 keeps the original colours even though a tint is given; so
  // does mode 1.
  EXPECT_EQ(mixed(0xFF0000, 0.0, 0, 1.0), (std::vector<int>{10, 100, 250}));
  EXPECT_EQ(mixed(0xFF0000, 0.0, 1, 1.0), (std::vector<int>{10, 100, 250}));
  // Blending halfway to black halves each level: 10, 100 and 250 become 5, 50 and 125. Scaling by
  // 0.5 on the next line gives the same.
  EXPECT_EQ(mixed(0x000000, 0.5, 0, 1.0), (std::vector<int>{5, 50, 125}));
  EXPECT_EQ(mixed(0x000000, 0.0, 0, 0.5), (std::vector<int>{5, 50, 125}));
  // A full blend replaces every colour by the tint, and 0xC80000 is exactly the red in entry 200.
  EXPECT_EQ(mixed(0xC80000, 1.0, 0, 1.0), (std::vector<int>{200, 200, 200}));
  // Mode 1 multiplies: 100 * 128 / 255 is about 50, where a full blend in mode 0 would give 128
  // for every entry.
  EXPECT_EQ(mixed(0x808080, 1.0, 1, 1.0), (std::vector<int>{5, 50, 125}));   // about half
  EXPECT_EQ(mixed(0x808080, 0.0, 7, 1.0), (std::vector<int>{1, 1, 1}));      // black; never 0
}

// ---- Installing palettes, the flash and the override ------------------------------------------

class PaletteInstall : public Palettes {
 protected:
  void SetUp() override {
    Palettes::SetUp();
    for (int i = 0; i < 256; ++i) {
      // The two palettes differ in every entry, since i and 255 - i are never equal for a whole i,
      // so one cannot pass for the other.
      game[i] = rgb(i, 255 - i, i / 2);
      other[i] = rgb(255 - i, i, 7);
    }
    vpage_bitdepth = 8;
    palette_override = PaletteOverrideState{};
    setpal(game);
    // Cleared after setpal, which sets it, so that each test sees only the changes it makes
    // itself.
    palette_changed = false;
  }
  void TearDown() override {
    vpage_bitdepth = 8;
    Palettes::TearDown();
  }
  // Compares alpha as well, so a palette with the right colours but another alpha does not count
  // as the same.
  static bool same(const RGBcolor* a, const RGBcolor* b) {
    for (int i = 0; i < 256; ++i)
      if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b || a[i].a != b[i].a)
        return false;
    return true;
  }
  // This game hides the base fixture's optional of the same name; in these tests it is the colour
  // array, while Palettes::SetUp and TearDown still use their own member.
  RGBcolor game[256], other[256];
};

TEST_F(PaletteInstall, SetpalAndSetdrawpalette) {
  setdrawpalette(other);
  EXPECT_TRUE(same(draw_palette, other));
  EXPECT_TRUE(same(display_palette.col, game)) << "the screen keeps its colours";
  EXPECT_FALSE(palette_changed);

  setpal(other);
  EXPECT_TRUE(same(draw_palette, other));
  EXPECT_TRUE(same(display_palette.col, other));
  EXPECT_EQ(display_palette.owned, 0);
  EXPECT_TRUE(palette_changed);
  EXPECT_EQ(palette_normal, -1);
  // The result is 0 when the given palette matches the drawing palette and -1 when it differs.
  EXPECT_EQ(draw_palette_changed(other), 0);
  EXPECT_EQ(draw_palette_changed(game), -1);
}

TEST_F(PaletteInstall, SolidFlashOnEightBitPages) {
  setpal_solid(rgb(10, 20, 30, 0));
  EXPECT_EQ(flash_colour.a, 255) << "a flash is always opaque";
  EXPECT_EQ(flash_colour.r, 10);
  // While a flash shows, palette_normal is 0; the next setpal ends the flash and sets it back to
  // -1.
  EXPECT_EQ(palette_normal, 0);
  EXPECT_TRUE(palette_changed);
  for (const RGBcolor& c : display_palette.col) {
    ASSERT_EQ(c.r, 10);
    ASSERT_EQ(c.g, 20);
    ASSERT_EQ(c.b, 30);
    ASSERT_EQ(c.a, 255);
  }
  EXPECT_TRUE(same(draw_palette, game)) << "drawing is untouched by the flash";
  setpal(game);
  EXPECT_TRUE(same(display_palette.col, game));
  EXPECT_EQ(palette_normal, -1);
}

TEST_F(PaletteInstall, SolidFlashOnThirtyTwoBitPagesLeavesTheDisplayPalette) {
  vpage_bitdepth = 32;
  setpal_solid(rgb(10, 20, 30));
  // On 32-bit pages the flash is kept only in flash_colour and palette_normal, so the display
  // palette is not overwritten with one colour.
  EXPECT_TRUE(same(display_palette.col, game));
  EXPECT_EQ(palette_normal, 0);
  EXPECT_EQ(flash_colour.g, 20);
}

TEST_F(PaletteInstall, NestedOverridesRestoreOnlyAtTheOutermost) {
  // The override shows master_palette when no game is running, so it must hold known colours
  // before the enter.
  std::copy(game, game + 256, master_palette);
  setpal_solid(rgb(90, 0, 0));   // a flash is showing when the tool opens
  enter_palette_override();       // no game running: the master palette
  EXPECT_TRUE(same(display_palette.col, game));
  EXPECT_EQ(palette_normal, -1);
  enter_palette_override();
  // Changes the screen while two overrides are open, so that a restore made too early would be
  // visible.
  setpal(other);                  // the tool changes the screen
  restore_post_flash_palette();
  EXPECT_TRUE(same(display_palette.col, other)) << "the inner leave changes nothing";
  EXPECT_EQ(palette_override.depth, 1);
  restore_post_flash_palette();
  EXPECT_EQ(palette_override.depth, 0);
  EXPECT_EQ(palette_normal, 0) << "the flash shows again";
  // Every display entry holds the flash colour again; 17 is an arbitrary one, whose red in the
  // game palette would be 17.
  EXPECT_EQ(display_palette.col[17].r, 90);

  // Without a flash at the first enter, the master palette comes back.
  setpal(game);
  enter_palette_override();
  setpal(other);
  restore_post_flash_palette();
  EXPECT_TRUE(same(display_palette.col, game));
}

TEST_F(PaletteInstall, UnbalancedLeaveDoesNotBreakLaterOverrides) {
  std::copy(game, game + 256, master_palette);
  // A leave without an enter must not take the depth to -1: the next enter would then reach 0 and
  // not count as the outermost.
  restore_post_flash_palette();
  EXPECT_EQ(palette_override.depth, 0);
  setpal(other);
  setpal_solid(rgb(1, 2, 3));
  enter_palette_override();
  EXPECT_EQ(palette_override.saved_normal, 0) << "the outermost enter still saves";
  restore_post_flash_palette();
  EXPECT_EQ(palette_normal, 0);
}

TEST_F(PaletteInstall, OverrideWhileAGameRunsShowsItsOwnPalette) {
  // palettes.bin: header length 4, record length 768, then palettes 0 and 1.
  std::string bytes = le16(4) + le16(768);
  // Entry 40 of palette 1 starts at 4 + 768 + 120 = 892 and holds the bytes 100, 40, 3 in red,
  // green, blue order.
  for (int p = 0; p < 2; ++p)
    for (int i = 0; i < 256; ++i) bytes += std::string{char(p * 100), char(i), char(3)};
  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("palettes.bin"), bytes));
  for (int i = 0; i < 256; ++i) master_palette[i] = rgb(1, 1, 1);   // a script's doing
  current_master_palette = 1;
  enter_palette_override();
  EXPECT_EQ(display_palette.col[40].r, 100);
  EXPECT_EQ(display_palette.col[40].g, 40);
  EXPECT_EQ(display_palette.col[40].b, 3);
  EXPECT_EQ(master_palette[40].r, 1) << "the master palette itself is not changed";
  restore_post_flash_palette();
  // Leaving brings back the changed master palette, red 1, and not the game's stored one shown
  // during the override.
  EXPECT_EQ(display_palette.col[40].r, 1);
}

// ---- Master palette services ------------------------------------------------------------------

TEST_F(Palettes, GraphicsFilePaths) {
  // A bare extension is added to the game's lump prefix, while a name that already contains a dot
  // is looked up in the game's folder.
  EXPECT_EQ(graphics_file("pal"), dir.at("game") + ".pal");
  EXPECT_EQ(graphics_file("heroes.rgfx"), dir.path() + "/heroes.rgfx");
  game_lump_prefix.clear();
  const std::string builtin = graphics_file("pal");
  // The built-in graphics may not be installed where the tests run, so both outcomes are accepted:
  // an empty path, or one to the default palette.
  if (finddatadir("defaultgfx", false).empty()) {
    EXPECT_EQ(builtin, "");
  } else {
    EXPECT_NE(builtin.find("quendaro.pal"), std::string::npos);
  }
}

TEST_F(Palettes, Greyscale) {
  for (int i = 0; i < 256; ++i) master_palette[i] = rgb(10, 20, 30, 77);
  // The start is clamped to 255 and the end to 0, so the range is empty and no entry changes.
  greyscalepal(300, -5);   // clamps to 255 .. 0: nothing
  EXPECT_EQ(master_palette[0].r, 10);
  EXPECT_EQ(master_palette[255].b, 30);
  greyscalepal(-5, 2);
  // 0.3 * 10 + 0.59 * 20 + 0.11 * 30 = 18.1
  for (int i = 0; i <= 2; ++i) {
    EXPECT_EQ(master_palette[i].r, 18);
    EXPECT_EQ(master_palette[i].g, 18);
    EXPECT_EQ(master_palette[i].b, 18);
    // Only the three colour channels are averaged; alpha keeps its value.
    EXPECT_EQ(master_palette[i].a, 77);
  }
  EXPECT_EQ(master_palette[3].r, 10);
}

TEST_F(Palettes, FindPaletteMapping) {
  RGBcolor dest[256];
  for (auto& c : dest) c = rgb(255, 255, 255);
  dest[4] = rgb(50, 60, 70);
  dest[9] = rgb(50, 60, 70);
  dest[12] = rgb(0, 0, 0);
  const std::vector<RGBcolor> src = {rgb(50, 60, 70), rgb(50, 60, 70), rgb(1, 1, 1),
                                     rgb(50, 60, 70)};
  std::vector<int32_t> map = {9, 12, 300, 4, 77};   // longer than src: the extra one is kept
  // The last argument acts as the lowest destination index allowed. Entry 0 keeps its exact match
  // 9; entry 1 pointed at black and moves to 9; 300 is out of range and becomes 12, the nearest to
  // (1, 1, 1); 4 matches exactly but lies below 5, so it becomes 9.
  find_palette_mapping(src, dest, map, 5);
  EXPECT_EQ(map, (std::vector<int32_t>{9, 9, 12, 9, 77}));
  // With 256 as the lowest index no destination is left, so the four mapped entries fall back to
  // 0.
  find_palette_mapping(src, dest, map, 256);
  EXPECT_EQ(map, (std::vector<int32_t>{0, 0, 0, 0, 77}));
}

}  // namespace
