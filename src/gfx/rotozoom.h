// Rotating and zooming Surfaces: the inverse-mapped transform behind sprite
// transforms and the zooming dissolves. Every result is a new Surface with
// the source's format; pixels that no source pixel maps to stay zero
// (index 0, or a fully transparent 32-bit colour). The source is never
// changed. frame_rotozoom (gfx/frame.h) is the Frame-level entry.
#pragma once
#include <cstdint>

#include "core/needs_gfx.h"

// Zoom factors closer to zero than this are raised to it, so that a result
// never collapses below one pixel or divides by zero.
constexpr double ROTOZOOM_MIN_ZOOM = 0.001;
// Angles (in degrees) at most this far from 0 are no rotation at all.
constexpr double ROTOZOOM_MIN_ANGLE = 0.001;

// src rotated counter-clockwise by angle degrees about its centre and scaled
// by zoomx, zoomy (negative factors mirror in that direction). smooth 1
// interpolates bilinearly, for 32-bit sources only; 8-bit sources always
// take the nearest source pixel (and carry their mask along when they have
// one). Usage 2; null when src is null or the Surface cannot be made.
Surface* surface_rotozoom(Surface* src, double angle, double zoomx, double zoomy, int smooth);

// The size surface_rotozoom gives a w x h source: without rotation the
// rounded zoomed size (at least 1 x 1), else the even-sided bounding box of
// the rotated, zoomed rectangle.
void rotozoom_surface_size(int32_t w, int32_t h, double angle, double zoomx, double zoomy,
                           int32_t& dstw, int32_t& dsth);

// |zoom| raised to at least ROTOZOOM_MIN_ZOOM.
double rotozoom_clamp_zoom(double zoom);

// src turned clockwise by a number of quarter turns (any integer; taken
// modulo 4): a new Surface of the same format, usage 2, with the mask of an
// 8-bit source turned alike. Null for a null source (reported) or when the
// Surface cannot be made.
Surface* rotateSurface90Degrees(Surface* src, int num_clockwise_turns);
