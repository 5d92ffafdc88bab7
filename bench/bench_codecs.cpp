// The image codecs beside the ecosystem's own programs, each as a ratio from
// one run (the outside program is timed in the same process run, including
// its start, as a user would run it):
//   JpegDecode1080p/444 and /420: our decoder on a 1920 x 1080 baseline file
//     (ours without chroma subsampling, cjpeg's with 4:2:0) vs djpeg of the
//     same file; speed_vs_djpeg = djpeg time / our time (goal >= 0.5).
//   GifRecord60Frames: 60 frames of 320 x 200 through the GIF writer as the
//     screen recorder uses it vs gifsicle -O2 joining the same frames;
//     speed_vs_gifsicle (goal >= 1) and size_vs_gifsicle = our bytes /
//     gifsicle's (goal <= 1.1).
//   PngExport320x200: an 8-bit page as PNG vs ImageMagick's convert of the
//     same page; speed_vs_convert (goal > 1).
//   JpegTruncatedClaims/8192 and /128: the 731 bytes of a 17 x 9 file under a
//     frame that claims a larger size; it must fail in well under 50 ms.
// A missing program leaves its ratio out (the counter reads 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/bmp.h"
#include "gfx/colortree.h"
#include "gfx/frame.h"
#include "gfx/frame_files.h"
#include "gfx/gif_writer.h"
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_encoder.h"
#include "gfx/png.h"
#include "gfx/surface.h"
#include "fixtures/image_files.h"

namespace fs = std::filesystem;

