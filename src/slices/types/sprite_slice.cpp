// Sprite slices: the record, its setters, lazy image loading, frame queries,
// cloning, disposal and the stored keys. Drawing is in sprite_slice_draw.cpp.
#include "slices/types/sprite_slice.h"

#include <algorithm>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_gfx.h"
#include "gfx/animation.h"   // num_frames_in_group
#include "gfx/frame.h"
#include "gfx/image_import.h"
#include "gfx/palette.h"
#include "gfx/sprite_lumps.h"
#include "gfx/spriteset.h"
#include "slices/slice.h"
#include "slices/slice_diagnostics.h"
#include "slices/types/slice_io.h"
#include "storage/folders.h"
#include "storage/reload.h"

namespace {

constexpr int32_t kLastDissolveKind = 17;
// A placeholder for a slice without a size; frame_new_placeholder draws
// its diagonals in UI colour 3, "Selected".
constexpr int32_t kPlaceholderSize = 16;
// The most pixels a Sprite slice's own image (a placeholder or a scaled
// copy) may have: a slice file may state any size, and one of a few bytes
// must not ask for gigabytes. Far beyond any screen.
constexpr int64_t kMaxSlicePixels = int64_t{4096} * 4096;

bool size_too_large(const Slice* slice) {
  return int64_t{slice->Width} * slice->Height > kMaxSlicePixels;
}

int32_t as_flag(bool value) { return value ? -1 : 0; }

// The record of a Sprite slice, or null after reporting why not; the
// message names the caller, as every slice procedure's null report does.
SpriteSliceData* sprite_data_for(Slice* slice, const char* caller) {
  if (!slice) {
    debug(std::string(caller) + " null ptr");
    return nullptr;
  }
  if (slice->SliceType != slSprite) {
    report_slice_type_err(slice, slSprite);
    return nullptr;
  }
  auto* dat = static_cast<SpriteSliceData*>(slice->SliceData);
  if (!dat) debug(std::string(caller) + " null ptr");
  return dat;
}

// The record of a slice handed to an operation slot; the slot only holds
// these operations for Sprite slices.
SpriteSliceData* op_data(Slice* slice) {
  return slice ? static_cast<SpriteSliceData*>(slice->SliceData) : nullptr;
}

// A type -1 slice without an asset file shows a Frame it was given: source
// is then the only copy of the picture and must survive a reload.
bool shows_given_frame(const SpriteSliceData& dat) {
  return dat.spritetype == sprTypeFrame && !dat.assetfile;
}

// Drops the image so that the next load makes it again.
void release_image(SpriteSliceData& dat) {
  unload_sprite_and_pal(dat.img);
  if (!shows_given_frame(dat)) frame_unload(&dat.source);
  dat.loaded = 0;
}

// A sprite reloaded from disk is replaced inside the same Frame records,
// which every holder then shows; only a resized copy of it goes stale, and
// the array's reload count tells when.
int32_t source_reload_counter(const Frame* source) { return source ? source->reload_count : 0; }

int32_t frame_count(const SpriteSliceData& dat) {
  return dat.source ? std::max(dat.source->arraylen, 1) : 0;
}

// Without Fill the slice takes the image's size; filling an axis leaves that
// axis to the parent.
void take_image_size(Slice* slice, const Frame* image) {
  const bool fill_w = slice->Fill && slice->FillMode != sliceFillVert;
  const bool fill_h = slice->Fill && slice->FillMode != sliceFillHoriz;
  if (!fill_w) slice->Width = image->w;
  if (!fill_h) slice->Height = image->h;
}

int32_t paletted_flag(int32_t spritetype) {
  return sprite_type_info(spritetype).paletted ? -1 : 0;
}

int32_t clamp_record(int32_t spritetype, int32_t record) {
  const int32_t last = sprite_type_max_record(sprite_type_info(spritetype));
  return std::max(0, std::min(record, last));
}

// An asset remapped to the master palette keeps a paletted file's index 0
// as colour 0, which the slice's trans setting makes transparent.
Frame* import_asset_image(const std::string& path, bool as_32bit) {
  if (as_32bit) return image_import_as_frame_32bit(path);
  return image_import_as_frame_8bit(path, master_palette, true, -1);
}

// Stores frame index `index` as sprite_slice_set_frame and
// sprite_slice_set_frameid do: before the image is loaded, or when it is
// scaled, always (and the image is made again); otherwise only inside the
// frame count.
void apply_frame_index(SpriteSliceData* dat, Slice* slice, int32_t index) {
  if (!dat->loaded || dat->scaled) {
    dat->frame = index;
    spritesliceupdate(slice);
  } else if (index < frame_count(*dat)) {
    dat->frame = index;
  }
}

bool sprite_query_args(SpriteSliceData* sprite, Slice* slice, const char* caller) {
  if (sprite && slice) return true;
  debug(std::string(caller) + " null ptr");
  return false;
}

void ensure_loaded(SpriteSliceData* sprite, Slice* slice) {
  if (!sprite->loaded) LoadSpriteSliceImage(slice);
}

}  // namespace

