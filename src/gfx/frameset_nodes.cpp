// Frame arrays as "frameset" nodes of sprite-set documents, one "frame"
// child per Frame with its id and its pixels as one byte string.
//
// Every size, count and id comes from a game's file: all are checked before
// anything is allocated, and a frame that cannot be read stays blank (zero
// pixels, or a zero-filled 32-bit Surface) so that it can still be drawn.
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/needs_backends.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/rgfx.h"
#include "gfx/surface.h"

using namespace Reload;

namespace {

// A frameset may not hold more pixels than this (all frames together):
// 64 Mi pixels is far beyond any real sprite, yet bounds what a corrupt
// "w", "h" and frame count can make us allocate.
constexpr int64_t max_frameset_pixels = int64_t{64} * 1024 * 1024;

std::string bad_image_text(int64_t length, int32_t w, int32_t h, int32_t bits) {
  return "frame_from_node: Couldn't load image; data missing or bad length (" +
         std::to_string(length) + " for " + std::to_string(w) + "," + std::to_string(h) +
         ", bitdepth=" + std::to_string(bits) + ")";
}

// Gives every 32-bit frame that got no image a blank Surface; false when
// one cannot be made.
bool blank_missing_surfaces(Frame* frames) {
  for (int32_t i = 0; i < frames->arraylen; ++i) {
    Frame& f = frames[i];
    if (f.surf) continue;
    if (gfx_surfaceCreate(f.w, f.h, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &f.surf) != 0 ||
        !f.surf) {
      f.surf = nullptr;
      return false;
    }
    f.pitch = f.surf->pitch;
  }
  return true;
}

}  // namespace

void read_frame_node(Frame* frame, Node* node, int32_t bits, int32_t& prev_id) {
  if (!frame || !node) return;
  const int64_t id = GetChildInteger(node, "id", frame->frameid);
  if (id <= prev_id || id > std::numeric_limits<int32_t>::max()) {
    debug_at_level(errShowError, "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: " +
                                     std::to_string(id) + " follows " + std::to_string(prev_id));
    if (id >= std::numeric_limits<int32_t>::min() && id <= std::numeric_limits<int32_t>::max())
      frame->frameid = static_cast<int32_t>(id);
    return;
  }
  frame->frameid = static_cast<int32_t>(id);
  prev_id = frame->frameid;

  Node* image = GetChildByName(node, "image");
  const char* data = GetZString(image);
  const int64_t length = data ? GetZStringSize(image) : 0;
  const int64_t expected = int64_t{frame->w} * frame->h * bits / 8;
  if (!data || length != expected) {
    debug_at_level(errShowError, bad_image_text(length, frame->w, frame->h, bits));
    return;
  }
  if (bits == 8) {
    if (!frame->image) return;
    for (int32_t y = 0; y < frame->h; ++y)
      std::memcpy(frame->image + static_cast<size_t>(y) * frame->pitch,
                  data + static_cast<size_t>(y) * frame->w, frame->w);
  } else if (bits == 32) {
    Surface* surf = nullptr;
    if (gfx_surfaceCreate(frame->w, frame->h, SURFACE_32BIT, SURFACE_USAGE_GRAPHICS, &surf) != 0 ||
        !surf)
      return;
    const size_t row_bytes = static_cast<size_t>(frame->w) * 4;
    for (int32_t y = 0; y < frame->h; ++y)
      std::memcpy(surf->pixels32() + static_cast<size_t>(y) * surf->pitch,
                  data + static_cast<size_t>(y) * row_bytes, row_bytes);
    if (frame->surf) gfx_surfaceDestroy(&frame->surf);
    frame->surf = surf;   // the creation's reference passes to the Frame
    frame->w = surf->width;
    frame->h = surf->height;
    frame->pitch = surf->pitch;
  }
}

