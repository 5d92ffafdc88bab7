// Sprite types, SpriteSets and sprite-set documents: opening and checking
// them, finding, counting, loading and saving records, the "frameset" nodes,
// and the conversions for old-format sprites.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/debuglog.h"
#include "core/needs_game.h"
#include "core/needs_gamedata.h"
#include "fixtures/documents.h"
#include "fixtures/lumps.h"
#include "fixtures/spritesets.h"
#include "gfx/animation.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/frame_links.h"
#include "gfx/rgfx.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/surface.h"
#include "storage/filelayer.h"
#include "support/core_state_hooks.h"
#include "support/gfx_state_hooks.h"
#include "support/log_capture.h"

using namespace Reload;
using fixtures::RgfxFrame;
using fixtures::RgfxRecord;

namespace {

// Packs the w visible bytes of each row together and drops the rest of the pitch, so the result
// can be compared with a record's image string, which has no padding.
std::string rows8(const Frame* f) {
  std::string s;
  for (int y = 0; y < f->h; ++y)
    s.append(reinterpret_cast<const char*>(f->image) + y * f->pitch, f->w);
  return s;
}
// Copies the pixels as they lie in memory, four bytes each. The pitch is in pixels, because it is
// added to a pointer to 32-bit words.
std::string rows32(const Frame* f) {
  const Surface* s = f->surf;
  std::string out;
  for (int y = 0; y < s->height; ++y)
    out.append(reinterpret_cast<const char*>(s->pixels32() + y * s->pitch), s->width * 4);
  return out;
}

// The log without the lines that time a slow save: on a loaded machine any
// save may be slow, and that is not what these tests check.
std::string without_timings(const std::string& text) {
  // Works line by line and keeps the newline with its line, so a log without timing lines comes
  // back unchanged. A last line without a newline is handled as well.
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    if (line.find(") took ") == std::string::npos) out += line;
    at = end;
  }
  return out;
}

// A game playing from a temporary working folder: graphics_file finds the
// sprite-set documents there.
class Rgfx : public ::testing::Test {
 protected:
  void SetUp() override {
    // The slash is part of the value, whereas the lump prefix is a path without one.
    workingdir = dir.path() + "/";
    game_lump_prefix = dir.at("game");
    // Both counts are taken before the test loads anything; TearDown expects to see them again,
    // which makes each test a leak check too.
    frames_at_start = live_frame_record_count();
    surfaces_at_start = live_surface_count();
  }
  void TearDown() override {
    // The cache is emptied before the counts are compared, since sprites it still held would look
    // like leaks.
    sprite_empty_cache();
    really_close_lazy_files();
    game_lump_prefix.clear();
    workingdir.clear();
    // gen is shared by the whole program, and several tests store record counts in it that would
    // otherwise reach the next test.
    gen.assign(gen_length, 0);
    EXPECT_EQ(live_frame_record_count(), frames_at_start);
    EXPECT_EQ(live_surface_count(), surfaces_at_start);
  }
  // Writes doc as the type's document in the working folder and frees it.
  void write_doc(Doc* doc, const std::string& name) {
    // Tests may rewrite a name they have already opened, as the table of versions and roots does
    // with heroes.rgfx. Files kept open for lazy loading are closed first.
    really_close_lazy_files();
    ASSERT_TRUE(fixtures::write_document(dir.at(name), doc));
    // The caller gives up its document here and must not use the pointer afterwards; to see the
    // contents again it has to open the file.
    FreeDocument(doc);
  }
  fixtures::TempDir dir{"qnd_rgfx"};
  LogCapture log;
  int64_t frames_at_start = 0;
  int surfaces_at_start = 0;
};

// ---- The sprite type table -------------------------------------------------------------

TEST_F(Rgfx, SpriteTypeTableRows) {
  // The last two fields say how the number of the last record is found: count_index is a position
  // in gen, and count_offset is added to the value there.
  struct Row {
    int type;
    const char* name;
    int w, h, frames, paletted, count_index, count_offset;
  };
  const Row rows[] = {
      {-1, "Frame or Asset", 16, 16, 1, -1, -1, 0}, {0, "Hero", 32, 40, 8, -1, 26, 0},
      {3, "Large Enemy", 80, 80, 1, -1, 29, 0},      {4, "Walkabout", 20, 20, 8, -1, 30, 0},
      {7, "Box Border", 16, 16, 16, -1, 83, 0},      {9, "Backdrop", 320, 200, 1, 0, 100, -1},
      {10, "Enemy", 50, 50, 1, -1, 220, 0},          {12, "Tileset (tilestrip)", 20, 3200, 1, 0, 33, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.type);
    const SpriteTypeInfo& info = sprite_type_info(r.type);
    EXPECT_STREQ(info.name, r.name);
    EXPECT_EQ(info.width, r.w);
    EXPECT_EQ(info.height, r.h);
    EXPECT_EQ(info.frames, r.frames);
    EXPECT_EQ(info.paletted, r.paletted);
    EXPECT_EQ(info.count_index, r.count_index);
    EXPECT_EQ(info.count_offset, r.count_offset);
  }
  // Backdrops have offset -1, so a stored 5 means that 4 is the last record. Heroes have offset 0,
  // so a stored 7 is itself the last record.
  gen[100] = 5;
  gen[26] = 7;
  EXPECT_EQ(sprite_type_max_record(sprite_type_info(sprTypeBackdrop)), 4);
  EXPECT_EQ(sprite_type_max_record(sprite_type_info(sprTypeHero)), 7);
  EXPECT_STREQ(sprite_type_info(13).name, "Frame or Asset");   // refused, never past the table
  EXPECT_TRUE(log.contains("sprite_type_info: bad sprite type 13"));
  EXPECT_STREQ(rgfx_filename(2), "enemies.rgfx");
  EXPECT_STREQ(rgfx_filename(12), "tilesets.rgfx");
  EXPECT_STREQ(rgfx_filename(13), "");
}

