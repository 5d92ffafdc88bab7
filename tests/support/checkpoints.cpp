#include "support/checkpoints.h"

#include <algorithm>
#include <filesystem>

#include "gfx/frame_files.h"
#include "gfx/frame.h"

namespace fs = std::filesystem;

Picture load_bmp(const std::string& path) {
  Picture p;
  Frame* f = frame_import_bmp_raw(path);
  if (!f) return p;
  p.w = f->w;
  p.h = f->h;
  for (int y = 0; y < f->h; ++y)
    for (int x = 0; x < f->w; ++x) p.px.push_back(f->image[size_t(y) * size_t(f->pitch) + size_t(x)]);
  frame_unload(&f);
  return p;
}

std::vector<std::string> checkpoints(const fixtures::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind("checkpoint", 0) == 0) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}