// ---- Creation and access ------------------------------------------------------

Slice* NewSpriteSlice(Slice* parent, const SpriteSliceData& dat) {
  Slice* slice = NewSlice(parent);
  slice->SliceType = slSprite;
  auto* copy = new SpriteSliceData(dat);
  frame_reference(copy->img.sprite);
  palette16_reference(copy->img.pal);
  frame_reference(copy->source);
  copy->paletted = -1;
  copy->pal = -1;
  copy->trans = -1;
  copy->zoom = 1.0f;
  slice->SliceData = copy;
  slice->Draw = DrawSpriteSlice;
  slice->Dispose = DisposeSpriteSlice;
  slice->Clone = CloneSpriteSlice;
  slice->Save = SaveSpriteSlice;
  slice->Load = LoadSpriteSlice;
  return slice;
}

SpriteSliceData* GetSpriteSliceData(Slice* slice) {
  return sprite_data_for(slice, "GetSpriteSliceData");
}

SpriteSliceData* sprite_slice_data_of(Slice* slice) {
  if (!slice || slice->SliceType != slSprite) return nullptr;
  return static_cast<SpriteSliceData*>(slice->SliceData);
}

// ---- Setters -------------------------------------------------------------------

void ChangeSpriteSlice(Slice* slice, int32_t spritetype, int32_t record, int32_t pal,
                       int32_t frame, int32_t fliph, int32_t flipv, int32_t trans) {
  SpriteSliceData* dat = sprite_data_for(slice, "ChangeSpriteSlice");
  if (!dat) return;
  // A stale image no longer counts as loaded, so a frame given together
  // with a new type or record is checked against the new image, not the old.
  bool stale = false;
  auto mark_stale = [&] {
    stale = true;
    dat->loaded = 0;
  };
  if (spritetype != -2) {
    if (spritetype < 0 || spritetype > sprTypeLast) {
      debug_at_level(errShowBug, "CHANGESPRITESLICE: Invalid type " + std::to_string(spritetype));
      return;
    }
    dat->spritetype = spritetype;
    mark_stale();
    dat->paletted = paletted_flag(spritetype);
  }
  if (record >= 0) {
    dat->record = record;
    mark_stale();
  }
  if (pal >= -1) {
    if (dat->paletted) {
      dat->pal = pal;
      mark_stale();
    } else {
      report_error_popup("Attempt to set a palette (" + std::to_string(pal) +
                             ") on an unpaletted " + sprite_type_info(dat->spritetype).name +
                             " sprite slice",
                         errError);
    }
  }
  if (frame >= 0 && frame != dat->frame) {
    if (dat->loaded && !dat->scaled) {
      if (frame < frame_count(*dat)) dat->frame = frame;
    } else {
      // A scaled image shows one resized frame, so another frame is another
      // image.
      dat->frame = frame;
      if (dat->scaled) mark_stale();
    }
  }
  if (fliph != -2) dat->flipHoriz = as_flag(fliph != 0);
  if (flipv != -2) dat->flipVert = as_flag(flipv != 0);
  if (trans != -2) dat->trans = as_flag(trans != 0);
  if (stale) {
    release_image(*dat);
    spritesliceupdate(slice);
  }
}