// ---- Opening ------------------------------------------------------------------------------

TEST_F(Rgfx, OpenChecksRootVersionAndSpritesets) {
  struct Case {
    const char* label;
    // A version of -1 stands for a document without one, which is why the message for that row has
    // nothing between "version" and the bracket.
    int64_t version;
    const char* root;
    bool spritesets;
    const char* refusal;   // null: accepted
  };
  const Case cases[] = {
      {"version 1", 1, "rgfx", true, nullptr},
      {"version 0", 0, "rgfx", true, nullptr},
      {"version 2", 2, "rgfx", true,
       "Unsupported graphics file heroes.rgfx - Unsupported version 2 (Upgrade to a newer "
       "QUENDARO version)"},
      {"no version", -1, "rgfx", true,
       "Unsupported graphics file heroes.rgfx - Unsupported version  (Upgrade to a newer "
       "QUENDARO version)"},
      {"other root", 1, "slices", true,
       "Unsupported graphics file heroes.rgfx - Unexpected root 'slices' (Not an rgfx file!)"},
      {"no spritesets", 1, "rgfx", false,
       "Unsupported graphics file heroes.rgfx - 'spritesets' missing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A capture for this case alone, so that messages from earlier rows cannot satisfy or spoil
    // the checks below.
    LogCapture here;
    write_doc(fixtures::new_rgfx_document(c.version, c.root, c.spritesets), "heroes.rgfx");
    for (int options : {0, 1}) {
      Doc* doc = rgfx_open_type(sprTypeHero, options);
      EXPECT_EQ(doc != nullptr, c.refusal == nullptr);
      FreeDocument(doc);
    }
    // Each document is opened once with each option value, so a refusal must be logged exactly
    // twice. An accepted document must log nothing apart from save timings.
    if (c.refusal) EXPECT_EQ(here.count(c.refusal), 2) << here.text();
    else EXPECT_EQ(without_timings(here.text()), "");
  }
}

TEST_F(Rgfx, OpenMissingFileIsSilentAndGarbageIsReported) {
  // A document that does not exist is an ordinary result, null with nothing logged, both for
  // opening and for loading. Only a file that is there but cannot be read is reported, with its
  // full path.
  EXPECT_EQ(rgfx_open_type(sprTypeWalkabout), nullptr);
  EXPECT_EQ(rgfx_load_spriteset_from_file(sprTypeWalkabout, 0), nullptr);
  EXPECT_EQ(log.text(), "");

  ASSERT_TRUE(fixtures::write_file_bytes(dir.at("walkabouts.rgfx"), "this is no document"));
  EXPECT_EQ(rgfx_open_type(sprTypeWalkabout), nullptr);
  EXPECT_TRUE(log.contains("Couldn't open graphics file " + dir.at("walkabouts.rgfx")));
}

// ---- Loading ---------------------------------------------------------------------------------

TEST_F(Rgfx, Loads8BitRecordPixelForPixel) {
  Doc* doc = fixtures::new_rgfx_document();
  RgfxRecord rec = fixtures::pattern_record(2, 5, 3, 8, 3, 10);
  // Ids that differ from the positions 1 and 2 show that they are read from the record and not
  // counted up while loading.
  rec.frames[1].id = 100;
  rec.frames[2].id = 101;
  rec.defpal = 7;
  // A smaller record 0 stands in front, so a search that took the first record instead of matching
  // the number would return the wrong size.
  fixtures::add_rgfx_record(doc, fixtures::pattern_record(0, 2, 2, 8, 1));
  fixtures::add_rgfx_record(doc, rec);
  write_doc(doc, "heroes.rgfx");

  Frame* f = rgfx_load_spriteset_from_file(sprTypeHero, 2);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->refcount, 1);
  EXPECT_EQ(f->arraylen, 3);
  EXPECT_EQ(f->defpal, 7);
  const int ids[] = {0, 100, 101};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(f[i].w, 5);
    EXPECT_EQ(f[i].h, 3);
    EXPECT_EQ(f[i].surf, nullptr);
    EXPECT_EQ(f[i].mask, nullptr);
    EXPECT_EQ(f[i].frameid, ids[i]);
    EXPECT_EQ(rows8(&f[i]), rec.frames[i].image);
  }
  ASSERT_NE(f->sprset, nullptr);
  EXPECT_EQ(f->sprset->frames, f);
  // The record has no animations, yet the sprite still gets a set of its own, empty and linked to
  // the one for the whole type.
  ASSERT_NE(f->sprset->animset, nullptr);
  EXPECT_EQ(f->sprset->animset->description, "Hero spriteset 2 animations");
  EXPECT_EQ(f->sprset->animset->num_animations(), 0);
  EXPECT_NE(f->sprset->animset->inherit, nullptr);   // the type's global animations
  char addr[32];
  // The description prints the address in capital hex digits without leading zeros, so the
  // expected text is built the same way from the pointer.
  std::snprintf(addr, sizeof addr, "%llX", static_cast<unsigned long long>(uintptr_t(f)));
  EXPECT_EQ(spriteset_describe(f->sprset),
            std::string("spriteset:<3 frames: 0x") + addr + ", 0 animations>");
  frame_unload(&f);
  EXPECT_FALSE(debug_log_has_errors()) << log.text();
}