namespace {

bool have_program(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

fs::path bench_dir() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "qnd_bench_codecs";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// Seconds per run of a shell command, best of n.
double time_command(const std::string& cmd, int n) {
  double best = 1e9;
  for (int i = 0; i < n; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) return 0;
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// A photograph-like picture: shading, texture and noise.
std::vector<uint8_t> photo_rgb(int w, int h) {
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int n = int(seed >> 29) - 4;
      const double s = std::sin(x * 0.013 + std::sin(y * 0.007) * 3) * 50;
      const double c = std::cos(y * 0.011 - x * 0.003) * 40;
      const double v[3] = {110 + s + c + n, 120 + s * 0.7 - c + n, 140 - s + c * 0.5 + n};
      for (int k = 0; k < 3; ++k)
        rgb[(size_t(y) * w + x) * 3 + k] = uint8_t(std::lround(std::clamp(v[k], 0.0, 255.0)));
    }
  return rgb;
}

// The test file: range(0) 444 is our encoder's (no chroma subsampling),
// 420 cjpeg's default (chroma halved both ways, as most photographs are).
void JpegDecode1080p(benchmark::State& state) {
  const int w = 1920, h = 1080;
  const bool subsampled = state.range(0) == 420;
  const fs::path jpg = bench_dir() / (subsampled ? "photo1080_420.jpg" : "photo1080_444.jpg");
  const std::vector<uint8_t> rgb = photo_rgb(w, h);
  if (subsampled) {
    const fs::path ppm = bench_dir() / "photo1080.ppm";
    std::FILE* f = std::fopen(ppm.string().c_str(), "wb");
    if (!f) {
      state.SkipWithError("cannot write the picture");
      return;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    if (!have_program("cjpeg") ||
        std::system(("cjpeg -quality 90 -sample 2x2 -outfile " + q(jpg) + " " + q(ppm)).c_str()) != 0) {
      state.SkipWithError("cjpeg is not installed");
      return;
    }
  } else if (!jpeg_write_file(jpg.string(), rgb.data(), w, h, 3, 90)) {
    state.SkipWithError("cannot write the test file");
    return;
  }
  auto decode = [&] {
    JpegDecoder* ctx = ujNew();
    ujDecodeFile(ctx, jpg.string());
    benchmark::DoNotOptimize(ujGetImage(ctx, nullptr));
    ujRelease(ctx);
  };
  for (auto _ : state) decode();
  // Our time per decode, taken the same way as djpeg's: best of a few.
  double ours = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    decode();
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["ours_ms"] = ours * 1000;
  if (have_program("djpeg")) {
    const double theirs = time_command("djpeg -outfile /dev/null " + q(jpg), 5);
    state.counters["djpeg_ms"] = theirs * 1000;
    state.counters["speed_vs_djpeg"] = theirs > 0 ? theirs / ours : 0;
  }
}
BENCHMARK(JpegDecode1080p)->Arg(444)->Arg(420)->Unit(benchmark::kMillisecond);

// A file whose frame claims far more than its data codes: the work must follow
// the bytes there are, not the size the header names.
static void JpegTruncatedClaims(benchmark::State& state) {
  const int side = static_cast<int>(state.range(0));
  const std::string file = fixtures::jpeg_claiming_size(side, side);
  for (auto _ : state) {
    JpegDecoder* ctx = ujNew();
    ujDecodeBuffer(ctx, reinterpret_cast<const uint8_t*>(file.data()), file.size());
    benchmark::DoNotOptimize(ujHasImage(ctx));
    ujRelease(ctx);
  }
  state.counters["bytes"] = static_cast<double>(file.size());
}
BENCHMARK(JpegTruncatedClaims)->Arg(8192)->Arg(128)->Unit(benchmark::kMillisecond);

// 60 pages of 320 x 200: a scrolling landscape with a figure walking over it.
std::vector<std::vector<uint8_t>> recording_pages() {
  std::vector<std::vector<uint8_t>> pages(60, std::vector<uint8_t>(320 * 200));
  for (int f = 0; f < 60; ++f)
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        uint8_t v = uint8_t(16 + ((x + f * 2) / 8 + y / 8) % 64 + (y > 140 ? 100 : 0));
        if (x >= 40 + f * 3 && x < 56 + f * 3 && y >= 100 && y < 132) v = uint8_t(200 + (y & 7));
        pages[size_t(f)][size_t(y) * 320 + x] = v;
      }
  return pages;
}

GifPalette recording_palette(RGBcolor* pal) {
  GifPalette g;
  g.bit_depth = 8;
  for (int i = 0; i < 256; ++i) {
    pal[i] = RGBcolor{uint8_t(i), uint8_t((i * 5) & 255), uint8_t(255 - i), 255};
    g.colors[i] = pal[i];
  }
  return g;
}

// The recorder's way: one global table, deltas, 3 hundredths a frame.
bool record_pages(const std::vector<std::vector<uint8_t>>& pages, const GifPalette& global,
                  const fs::path& out) {
  GifWriter w;
  if (!GifBegin(w, std::fopen(out.string().c_str(), "wb"), 320, 200, true, false, &global))
    return false;
  for (const auto& p : pages) GifWriteFrame8(w, p.data(), 320, 200, 3, &global);
  return GifEnd(w);
}

void GifRecord60Frames(benchmark::State& state) {
  const auto pages = recording_pages();
  RGBcolor pal[256];
  const GifPalette global = recording_palette(pal);
  const fs::path ours_file = bench_dir() / "ours.gif";
  for (auto _ : state) benchmark::DoNotOptimize(record_pages(pages, global, ours_file));
  double ours = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    record_pages(pages, global, ours_file);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["ours_ms"] = ours * 1000;
  state.counters["ours_bytes"] = double(fs::file_size(ours_file));
  if (!have_program("gifsicle")) return;
  // The same frames as single GIFs for gifsicle to join.
  std::string frames;
  for (size_t f = 0; f < pages.size(); ++f) {
    Frame* fr = frame_new(320, 200);
    std::copy(pages[f].begin(), pages[f].end(), fr->image);
    const fs::path file = bench_dir() / ("f" + std::to_string(f) + ".gif");
    frame_export_gif(fr, file.string(), pal, nullptr, false);
    frame_unload(&fr);
    frames += " " + q(file);
  }
  const fs::path theirs_file = bench_dir() / "gifsicle.gif";
  const double theirs =
      time_command("gifsicle -O2 --loopcount=forever -d 3" + frames + " -o " + q(theirs_file), 3);
  state.counters["gifsicle_ms"] = theirs * 1000;
  state.counters["speed_vs_gifsicle"] = theirs > 0 ? theirs / ours : 0;
  state.counters["size_vs_gifsicle"] =
      double(fs::file_size(ours_file)) / double(fs::file_size(theirs_file));
}
BENCHMARK(GifRecord60Frames)->Unit(benchmark::kMillisecond);

void PngExport320x200(benchmark::State& state) {
  const auto pages = recording_pages();
  RGBcolor pal[256];
  recording_palette(pal);
  Frame* page = frame_new(320, 200);
  std::copy(pages[0].begin(), pages[0].end(), page->image);
  const fs::path ours_file = bench_dir() / "ours.png";
  for (auto _ : state) benchmark::DoNotOptimize(frame_export_png(page, ours_file.string(), pal));
  double ours = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    frame_export_png(page, ours_file.string(), pal);
    ours = std::min(ours, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.counters["ours_ms"] = ours * 1000;
  const fs::path bmp = bench_dir() / "page.bmp";
  frame_export_bmp8(bmp.string(), page, pal);
  frame_unload(&page);
  if (!have_program("convert")) return;
  const double theirs =
      time_command("convert " + q(bmp) + " " + q(bench_dir() / "im.png") + " 2>/dev/null", 5);
  state.counters["convert_ms"] = theirs * 1000;
  state.counters["speed_vs_convert"] = theirs > 0 ? theirs / ours : 0;
}
BENCHMARK(PngExport320x200)->Unit(benchmark::kMillisecond);

}  // namespace