void spritesliceupdate(Slice* slice) {
  SpriteSliceData* dat = sprite_slice_data_of(slice);
  if (!dat) {
    debug_at_level(errShowBug, "SPRITESLICEUPDATE: invalid ptr");
    return;
  }
  dat->paletted = paletted_flag(dat->spritetype);
  if (dat->spritetype == sprTypeFrame) {
    if (dat->assetfile) {
      // Copied first: setspritetoasset replaces the name it is given.
      const std::string name = *dat->assetfile;
      setspritetoasset(slice, name);
    } else {
      release_image(*dat);
      LoadSpriteSliceImage(slice);
    }
    // Neither a 32-bit image nor a resized one has 8-bit pixels to flip or
    // dissolve, and colour 0 means nothing there.
    if (dat->load_asset_as_32bit || dat->scaled) {
      dat->trans = 0;
      dat->dissolving = false;
      dat->flipHoriz = 0;
      dat->flipVert = 0;
    }
    return;
  }
  dat->record = clamp_record(dat->spritetype, dat->record);
  dat->loaded = 0;
  LoadSpriteSliceImage(slice);
}

void setspritetoasset(Slice* slice, const std::string& filename, bool warn_if_missing) {
  SpriteSliceData* dat = sprite_slice_data_of(slice);
  if (!dat) {
    debug_at_level(errShowBug, "SETSPRITETOASSET: null ptr");
    return;
  }
  unload_sprite_and_pal(dat->img);
  frame_unload(&dat->source);
  dat->loaded = 0;
  dat->spritetype = sprTypeFrame;
  dat->assetfile = filename;
  dat->record = 0;
  dat->frame = 0;
  dat->paletted = 0;
  dat->pal = -1;
  LoadSpriteSliceImage(slice, warn_if_missing);
}

void ScaleSpriteSlice(Slice* slice, XYPair size) {
  SpriteSliceData* dat = sprite_data_for(slice, "ScaleSpriteSlice");
  if (!dat) return;
  dat->scaled = -1;
  release_image(*dat);
  slice->Width = size.x;
  slice->Height = size.y;
  LoadSpriteSliceImage(slice);
}

void DissolveSpriteSlice(Slice* slice, int32_t d_type, int32_t d_time, int32_t start_tick,
                         bool backwards, bool automatic) {
  SpriteSliceData* dat = sprite_data_for(slice, "DissolveSpriteSlice");
  if (!dat) return;
  dat->d_type = std::clamp(d_type, 0, kLastDissolveKind);
  dat->dissolving = true;
  dat->d_time = d_time;
  dat->d_tick = static_cast<int32_t>(
      std::clamp<int64_t>(start_tick, -1, std::max<int64_t>(int64_t{d_time} + 1, 0)));
  dat->d_back = backwards;
  dat->d_auto = automatic;
}

void CancelSpriteSliceDissolve(Slice* slice) {
  SpriteSliceData* dat = sprite_data_for(slice, "CancelSpriteSliceDissolve");
  if (!dat) return;
  dat->dissolving = false;
  dat->d_auto = false;
}

int SpriteSliceIsDissolving(Slice* slice, bool only_automatic) {
  SpriteSliceData* dat = sprite_slice_data_of(slice);
  if (!dat || !dat->dissolving) return 0;
  if (only_automatic && !dat->d_auto) return 0;
  return -1;
}

// ---- Frame queries ------------------------------------------------------------

int sprite_slice_frameid(SpriteSliceData* sprite, Slice* slice) {
  if (!sprite_query_args(sprite, slice, "sprite_slice_frameid")) return -1;
  ensure_loaded(sprite, slice);
  if (sprite->frame < 0 || sprite->frame >= frame_count(*sprite)) return -1;
  return sprite->source[sprite->frame].frameid;
}