TEST_F(Rgfx, Loads32BitRecordPixelForPixel) {
  Doc* doc = fixtures::new_rgfx_document();
  RgfxRecord rec = fixtures::pattern_record(0, 4, 3, 32, 2, 3);
  fixtures::add_rgfx_record(doc, rec);

  // Loaded from the document in memory, without a file in between.
  Frame* f = rgfx_load_spriteset(doc, sprTypeBackdrop, 0);
  ASSERT_NE(f, nullptr);
  // The record names no default palette, and -1 says so; 0 would be a real palette number.
  EXPECT_EQ(f->defpal, -1);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    // A 32-bit frame keeps its pixels in a Surface and leaves image null, the reverse of the 8-bit
    // case above.
    EXPECT_EQ(f[i].image, nullptr);
    ASSERT_NE(f[i].surf, nullptr);
    EXPECT_EQ(f[i].surf->format, SURFACE_32BIT);
    EXPECT_EQ(f[i].surf->usage, SURFACE_USAGE_GRAPHICS);
    EXPECT_EQ(f[i].w, 4);
    EXPECT_EQ(f[i].h, 3);
    EXPECT_EQ(f[i].pitch, f[i].surf->pitch);
    EXPECT_EQ(rows32(&f[i]), rec.frames[i].image);
  }
  // Blue, green, red, alpha: the first pixel's bytes land in that order.
  const RGBcolor first = f->surf->colors32()[0];
  EXPECT_EQ(first.b, uint8_t(rec.frames[0].image[0]));
  EXPECT_EQ(first.a, uint8_t(rec.frames[0].image[3]));
  frame_unload(&f);
  FreeDocument(doc);
}

TEST_F(Rgfx, LaterDuplicateRecordWinsAndMissingRecordsAreNull) {
  Doc* doc = fixtures::new_rgfx_document();
  fixtures::add_rgfx_record(doc, fixtures::pattern_record(4, 2, 2, 8, 1, 1));
  // A different size from the first record 4, so the width alone tells which of the two was
  // loaded.
  RgfxRecord later = fixtures::pattern_record(4, 3, 1, 8, 1, 9);
  fixtures::add_rgfx_record(doc, later);
  // Record 6 exists but has no frameset below it. It must be found and then refused, with a
  // different message from record 5, which is not there at all.
  Node* bare = appendchildnode(GetChildByName(DocumentRoot(doc), "spritesets"), "spriteset", 6);
  (void)bare;

  Frame* f = rgfx_load_spriteset(doc, sprTypeWeapon, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->w, 3);
  EXPECT_EQ(rows8(f), later.frames[0].image);
  frame_unload(&f);

  EXPECT_EQ(rgfx_load_spriteset(doc, sprTypeWeapon, 5), nullptr);
  EXPECT_TRUE(log.contains("rgfx spriteset 5/5 missing"));
  EXPECT_EQ(rgfx_load_spriteset(doc, sprTypeWeapon, 6), nullptr);
  EXPECT_TRUE(log.contains("Can't load sprite 6: missing frameset data"));
  EXPECT_EQ(rgfx_load_spriteset(nullptr, sprTypeWeapon, 4), nullptr);
  // Counts the spriteset nodes: the two with number 4 and the bare 6. It is neither the number of
  // distinct records nor the highest number plus one.
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeWeapon), 3);
  EXPECT_EQ(rgfx_num_spritesets(nullptr, sprTypeWeapon), 0);
  FreeDocument(doc);
}

