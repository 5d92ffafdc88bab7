// What the file browser shows or plays of the entry under its cursor: an
// image beside the list, a song, a sound effect.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/xypair.h"

struct BrowserState;
struct Frame;

struct FilePreviewer {
  virtual ~FilePreviewer() = default;
  virtual void preview(const std::string& path, BrowserState& state) = 0;
  virtual void unload() {}
  virtual void draw(int page) { (void)page; }
  virtual void on_resize(BrowserState& state) { (void)state; }
};

struct ImagePreviewer : FilePreviewer {
  Frame* frame = nullptr;
  bool convert_8bit = false;
  std::string scale_text;
  ~ImagePreviewer() override { unload(); }
  void preview(const std::string& path, BrowserState& state) override;
  void unload() override;
  void draw(int page) override;
  void on_resize(BrowserState& state) override;
  void toggle_8bit();
};

struct MusicPreviewer : FilePreviewer {
  ~MusicPreviewer() override { unload(); }
  void preview(const std::string& path, BrowserState& state) override;
  void unload() override;
};

struct SfxPreviewer : FilePreviewer {
  int32_t slot = -1;
  ~SfxPreviewer() override { unload(); }
  void preview(const std::string& path, BrowserState& state) override;
  void unload() override;
};

// The previewer of a browse mode, null for modes without one.
std::unique_ptr<FilePreviewer> make_file_previewer(int mode);
// The scale an image of size is shown at in area: at most 1.
double image_preview_scale(XYPair size, XYPair area);