int sprite_slice_num_frames(SpriteSliceData* sprite, Slice* slice) {
  if (!sprite_query_args(sprite, slice, "sprite_slice_num_frames")) return 0;
  ensure_loaded(sprite, slice);
  return frame_count(*sprite);
}

int sprite_slice_frameid_index(SpriteSliceData* sprite, Slice* slice, int frameid, bool exact) {
  if (!sprite_query_args(sprite, slice, "sprite_slice_frameid_index")) return -1;
  ensure_loaded(sprite, slice);
  return frameid_to_frame_index(sprite->source, frameid, exact);
}

int sprite_slice_set_frameid(SpriteSliceData* sprite, Slice* slice, int frameid, bool exact) {
  const int index = sprite_slice_frameid_index(sprite, slice, frameid, exact);
  if (index >= 0) apply_frame_index(sprite, slice, index);
  return index;
}

void sprite_slice_set_frame(SpriteSliceData* sprite, Slice* slice, int index) {
  if (!sprite_query_args(sprite, slice, "sprite_slice_set_frame")) return;
  if (index < 0) return;
  apply_frame_index(sprite, slice, index);
}

int sprite_slice_frame_group(SpriteSliceData* sprite, Slice* slice, int group) {
  if (!sprite_query_args(sprite, slice, "sprite_slice_frame_group")) return 0;
  ensure_loaded(sprite, slice);
  if (group < 0) group = sprite->frame / 100;
  return num_frames_in_group(sprite->source, group);
}

// ---- Loading the image --------------------------------------------------------

void LoadSpriteSliceImage(Slice* slice, bool warn_if_missing) {
  SpriteSliceData* dat = sprite_slice_data_of(slice);
  if (!dat) {
    debug("LoadSpriteSliceImage null ptr");
    return;
  }
  if (dat->loaded && dat->img.sprite) {
    bool stale = dat->reload_count != source_reload_counter(dat->source);
    if (dat->scaled) {
      stale = stale || dat->img.sprite->w != slice->Width || dat->img.sprite->h != slice->Height;
    } else {
      take_image_size(slice, dat->img.sprite);
    }
    if (!stale) return;
  }

  if (dat->spritetype == sprTypeFrame) {
    LoadAssetSprite(slice, warn_if_missing);
  } else {
    load_sprite_and_pal(dat->img, dat->spritetype, dat->record, dat->pal);
  }
  dat->loaded = -1;

  if (!dat->img.sprite) {
    const bool no_usable_size = slice->Width < 1 || slice->Height < 1 || size_too_large(slice);
    dat->img.sprite = frame_new_placeholder(no_usable_size ? kPlaceholderSize : slice->Width,
                                            no_usable_size ? kPlaceholderSize : slice->Height);
    if (!dat->img.sprite) return;
  }

  Frame* old_source = dat->source;
  dat->source = frame_reference(dat->img.sprite);
  frame_unload(&old_source);
  dat->reload_count = source_reload_counter(dat->source);
  dat->frame = std::clamp(dat->frame, 0, frame_count(*dat) - 1);

  if (!dat->scaled) {
    // A fresh image gives its size even to a filling slice; the next layout
    // fills it again, and later loads leave the filled sides alone.
    slice->Width = dat->img.sprite->w;
    slice->Height = dat->img.sprite->h;
    return;
  }
  if (dat->img.sprite->w == slice->Width && dat->img.sprite->h == slice->Height) return;
  if (size_too_large(slice)) return;   // drawn unscaled, as a size it cannot take is
  Frame* resized = frame_scaled32(&dat->source[dat->frame], slice->Width, slice->Height,
                                  master_palette, dat->img.pal);
  // A size the image cannot take (nothing to scale to) keeps it unscaled.
  if (!resized) return;
  frame_unload(&dat->img.sprite);
  dat->img.sprite = resized;
  palette16_unload(&dat->img.pal);   // now drawn into the resized pixels
}