TEST_F(Rgfx, OldEnemyTypesGoThroughBackcompatIds) {
  Doc* doc = fixtures::new_rgfx_document();
  RgfxRecord three = fixtures::pattern_record(3, 2, 2, 8, 1, 3);
  RgfxRecord eleven = fixtures::pattern_record(11, 2, 2, 8, 1, 11);
  fixtures::add_rgfx_record(doc, three);
  fixtures::add_rgfx_record(doc, eleven);
  EXPECT_EQ(rgfx_find_spriteset(doc, sprTypeMediumEnemy, 3), nullptr);   // no table yet
  // Without the table the old types have no records to count, and the log says why.
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeSmallEnemy), 0);
  EXPECT_TRUE(log.contains("backcompat_ids missing"));

  // The arguments are the old type, the old number and the new spriteset number: small enemy 4 is
  // spriteset 11, medium enemy 7 is spriteset 3.
  fixtures::add_rgfx_backcompat_id(doc, 1, 0, 3);
  fixtures::add_rgfx_backcompat_id(doc, 1, 4, 11);
  fixtures::add_rgfx_backcompat_id(doc, 2, 7, 3);
  fixtures::add_rgfx_backcompat_id(doc, 2, 8, -1);
  // For the old types the count is the highest mapped number plus one, gaps included: keys 0 and 4
  // give 5, keys 7 and 8 give 9 although 8 leads nowhere. The plain enemy type counts its two
  // nodes.
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeSmallEnemy), 5);
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeMediumEnemy), 9);
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeLargeEnemy), 0);
  EXPECT_EQ(rgfx_num_spritesets(doc, sprTypeEnemy), 2);

  // Medium enemy 3 has no key, even though spriteset 3 exists.
  EXPECT_EQ(rgfx_find_spriteset(doc, sprTypeMediumEnemy, 3), nullptr);
  EXPECT_EQ(rgfx_find_spriteset(doc, sprTypeMediumEnemy, 8), nullptr);   // negative idx
  EXPECT_EQ(GetInteger(rgfx_find_spriteset(doc, sprTypeMediumEnemy, 7)), 3);
  EXPECT_EQ(GetInteger(rgfx_find_spriteset(doc, sprTypeEnemy, 11)), 11);
  Frame* f = rgfx_load_spriteset(doc, sprTypeSmallEnemy, 4);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(rows8(f), eleven.frames[0].image);
  // The description keeps the type and number the caller asked for, not the spriteset 11 that was
  // found behind them.
  EXPECT_EQ(f->sprset->animset->description, "Small Enemy spriteset 4 animations");
  frame_unload(&f);
  FreeDocument(doc);
}

// ---- Corrupt documents ------------------------------------------------------------------