void frame_to_node(Frame* frame, Node* frameset, int32_t bits) {
  if (!frame || !frameset) return;
  Node* node = appendchildnode(frameset, "frame");
  appendchildnode(node, "id", frame->frameid);
  const size_t bpp = static_cast<size_t>(bits) / 8;
  const size_t row_bytes = bpp * static_cast<size_t>(frame->w);
  std::string bytes(row_bytes * static_cast<size_t>(frame->h), '\0');

  const Surface* surf = frame->surf;
  const int32_t want_format = bits == 32 ? SURFACE_32BIT : SURFACE_8BIT;
  if (surf ? surf->format == want_format && surf->pixels : frame->image && bits == 8) {
    const uint8_t* src = surf ? static_cast<const uint8_t*>(surf->pixels) : frame->image;
    const size_t stride = surf ? static_cast<size_t>(surf->pitch) * bpp : frame->pitch;
    for (int32_t y = 0; y < frame->h; ++y)
      std::memcpy(bytes.data() + y * row_bytes, src + y * stride, row_bytes);
  } else {
    // Mixed depths in one array (or a Frame without pixels) cannot be read
    // at the frameset's depth; the frame is written blank instead.
    debug("frame_to_node: frame " + std::to_string(frame->frameid) +
          " does not have the frameset's bit depth " + std::to_string(bits) + "; written blank");
  }
  appendchildnode(node, "image", std::string_view(bytes));
}

Frame* frameset_from_node(Node* node) {
  const int64_t format = GetChildInteger(node, "format", 0);
  const int64_t bits = GetChildInteger(node, "bits", 8);
  const int64_t w = GetChildInteger(node, "w", 0);
  const int64_t h = GetChildInteger(node, "h", 0);
  const int64_t count = CountChildrenNamed(node, "frame");

  if (count == 0 && format == 0) {
    debug_at_level(errShowError, "FRAMESET_FROM_NODE: no frames!");
    return nullptr;
  }
  if (format != 0) {
    debug_at_level(errShowError, "FRAMESET_FROM_NODE: unsupported data format " +
                                     std::to_string(format));
    return nullptr;
  }
  if (w <= 0 || w > RGFX_MAX_FRAME_SIDE || h < 1 || h > RGFX_MAX_FRAME_SIDE) {
    debug_at_level(errShowError, "FRAMESET_FROM_NODE: bad size " + std::to_string(w) + "," +
                                     std::to_string(h));
    return nullptr;
  }
  if (bits != 8 && bits != 32) {
    debug_at_level(errShowError,
                   "frameset_from_node: Unsupported graphics bitdepth " + std::to_string(bits));
    return nullptr;
  }
  if (count > RGFX_MAX_FRAMES || w * h * count > max_frameset_pixels) {
    debug_at_level(errShowError, "FRAMESET_FROM_NODE: too many frames " + std::to_string(count) +
                                     " of " + std::to_string(w) + "," + std::to_string(h));
    return nullptr;
  }

  // Cleared, so that a frame whose image cannot be read is blank rather
  // than whatever the allocator left.
  Frame* frames = frame_new(static_cast<int32_t>(w), static_cast<int32_t>(h),
                            static_cast<int32_t>(count), true, false, false, bits == 32);
  if (!frames) return nullptr;
  int32_t prev_id = -1;
  int32_t i = 0;
  for (Node* ch = FirstChild(node, "frame"); ch && i < count; ch = NextSibling(ch, "frame"), ++i)
    read_frame_node(&frames[i], ch, static_cast<int32_t>(bits), prev_id);
  if (bits == 32 && !blank_missing_surfaces(frames)) {
    frame_freemem(frames);
    return nullptr;
  }
  return frames;
}

Node* frameset_to_node(Frame* frames, Node* parent) {
  if (!frames) return nullptr;
  if (frames->flags & FRAME_ARRAYELEM) {
    debug_at_level(errShowBug, "frameset_to_node: not first Frame in array");
    return nullptr;
  }
  const int32_t bits = frames->surf && frames->surf->format == SURFACE_32BIT ? 32 : 8;
  Node* node = appendchildnode(parent, "frameset");
  appendchildnode(node, "w", frames->w);
  appendchildnode(node, "h", frames->h);
  appendchildnode(node, "format", 0);
  appendchildnode(node, "bits", bits);
  if (frames->mask) debug("WARNING: frameset_to_node can't save masks");
  for (int32_t i = 0; i < frames->arraylen; ++i) frame_to_node(&frames[i], node, bits);
  return node;
}
