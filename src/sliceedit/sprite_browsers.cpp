/*
 * Builds the planks that show one sprite type's records and moves the sprite on the plank under
 * the cursor. SpriteOfTypeBrowser::browse() asks new_sprite_browser() for an object and runs it as
 * a picker; the base class then calls create_thing_plank() for the ids up to highest_id().
 * Subclasses replace the plank or adjust its size, sprite and animation. Code that needs the
 * sprite later finds it through its lookup code, so that code must be set when the sprite is made,
 * and a plank without a sprite must be tolerated.
 */
#include "sliceedit/sprite_browsers.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/errors.h"
#include "gfx/animation.h"
#include "gfx/spritecache.h"
#include "gfx/spriteset.h"
#include "gfx/vpages.h"
#include "core/needs_backends.h"
#include "storage/reload.h"
#include "slices/slice.h"
#include "slices/slice_search.h"
#include "slices/slice_context.h"
#include "slices/slice_lookup_codes.h"
#include "slices/slice_motion.h"
#include "slices/types/rectangle_slice.h"
#include "slices/types/sprite_slice.h"
#include "slices/types/text_slice.h"

namespace {

constexpr int32_t kUiMenuItem = -2;

Slice* plank_sprite(Slice* plank) { return LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, slSprite); }

// The type argument matters: thing_plank_base() gives its hidden rectangle the same lookup code as
// the caption.
Slice* plank_text(Slice* plank) { return LookupSlice(SL_PLANK_MENU_SELECTABLE, plank, slText); }

void bottom_text(Slice* plank, const std::string& text) {
  Slice* label = plank_text(plank);
  thing_browser_set_text(label, text);
  if (!label) return;
  label->AlignVert = alignBottom;
  label->AnchorVert = alignBottom;
  label->AlignHoriz = alignCenter;
  label->AnchorHoriz = alignCenter;
  if (TextSliceData* d = GetTextSliceData(label)) d->col = kUiMenuItem;
}

}  // namespace

std::string no_sprite_browser_text(int32_t sprite_type) {
  return "No sprite browser available for sprite type " + std::to_string(sprite_type);
}

SpriteBrowser::SpriteBrowser(int32_t type) {
  cache_all_spritesets(type);
  sprite_type = type;
}

std::string SpriteBrowser::thing_kind_name() {
  return std::string(sprite_type_info(sprite_type).name) + " Sprites";
}
int32_t SpriteBrowser::highest_id() { return sprite_type_max_record(sprite_type_info(sprite_type)); }
int32_t SpriteBrowser::sprite_frame() { return 0; }

Slice* SpriteBrowser::create_thing_plank(int32_t id) {
  const SpriteTypeInfo& info = sprite_type_info(sprite_type);
  Slice* plank = thing_plank_base("");
  // This plank gets no sprite, so plank_sprite() returns null for it and its callers have to test.
  // When no none choice is offered, none_id() lies below the listed ids and this branch is not
  // taken.
  if (id == none_id()) {
    plank->Width = 40;
    plank->Height = info.height + 10;
    bottom_text(plank, "NONE");
    return plank;
  }
  SpriteSliceData sd;
  sd.spritetype = sprite_type;
  sd.record = id;
  Slice* sprite = NewSpriteSlice(plank, sd);
  sprite->Lookup = SL_EDITOR_THINGBROWSER_PLANK_SPRITE;
  sprite->Width = info.width;
  sprite->Height = info.height;
  sprite->AlignHoriz = alignCenter;
  sprite->AnchorHoriz = alignCenter;
  // The frame comes from the virtual sprite_frame(), so a subclass changes the resting frame
  // without building its own plank.
  sprite_slice_set_frameid(GetSpriteSliceData(sprite), sprite, sprite_frame(), false);
  // A sprite 20 wide still gets a plank 29 wide; the 10 extra in height leave a strip for the
  // caption at the bottom edge.
  plank->Width = std::max(info.width, 29);
  plank->Height = info.height + 10;
  bottom_text(plank, thing_text_for_id(id));
  return plank;
}

void FrameSteppingSpriteBrowser::each_tick_selected_plank(Slice* plank) {
  Slice* sprite = plank_sprite(plank);
  if (!sprite) return;
  // Extra element 1 of the sprite slice is the divider: from 0, one call stores 1 and returns, the
  // next stores 0 and steps the frame. With frame_count 3 the frames run 0, 1, 2, 0. A plank the
  // cursor leaves keeps the frame it had reached.
  const int32_t counter = (get_slice_extra(sprite, 1) + 1) % 2;
  set_slice_extra(sprite, 1, counter);
  if (counter != 0) return;
  SpriteSliceData* d = GetSpriteSliceData(sprite);
  if (d) ChangeSpriteSlice(sprite, -2, -1, -2, (d->frame + 1) % frame_count);
}

BoxBorderSpriteBrowser::BoxBorderSpriteBrowser() : SpriteBrowser(sprTypeBoxBorder) {}

Slice* BoxBorderSpriteBrowser::create_thing_plank(int32_t id) {
  Slice* plank = thing_plank_base("");
  // SpriteOfTypeBrowser passes skip_zero as false, so the none id is -1 there and gets a caption
  // without a box.
  if (id >= 0) {
    RectangleSliceData rd;
    rd.use_raw_box_border = true;
    rd.raw_box_border = id;
    // Hollow, so that the box does not cover the caption, which sits in the middle too.
    rd.translucent = transHollow;
    Slice* box = NewRectangleSlice(plank, rd);
    box->Width = 34;
    box->Height = 34;
    box->AlignHoriz = box->AnchorHoriz = alignCenter;
    box->AlignVert = box->AnchorVert = alignMiddle;
  }
  Slice* label = plank_text(plank);
  thing_browser_set_text(label, id == none_id() ? "NONE" : thing_text_for_id(id));
  if (label) {
    label->AlignHoriz = label->AnchorHoriz = alignCenter;
    label->AlignVert = label->AnchorVert = alignMiddle;
  }
  plank->Width = 50;
  plank->Height = 50;
  return plank;
}