// Framesets that cannot be read at all: each gives its message and no sprite.
TEST_F(Rgfx, CorruptFramesetsAreRefused) {
  struct Case {
    const char* label;
    // These are 64 bits wide so that a row can hold a height of 1 << 33. Cut to 32 bits that would
    // be 0, and the message must show the full 8589934592.
    int64_t w, h, bits, format;
    int frames;
    const char* message;
  };
  // The row with format 1 and no frames has two faults and expects the message about the format,
  // which fixes the order of those two checks.
  const Case cases[] = {
      {"bits 16", 2, 2, 16, 0, 1, "frameset_from_node: Unsupported graphics bitdepth 16"},
      {"width 0", 0, 7, 8, 0, 1, "FRAMESET_FROM_NODE: bad size 0,7"},
      {"height 0", 3, 0, 8, 0, 1, "FRAMESET_FROM_NODE: bad size 3,0"},
      {"negative width", -5, 7, 8, 0, 1, "FRAMESET_FROM_NODE: bad size -5,7"},
      {"too wide", 4097, 1, 8, 0, 1, "FRAMESET_FROM_NODE: bad size 4097,1"},
      {"too high", 1, 1LL << 33, 32, 0, 1, "FRAMESET_FROM_NODE: bad size 1,8589934592"},
      {"no frames", 2, 2, 8, 0, 0, "FRAMESET_FROM_NODE: no frames!"},
      {"format 1", 2, 2, 8, 1, 1, "FRAMESET_FROM_NODE: unsupported data format 1"},
      {"format 1 without frames", 2, 2, 8, 1, 0, "FRAMESET_FROM_NODE: unsupported data format 1"},
      // Each frame is allowed, the lot would be 80 MiB of pixels.
      {"too many pixels", 4096, 4096, 8, 0, 5, "FRAMESET_FROM_NODE: too many frames 5 of 4096,4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture here;
    Doc* doc = fixtures::new_rgfx_document();
    RgfxRecord rec;
    rec.w = c.w;
    rec.h = c.h;
    rec.bits = c.bits;
    rec.format = c.format;
    // The frames carry no image data, because each of these framesets has to be refused before an
    // image is read.
    for (int i = 0; i < c.frames; ++i) rec.frames.push_back({i, "", false});
    fixtures::add_rgfx_record(doc, rec);
    EXPECT_EQ(rgfx_load_spriteset(doc, sprTypePortrait, 0), nullptr);
    EXPECT_TRUE(here.contains(c.message)) << here.text();
    FreeDocument(doc);
  }
}

TEST_F(Rgfx, TooManyFramesAreRefusedBeforeAllocating) {
  Doc* doc = fixtures::new_rgfx_document();
  RgfxRecord rec;
  rec.w = rec.h = 1;
  // At 1 x 1 the lot is only 4097 pixels, so neither the size limits nor the pixel total can be
  // what refuses it.
  for (int i = 0; i < RGFX_MAX_FRAMES + 1; ++i) rec.frames.push_back({i, "", false});
  fixtures::add_rgfx_record(doc, rec);
  EXPECT_EQ(rgfx_load_spriteset(doc, sprTypePortrait, 0), nullptr);
  EXPECT_TRUE(log.contains("FRAMESET_FROM_NODE: too many frames 4097 of 1,1"));
  FreeDocument(doc);
}

// Frames that cannot be read leave a blank frame of the right size, and the
// frames after them are still read.
TEST_F(Rgfx, CorruptFramesGiveBlankFrames) {
  struct Case {
    const char* label;
    int bits;
    // Takes the place of the middle one of three frames, so the test can see that the frames on
    // both sides of it survive.
    RgfxFrame bad;
    const char* message;
    // An id out of order is still stored when it fits in 32 bits. One that does not fit is
    // replaced by the frame's position in the array, here 1.
    int expect_id;
  };
  // A 3 x 4 frame needs 12 bytes at 8 bits and 48 at 32 bits. These strings hold 11 and 49, so the
  // length has to match exactly in both directions.
  const std::string short8 = fixtures::pattern8(3, 4, 5).substr(1);
  const std::string long32 = fixtures::pattern32(3, 4, 5) + "x";
  const Case cases[] = {
      {"8-bit one byte short", 8, {1, short8},
       "frame_from_node: Couldn't load image; data missing or bad length (11 for 3,4, bitdepth=8)", 1},
      {"8-bit no image", 8, {1, "", false},
       "frame_from_node: Couldn't load image; data missing or bad length (0 for 3,4, bitdepth=8)", 1},
      {"32-bit one byte long", 32, {1, long32},
       "frame_from_node: Couldn't load image; data missing or bad length (49 for 3,4, bitdepth=32)", 1},
      {"8-bit id repeats", 8, {0, fixtures::pattern8(3, 4, 5)},
       "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: 0 follows 0", 0},
      {"32-bit id goes back", 32, {-3, fixtures::pattern32(3, 4, 5)},
       "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: -3 follows 0", -3},
      {"id beyond 32 bits", 8, {1LL << 40, fixtures::pattern8(3, 4, 5)},
       "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: 1099511627776 follows 0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LogCapture here;
    Doc* doc = fixtures::new_rgfx_document();
    RgfxRecord rec = fixtures::pattern_record(0, 3, 4, c.bits, 3);
    rec.frames[1] = c.bad;
    fixtures::add_rgfx_record(doc, rec);
    Frame* f = rgfx_load_spriteset(doc, sprTypeAttack, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(here.contains(c.message)) << here.text();
    EXPECT_EQ(f[1].frameid, c.expect_id);
    // The last frame, with id 2, is in order after each of the bad ids as stored, so it must load
    // normally.
    EXPECT_EQ(f[2].frameid, 2);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(f[i].w, 3);
      EXPECT_EQ(f[i].h, 4);
    }
    if (c.bits == 8) {
      // The rows with a bad id carry a perfectly good image, yet their frame has to be blank as
      // well.
      EXPECT_EQ(rows8(&f[1]), std::string(12, '\0'));
      EXPECT_EQ(rows8(&f[0]), rec.frames[0].image);
      EXPECT_EQ(rows8(&f[2]), rec.frames[2].image);
    } else {
      ASSERT_NE(f[1].surf, nullptr);
      EXPECT_EQ(f[1].surf->format, SURFACE_32BIT);
      // 48 zero bytes are 12 pixels with alpha 0 too, so the blank frame is fully transparent
      // black.
      EXPECT_EQ(rows32(&f[1]), std::string(48, '\0'));
      EXPECT_EQ(rows32(&f[0]), rec.frames[0].image);
      EXPECT_EQ(rows32(&f[2]), rec.frames[2].image);
    }
    frame_unload(&f);
    FreeDocument(doc);
  }
}

// ---- Saving -----------------------------------------------------------------------------------

TEST_F(Rgfx, SaveAndLoadRoundTripBothDepths) {
  Doc* doc = fixtures::new_rgfx_document();
  // An 8-bit view-like pitch is not needed: a plain array with its own ids.
  Frame* f8 = frame_new(3, 2, 2, true);
  // Counting from 1 keeps zero bytes out of the first image, which is compared below with a string
  // literal that would end at one. The second frame uses values above 127 to catch sign mistakes.
  for (int i = 0; i < 6; ++i) f8[0].image[i] = uint8_t(i + 1), f8[1].image[i] = uint8_t(0xF0 + i);
  f8[1].frameid = 100;
  f8->defpal = 4;
  // Gives the frames their SpriteSet. Without one the save still works but logs a warning, as the
  // 32-bit frame below shows.
  spriteset_for_frame(f8);
  rgfx_save_spriteset(doc, f8, sprTypeHero, 0);
  EXPECT_FALSE(log.contains("suspicious"));

  Frame* f32 = frame_new(2, 2, 1, false, false, true);
  for (int i = 0; i < 4; ++i) f32->surf->pixels32()[i] = 0x11223344u * uint32_t(i + 1);
  // The last argument is the default palette to store. The first save leaves it out and takes the
  // frame's own defpal, 4.
  rgfx_save_spriteset(doc, f32, sprTypeHero, 1, 9);
  EXPECT_TRUE(log.contains("suspicious rgfx_save_spriteset with no SpriteSet"));

  Node* node0 = rgfx_find_spriteset(doc, sprTypeHero, 0);
  ASSERT_NE(node0, nullptr);
  EXPECT_EQ(GetChildInteger(node0, "defpal", -1), 4);
  // The set has no animations, so no empty node is written for them.
  EXPECT_FALSE(HasChild(node0, "_animations"));
  EXPECT_FALSE(HasChild(node0, "info"));
  Node* fs = GetChildByName(node0, "frameset");
  EXPECT_EQ(GetChildInteger(fs, "bits"), 8);
  EXPECT_EQ(GetChildString(FirstChild(fs, "frame"), "image"), "\x01\x02\x03\x04\x05\x06");
  EXPECT_EQ(GetChildInteger(GetChildByName(rgfx_find_spriteset(doc, sprTypeHero, 1), "frameset"),
                            "bits"),
            32);

  // Through a file, lazily loaded.
  write_doc(doc, "heroes.rgfx");
  Frame* back8 = rgfx_load_spriteset_from_file(sprTypeHero, 0);
  Frame* back32 = rgfx_load_spriteset_from_file(sprTypeHero, 1);
  ASSERT_NE(back8, nullptr);
  ASSERT_NE(back32, nullptr);
  EXPECT_EQ(rows8(&back8[0]), rows8(&f8[0]));
  EXPECT_EQ(rows8(&back8[1]), rows8(&f8[1]));
  EXPECT_EQ(back8[1].frameid, 100);
  EXPECT_EQ(back8->defpal, 4);
  EXPECT_EQ(rows32(back32), rows32(f32));
  EXPECT_EQ(back32->defpal, 9);
  // The originals and the loaded copies are separate arrays, and each has to be unloaded for the
  // counts in TearDown to match.
  for (Frame* p : {f8, f32, back8, back32}) frame_unload(&p);
}

TEST_F(Rgfx, SavingOldEnemyRecordsMakesEnemyRecords) {
  Doc* doc = fixtures::new_rgfx_document();
  // gen[220] holds the number of the last enemy record. Small enemy 5 has no mapping yet, so the
  // save takes the next number, 13, and raises the count to match.
  gen[220] = 12;
  Frame* f = frame_new(34, 34, 1, true);
  spriteset_for_frame(f);
  rgfx_save_spriteset(doc, f, sprTypeSmallEnemy, 5);
  EXPECT_EQ(gen[220], 13);
  Node* node = rgfx_find_spriteset(doc, sprTypeSmallEnemy, 5);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(GetInteger(node), 13);
  EXPECT_EQ(rgfx_find_spriteset(doc, sprTypeEnemy, 13), node);
  // The key is the old type times a million plus the old number: type 1, number 5 gives 1000005.
  EXPECT_EQ(Ext::GetKeyValue(GetChildByName(DocumentRoot(doc), "backcompat_ids"), "key", 1000005,
                             "idx", -1),
            13);
  EXPECT_EQ(GetChildString(node, "info"), "Small Enemy 13");

  // Saved again: the same node, children replaced, the old number in "info".
  f->image[0] = 77;
  rgfx_save_spriteset(doc, f, sprTypeSmallEnemy, 5);
  // The mapping now exists, so the second save goes to record 13 again and does not use up another
  // number.
  EXPECT_EQ(gen[220], 13);
  EXPECT_EQ(rgfx_find_spriteset(doc, sprTypeSmallEnemy, 5), node);
  EXPECT_EQ(CountChildrenNamed(node, "frameset"), 1);
  EXPECT_EQ(CountChildrenNamed(node, "info"), 1);
  EXPECT_EQ(GetChildString(node, "info"), "Small Enemy 5");
  Frame* back = rgfx_load_spriteset(doc, sprTypeSmallEnemy, 5);
  ASSERT_NE(back, nullptr);
  // The changed byte shows that the frameset was really rewritten, which the child counts alone
  // would not prove.
  EXPECT_EQ(back->image[0], 77);
  frame_unload(&back);
  frame_unload(&f);
  FreeDocument(doc);
}

TEST_F(Rgfx, AnimationsAreLoadedSavedAndInherit) {
  Doc* doc = fixtures::new_rgfx_document();
  Node* rec = fixtures::add_rgfx_record(doc, fixtures::pattern_record(0, 2, 2, 8, 2));
  fixtures::add_rgfx_animation(rec, "walk", "down", {0, 1}, 110);
  // Added at the document's root and not inside a record, which makes it global to the document.
  fixtures::add_rgfx_animation(DocumentRoot(doc), "idle", "", {1}, 55);

  AnimationSet* global = rgfx_load_global_animations(doc, nullptr);
  ASSERT_NE(global, nullptr);
  EXPECT_EQ(global->description, "Global animations for this .rgfx");
  EXPECT_EQ(global->refcount, 1);
  ASSERT_EQ(global->num_animations(), 1);
  EXPECT_EQ(global->animation_at(0)->name, "idle");
  // The caller holds the only reference to this set and has to give it back; no sprite owns it.
  animationset_unref(global);

  Frame* f = rgfx_load_spriteset(doc, sprTypeWalkabout, 0);
  ASSERT_NE(f, nullptr);
  AnimationSet* set = f->sprset->animset;
  ASSERT_EQ(set->num_animations(), 1);
  EXPECT_EQ(set->animation_at(0)->name, "walk");
  EXPECT_EQ(set->animation_at(0)->variant, "down");
  ASSERT_NE(set->inherit, nullptr);
  int best = 0;
  EXPECT_NE(set->find_animation("idle", "", best), nullptr);   // through the type's globals
  // Counts the record's own animation only, although a lookup also finds the inherited one.
  EXPECT_NE(spriteset_describe(f->sprset).find(", 1 animations>"), std::string::npos);

  // Written back: the record carries its own animation only.
  Doc* out = fixtures::new_rgfx_document();
  // Saved under another number in an empty document, so whatever is found there was put there by
  // this save.
  rgfx_save_spriteset(out, f, sprTypeWalkabout, 3);
  Node* anims = GetChildByName(rgfx_find_spriteset(out, sprTypeWalkabout, 3), "_animations");
  ASSERT_EQ(CountChildrenNamed(anims, "anim"), 1);
  EXPECT_EQ(GetChildString(FirstChild(anims, "anim"), "name"), "walk");
  Frame* again = rgfx_load_spriteset(out, sprTypeWalkabout, 3);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->sprset->animset->num_animations(), 1);
  EXPECT_EQ(again->sprset->animset->animation_at(0)->variant, "down");
  frame_unload(&again);
  frame_unload(&f);
  FreeDocument(out);
  FreeDocument(doc);
  EXPECT_EQ(rgfx_load_global_animations(nullptr, nullptr), nullptr);
}

// ---- Frameset nodes ---------------------------------------------------------------------------

TEST_F(Rgfx, FramesetToNodeRefusesElementsAndWarnsOfMasks) {
  Doc* doc = fixtures::new_rgfx_document();
  Node* root = DocumentRoot(doc);
  Frame* f = frame_new(2, 1, 2, true, true);
  f[0].mask[0] = 1;
  // Only the head of an array stands for the whole frameset, so a later element is refused instead
  // of being saved as a shorter one.
  EXPECT_EQ(frameset_to_node(&f[1], root), nullptr);
  EXPECT_TRUE(log.contains("frameset_to_node: not first Frame in array"));
  Node* fs = frameset_to_node(f, root);
  ASSERT_NE(fs, nullptr);
  EXPECT_TRUE(log.contains("WARNING: frameset_to_node can't save masks"));
  EXPECT_EQ(CountChildrenNamed(fs, "frame"), 2);
  EXPECT_EQ(GetChildInteger(fs, "w"), 2);
  EXPECT_EQ(GetChildInteger(fs, "h"), 1);
  // The fallback of -1 tells a stored 0 from a missing child.
  EXPECT_EQ(GetChildInteger(fs, "format", -1), 0);
  Frame* back = frameset_from_node(fs);
  ASSERT_NE(back, nullptr);
  // The mask is lost in the round trip, as the warning says; the rest of the frameset is still
  // saved.
  EXPECT_EQ(back->mask, nullptr);
  frame_unload(&back);
  frame_unload(&f);
  FreeDocument(doc);
}

TEST_F(Rgfx, ViewsAreWrittenWithoutTheirBasePitch) {
  Doc* doc = fixtures::new_rgfx_document();
  Frame* page = frame_new(4, 3, 1, true);
  for (int i = 0; i < 12; ++i) page->image[i] = uint8_t(i);
  Frame* view = frame_new_view(page, 1, 1, 2, 2);
  Node* fs = frameset_to_node(view, DocumentRoot(doc));
  // The view starts at column 1, row 1 of a page 4 wide, so its rows begin at bytes 5 and 9.
  // Copying four bytes in a row would have given 5, 6, 7, 8.
  EXPECT_EQ(GetChildString(FirstChild(fs, "frame"), "image"), "\x05\x06\x09\x0a");
  frame_unload(&view);
  frame_unload(&page);
  FreeDocument(doc);
}

// ---- SpriteSets and old-format conversions -----------------------------------------------------

TEST_F(Rgfx, SpriteSetConstructionRules) {
  Frame* f = frame_new(2, 2, 2);
  SpriteSet* set = spriteset_for_frame(f);
  ASSERT_NE(set, nullptr);
  // Asking again returns the set already attached, so callers need not check whether there is one.
  EXPECT_EQ(spriteset_for_frame(f), set);
  EXPECT_EQ(set->animset, nullptr);
  // The animation set is made on the first request and handed out again afterwards, without
  // another reference being added.
  AnimationSet* anims = set->get_animset();
  ASSERT_NE(anims, nullptr);
  EXPECT_EQ(anims->refcount, 1);
  EXPECT_EQ(set->get_animset(), anims);

  EXPECT_EQ(spriteset_for_frame(&f[1]), nullptr);
  EXPECT_TRUE(log.contains("SPRITESET.constructor: need first Frame in array"));
  // Building a set directly for frames that already have one leaves the first set attached. The
  // new one ends up with no frames.
  SpriteSet* second = spriteset_new(f);
  EXPECT_TRUE(log.contains("SPRITESET.constructor: Overwriting Frame->sprset ptr"));
  EXPECT_EQ(f->sprset, set);
  EXPECT_EQ(second->frames, nullptr);
  // No frame points to this set, so unloading the array would not free it.
  spriteset_free(second);
  frame_unload(&f);   // frees the set and its animations with the array
}

TEST_F(Rgfx, BackcompatFrameIds) {
  Frame* hero = frame_new(32, 40, 8);
  initialise_backcompat_pt_frameids(hero, sprTypeHero);
  // Ids go in groups of a hundred: a hero has two frames in each of the first two groups and one
  // in each of the rest, a walkabout two in each of four.
  const int hero_ids[] = {0, 1, 100, 101, 200, 300, 400, 500};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(hero[i].frameid, hero_ids[i]);
  Frame* walk = frame_new(20, 20, 8);
  initialise_backcompat_pt_frameids(walk, sprTypeWalkabout);
  const int walk_ids[] = {0, 1, 100, 101, 200, 201, 300, 301};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(walk[i].frameid, walk_ids[i]);
  Frame* weapon = frame_new(24, 24, 2);
  // Weapons keep plain ids, the same as the positions in the array, and this is not reported as a
  // mistake.
  initialise_backcompat_pt_frameids(weapon, sprTypeWeapon);
  EXPECT_EQ(weapon[1].frameid, 1);
  EXPECT_EQ(log.text(), "");

  // One frame fewer than the eight a hero needs. The ids then stay 0 to 6 and the call is logged,
  // so no sprite gets half of the old scheme.
  Frame* short_hero = frame_new(32, 40, 7);
  initialise_backcompat_pt_frameids(short_hero, sprTypeHero);
  EXPECT_TRUE(log.contains("INITIALISE_BACKCOMPAT_PT_FRAMEIDS: shouldn't have been called"));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(short_hero[i].frameid, i);
  for (Frame* p : {hero, walk, weapon, short_hero}) frame_unload(&p);
}

TEST_F(Rgfx, TilesetPageBecomesTileStrip) {
  Frame* page = frame_new(320, 200);
  // The value is the tile's number plus a pattern across its columns, so a misplaced tile or a
  // shifted column shows. The highest is 159 + 2 = 161, which fits a byte.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) page->image[y * 320 + x] = uint8_t((x / 20) + (y / 20) * 16 + x % 3);
  Frame* strip = mxs_frame_to_tileset(page);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->w, 20);
  // The page holds 16 tiles across and 10 down, and 160 tiles of 20 rows each make 3200.
  EXPECT_EQ(strip->h, 3200);
  EXPECT_EQ(strip->pitch, 20);
  EXPECT_EQ(strip->arraylen, 1);
  EXPECT_EQ(strip->refcount, 1);
  EXPECT_EQ(strip->defpal, -1);
  // Tiles are numbered along the rows of the page: 15 ends the first row, 16 starts the second,
  // and 17 is at column 1, row 1. Its pixels begin at row 340 of the strip. Sampling the outer
  // rows and columns catches a copy that stops short or runs over.
  for (int t : {0, 1, 15, 16, 17, 159}) {
    SCOPED_TRACE(t);
    for (int row : {0, 19})
      for (int x : {0, 1, 2, 19})
        EXPECT_EQ(strip->image[(t * 20 + row) * 20 + x],
                  page->image[((t / 16) * 20 + row) * 320 + (t % 16) * 20 + x]);
  }
  frame_unload(&strip);
  frame_unload(&page);

  // The last flag asks for a frame of the right size but without pixels, which must be refused
  // with a message before anything is copied.
  Frame* bare = frame_new(320, 200, 1, false, false, false, true);
  EXPECT_EQ(mxs_frame_to_tileset(bare), nullptr);
  EXPECT_TRUE(log.contains("MXS_FRAME_TO_TILESET:  NULL Frame.image"));
  frame_unload(&bare);
}

}  // namespace