void LoadAssetSprite(Slice* slice, bool warn_if_missing) {
  SpriteSliceData* dat = sprite_slice_data_of(slice);
  if (!dat) {
    debug("LoadAssetSprite null ptr");
    return;
  }
  unload_sprite_and_pal(dat->img);
  if (!dat->assetfile) {
    dat->img.sprite = frame_reference(dat->source);
    return;
  }
  const std::string& name = *dat->assetfile;
  const std::string path = name.empty() ? std::string() : finddatafile(name, false);
  if (!path.empty()) dat->img.sprite = import_asset_image(path, dat->load_asset_as_32bit != 0);
  if (!dat->img.sprite && warn_if_missing && !name.empty()) {
    warn_and_wait("Data file " + std::string(path.empty() ? "missing" : "corrupt") + ":\n" +
                  name +
                  "\nThe QUENDARO apparently isn't installed properly. Try reinstalling, or "
                  "report this error.");
  }
}

// ---- Operations -------------------------------------------------------------------

void DisposeSpriteSlice(Slice* slice) {
  SpriteSliceData* dat = op_data(slice);
  if (!dat) return;
  unload_sprite_and_pal(dat->img);
  frame_unload(&dat->source);
  dat->assetfile.reset();
  dat->loaded = 0;
  delete dat;
  slice->SliceData = nullptr;
}

void CloneSpriteSlice(Slice* source, Slice* copy) {
  SpriteSliceData* from = op_data(source);
  SpriteSliceData* to = op_data(copy);
  if (!from || !to) {
    debug("CloneSpriteSlice null ptr");
    return;
  }
  release_image(*to);
  frame_unload(&to->source);
  to->spritetype = from->spritetype;
  to->assetfile = from->assetfile;
  to->load_asset_as_32bit = from->load_asset_as_32bit;
  to->record = from->record;
  to->frame = from->frame;
  to->paletted = from->paletted;
  to->pal = from->pal;
  to->trans = from->trans;
  to->flipHoriz = from->flipHoriz;
  to->flipVert = from->flipVert;
  to->scaled = from->scaled;
  to->dissolving = from->dissolving;
  to->d_back = from->d_back;
  to->d_auto = from->d_auto;
  to->d_time = from->d_time;
  to->d_tick = from->d_tick;
  to->d_type = from->d_type;
  to->drawopts = from->drawopts;
  // A sprite-set image is the cache's and loads again on the first draw; an
  // image of type -1 may exist nowhere else, so it is shared.
  if (from->spritetype == sprTypeFrame) {
    to->img.sprite = frame_reference(from->img.sprite);
    to->img.pal = palette16_reference(from->img.pal);
    to->source = frame_reference(from->source);
    to->loaded = from->loaded;
    to->reload_count = from->reload_count;
  }
}

void SaveSpriteSlice(Slice* slice, Reload::Node* node) {
  SpriteSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug_at_level(errShowBug, "SAVESPRITESLICE: null ptr");
    return;
  }
  SaveProp(node, "sprtype", dat->spritetype);
  if (dat->spritetype == sprTypeFrame) {
    if (!dat->assetfile) {
      debug_at_level(errShowBug, "SAVESPRITESLICE: tried to save Frame sprite");
      return;
    }
    SavePropStr(node, "asset", *dat->assetfile);
    if (dat->load_asset_as_32bit) SavePropBool(node, "32bit_asset", true);
  } else {
    SaveProp(node, "rec", dat->record);
    if (dat->paletted) SaveProp(node, "pal", dat->pal);
    const int frameid = sprite_slice_frameid(dat, slice);
    if (frameid != 0) SaveProp(node, "frameid", frameid);
    if (dat->frame != 0) SaveProp(node, "frame", dat->frame);
  }
  if (dat->flipHoriz) SavePropBool(node, "fliph", true);
  if (dat->flipVert) SavePropBool(node, "flipv", true);
  if (dat->scaled) SavePropBool(node, "scaled", true);
  SavePropBool(node, "trans", dat->trans != 0);
  if (dat->dissolving) SavePropBool(node, "dissolving", true);
  if (dat->d_back) SavePropBool(node, "d_back", true);
  if (dat->d_auto) SavePropBool(node, "d_auto", true);
  if (dat->d_type != 0) SaveProp(node, "d_type", dat->d_type);
  if (dat->d_time != 0) SaveProp(node, "d_time", dat->d_time);
  if (dat->d_tick != 0) SaveProp(node, "d_tick", dat->d_tick);
  if (dat->drawopts.with_blending) SavePropBool(node, "blend", true);
  if (dat->drawopts.blend_mode != 0) SaveProp(node, "blend_mode", dat->drawopts.blend_mode);
  if (dat->drawopts.opacity < 1.0f) SavePropFloat(node, "opacity", dat->drawopts.opacity);
}