BackdropSpriteBrowser::BackdropSpriteBrowser() : SpriteBrowser(sprTypeBackdrop) {}
std::string BackdropSpriteBrowser::thing_kind_name() { return "Backdrops"; }
// open() calls this before the planks are built, and close() calls leave_browser() before they are
// deleted. browse() closes while the object is still whole, so the override below is the one
// reached.
void BackdropSpriteBrowser::enter_browser() { switch_to_32bit_vpages(); }
void BackdropSpriteBrowser::leave_browser() { switch_to_8bit_vpages(); }

Slice* BackdropSpriteBrowser::create_thing_plank(int32_t id) {
  Slice* plank = SpriteBrowser::create_thing_plank(id);
  plank->Width = 98;
  plank->Height = 63;
  Slice* sprite = plank_sprite(plank);
  if (!sprite) return plank;
  if (id == none_id()) {
    DeleteSlice(&sprite, 0);
    return plank;
  }
  sprite->Y = -1;
  sprite->AlignVert = sprite->AnchorVert = alignBottom;
  if (sprite->Width > 0 && sprite->Height > 0) {
    // Fits the sprite into the plank less 2 pixels each way, and the 1.0 stops small ones from
    // growing. A 320x200 backdrop gives min(96/320, 61/200, 1) = 0.3 and becomes 96x60.
    const double s = std::min({(plank->Width - 2) / static_cast<double>(sprite->Width),
                               (plank->Height - 2) / static_cast<double>(sprite->Height), 1.0});
    const XYPair size{static_cast<int32_t>(std::lround(sprite->Width * s)),
                      static_cast<int32_t>(std::lround(sprite->Height * s))};
    if (size != XYPair{sprite->Width, sprite->Height}) ScaleSpriteSlice(sprite, size);
  }
  return plank;
}

AnimatedSpriteBrowser::AnimatedSpriteBrowser(int32_t type)
    : SpriteBrowser(type), selected_anims(animationset_new()) {}

AnimatedSpriteBrowser::~AnimatedSpriteBrowser() {
  // Deletes the planks before this object gives up its own reference to the animation set their
  // sprites share. The base destructor calls close() again, which then finds no root and returns.
  close();
  animationset_unref(selected_anims);
}

Slice* AnimatedSpriteBrowser::create_thing_plank(int32_t id) {
  Slice* plank = SpriteBrowser::create_thing_plank(id);
  Slice* sprite = plank_sprite(plank);
  if (!sprite) return plank;
  get_slice_own_animset(sprite, true);
  // The sprite's own set is released and replaced by a counted reference to the shared one, so an
  // animation added to selected_anims serves the whole list.
  animationset_unref(sprite->AnimSet);
  sprite->AnimSet = animationset_reference(selected_anims);
  get_slice_animstate(sprite)->start_by_name("selected", 0);
  return plank;
}

void AnimatedSpriteBrowser::each_tick_selected_plank(Slice* plank) { AdvanceSlice(plank); }

// Puts planks without the cursor back on the resting frame each tick, so a sprite stops mid-step
// as soon as the cursor leaves it.
void AnimatedSpriteBrowser::each_tick_plank(Slice* plank) {
  Slice* sprite = plank_sprite(plank);
  if (sprite) sprite_slice_set_frameid(GetSpriteSliceData(sprite), sprite, sprite_frame(), false);
}

WalkaboutSpriteBrowser::WalkaboutSpriteBrowser() : AnimatedSpriteBrowser(sprTypeWalkabout) {
  // The name must match the one create_thing_plank() starts. Eight steps of 110 ms make a cycle of
  // 880 ms before the repeat.
  Animation* anim = selected_anims->new_animation("selected", "");
  for (int group : {2, 2, 3, 3, 0, 0, 1, 1}) {
    Reload::Node* op = anim->append(animOpFrameGroup);
    Reload::appendchildnode(op, "framegroup", group);
    Reload::appendchildnode(op, "ms", 110);
  }
  anim->append(animOpRepeat);
}

// The caller owns the returned object and must test for null, which is the answer for a type
// outside the cases.
ThingBrowser* new_sprite_browser(int32_t sprite_type) {
  switch (sprite_type) {
    case 0: return new FrameSteppingSpriteBrowser(0, 2);
    case 1: case 2: case 3: case 10: return new SpriteBrowser(sprite_type);
    case 4: return new WalkaboutSpriteBrowser();
    case 5: return new FrameSteppingSpriteBrowser(5, 2);
    case 6: return new FrameSteppingSpriteBrowser(6, 3);
    case 7: return new BoxBorderSpriteBrowser();
    case 8: return new SpriteBrowser(8);
    case 9: return new BackdropSpriteBrowser();
    default: return nullptr;
  }
}

int32_t SpriteOfTypeBrowser::browse(int32_t& start_id, bool or_none, int32_t sprite_type) {
  std::unique_ptr<ThingBrowser> browser(new_sprite_browser(sprite_type));
  if (!browser) {
    showbug(no_sprite_browser_text(sprite_type));
    return start_id;
  }
  // The empty ThingEditor is what makes this a picker: browse() then offers no adding or editing,
  // and clamps a start_id that is too high in the caller's variable.
  return browser->browse(start_id, or_none, ThingEditor{}, -1, false);
}