void LoadSpriteSlice(Slice* slice, Reload::Node* node) {
  SpriteSliceData* dat = op_data(slice);
  if (!dat || !node) {
    debug("LoadSpriteSlice null ptr");
    return;
  }
  // The settings are replaced, so whatever image was held no longer fits.
  unload_sprite_and_pal(dat->img);
  frame_unload(&dat->source);
  dat->loaded = 0;

  int64_t type = LoadProp(node, "sprtype", 0);
  if (type < sprTypeFrame || type > sprTypeEnemy) {
    report_error_popup("LoadSpriteSlice: Unknown type " + std::to_string(type), errShowError);
    type = sprTypeFrame;
  }
  dat->spritetype = static_cast<int32_t>(type);
  if (dat->spritetype >= 0) {
    const int64_t record = LoadProp(node, "rec", 0);
    const SpriteTypeInfo& info = sprite_type_info(dat->spritetype);
    if (record < 0 || record > sprite_type_max_record(info)) {
      report_error_popup("LoadSpriteSlice: Invalid " + std::string(info.name) + " spriteset " +
                             std::to_string(record),
                         errShowError);
      dat->record = 0;
    } else {
      dat->record = static_cast<int32_t>(record);
    }
    dat->paletted = paletted_flag(dat->spritetype);
  }

  dat->pal = static_cast<int32_t>(LoadProp(node, "pal", -1));
  dat->flipHoriz = as_flag(LoadPropBool(node, "fliph"));
  dat->flipVert = as_flag(LoadPropBool(node, "flipv"));
  dat->trans = as_flag(LoadPropBool(node, "trans", true));
  dat->scaled = as_flag(LoadPropBool(node, "scaled"));
  dat->dissolving = LoadPropBool(node, "dissolving");
  dat->d_back = LoadPropBool(node, "d_back");
  dat->d_auto = LoadPropBool(node, "d_auto");
  dat->d_type = static_cast<int32_t>(std::clamp<int64_t>(LoadProp(node, "d_type"), 0, kLastDissolveKind));
  dat->d_time = static_cast<int32_t>(std::clamp<int64_t>(LoadProp(node, "d_time"), -1, INT32_MAX - 1));
  dat->d_tick = static_cast<int32_t>(
      std::clamp<int64_t>(LoadProp(node, "d_tick"), -1, std::max(dat->d_time + 1, 0)));
  dat->drawopts.with_blending = LoadPropBool(node, "blend") ? 1 : 0;
  dat->drawopts.blend_mode = static_cast<int32_t>(std::clamp<int64_t>(LoadProp(node, "blend_mode"), 0, 2));
  dat->drawopts.opacity =
      static_cast<float>(std::clamp(LoadPropFloat(node, "opacity", 1.0), 0.0, 1.0));

  if (dat->spritetype == sprTypeFrame) {
    // An asset always shows its frame 0 (setspritetoasset), so no frame
    // is read for it.
    dat->load_asset_as_32bit = as_flag(LoadPropBool(node, "32bit_asset"));
    setspritetoasset(slice, LoadPropStr(node, "asset"), true);
    return;
  }
  int64_t index = 0;
  if (Reload::Node* id = Reload::GetChildByName(node, "frameid")) {
    ensure_loaded(dat, slice);
    index = frameid_to_frame_index(dat->source, static_cast<int32_t>(Reload::GetInteger(id)), false);
  } else {
    index = LoadProp(node, "frame", 0);
  }
  if (index >= 0) apply_frame_index(dat, slice, static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX)));
  ensure_loaded(dat, slice);
}
