// Reading tile-map files: one layer, all layers, or only the header.
//
// The files come from games and from the temporary folder, so nothing in
// them is trusted: sizes are clamped (or refused) before anything is
// allocated, the layer count never exceeds what the file holds (or 16), and
// a file shorter than it claims reads as zeros where its bytes run out.
#include "gamedata/maps/tilemap.h"

#include <algorithm>

#include "core/debuglog.h"
#include "core/errors.h"
#include "core/xypair.h"
#include "storage/filelayer.h"

namespace {

constexpr int64_t kWidthPos = 8;   // 1-based positions of the two words
constexpr int64_t kHeightPos = 10;

// The signed 16-bit word at 1-based pos; 0 when the file does not hold it.
int32_t read_word(int fnum, int64_t pos) {
  uint8_t b[2] = {0, 0};
  if (file_read(fnum, pos, b, 2) != 2) return 0;
  return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

int32_t clamp_width(int32_t w) { return std::clamp(w, kTilemapMinWidth, kTilemapMaxSize); }
int32_t clamp_height(int32_t h) { return std::clamp(h, kTilemapMinHeight, kTilemapMaxSize); }

// A zeroed buffer of wide * high bytes filled from the file at 1-based pos
// as far as the file goes.
std::vector<uint8_t> read_layer(int fnum, int64_t pos, int32_t wide, int32_t high) {
  std::vector<uint8_t> data(static_cast<size_t>(wide) * static_cast<size_t>(high), 0);
  if (fnum) file_read(fnum, pos, data.data(), static_cast<int64_t>(data.size()));
  return data;
}

// An open for reading: the file number, 0 when it cannot be opened.
int open_for_reading(const std::string& filename) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != FILE_OK) return 0;
  return fnum;
}

bool report_bad(TilemapInfo& info, const std::string& filename, const std::string& message) {
  info.err = message;
  debugline(filename + ": " + message);
  return false;
}

// A layer larger than this is filled with zeros only where the file holds
// its bytes: the repair path may pad a short file, but a header of a few
// bytes must not make it allocate a gigabyte. Far above any map a game
// ships whose file is merely cut short (the largest in-range width or
// height of a smallest map stays below it).
constexpr int64_t kPaddedLayerLimit = int64_t{1} << 20;

// What GetTilemapInfo says of a header and length; "" when they are good.
std::string header_problem(int32_t wide, int32_t high, int64_t length) {
  const std::string size_text = xypair_size_str(XYPair{wide, high});
  if (wide < kTilemapMinWidth || wide > kTilemapMaxSize || high < kTilemapMinHeight ||
      high > kTilemapMaxSize)
    return "Bad map size " + size_text;
  const int64_t layers = (length - kTilemapHeaderBytes) / (int64_t{wide} * high);
  if (layers <= 0)
    return "Bad file length or map size; " + size_text + ", " + std::to_string(length) + " bytes";
  if (layers > kTilemapMaxLayers) return "Too many layers: " + std::to_string(layers);
  return "";
}

// The header against the file's length, checked before anything is
// allocated: false, with GetTilemapInfo's message in the debug log, when the
// file cannot hold even one layer of the (clamped) size and padding it would
// exceed the limit above.
bool layer_fits_file(const std::string& filename, int64_t length, int32_t w, int32_t h,
                     int64_t layer_bytes) {
  if (layer_bytes <= kPaddedLayerLimit || length - kTilemapHeaderBytes >= layer_bytes) return true;
  TilemapInfo info;
  std::string message = header_problem(w, h, length);
  if (message.empty()) message = header_problem(clamp_width(w), clamp_height(h), length);
  report_bad(info, filename, message);
  return false;
}

// What a refused header reads as: one empty layer of the smallest size.
void empty_smallest_layer(TileMap& layer) {
  layer.wide = kTilemapMinWidth;
  layer.high = kTilemapMinHeight;
  layer.layernum = 0;
  layer.data.assign(static_cast<size_t>(kTilemapMinWidth * kTilemapMinHeight), 0);
}

}  // namespace

void LoadTilemap(TileMap& tilemap, const std::string& filename) {
  tilemap.data.clear();
  tilemap.data.shrink_to_fit();
  const int fnum = open_for_reading(filename);
  // An unopened file reads as words of 0, which clamp to the smallest map.
  const int32_t w = fnum ? read_word(fnum, kWidthPos) : 0;
  const int32_t h = fnum ? read_word(fnum, kHeightPos) : 0;
  tilemap.wide = clamp_width(w);
  tilemap.high = clamp_height(h);
  tilemap.layernum = 0;
  if (fnum && !layer_fits_file(filename, file_length(fnum), w, h,
                               int64_t{tilemap.wide} * tilemap.high)) {
    file_close(fnum);
    empty_smallest_layer(tilemap);
    return;
  }
  tilemap.data = read_layer(fnum, kTilemapHeaderBytes + 1, tilemap.wide, tilemap.high);
  if (fnum) file_close(fnum);
}

bool LoadTilemaps(std::vector<TileMap>& layers, const std::string& filename, bool strict) {
  for (TileMap& layer : layers) {
    layer.data.clear();
    layer.data.shrink_to_fit();
  }
  const int fnum = open_for_reading(filename);
  if (!fnum) {
    if (!strict) showerror_at("Couldn't open tilemaps file " + filename, false, false);
    return false;
  }
  const int32_t w = read_word(fnum, kWidthPos);
  const int32_t h = read_word(fnum, kHeightPos);
  const int32_t wc = clamp_width(w);
  const int32_t hc = clamp_height(h);
  const int64_t length = file_length(fnum);
  const int64_t layer_bytes = int64_t{wc} * hc;

  if (strict && (w != wc || h != hc)) {
    file_close(fnum);
    return false;
  }
  // (The strict path refuses such a file below, before allocating.)
  if (!strict && !layer_fits_file(filename, length, w, h, layer_bytes)) {
    file_close(fnum);
    layers.resize(1);
    empty_smallest_layer(layers[0]);
    return true;
  }
  // Floor division: a file shorter than the header gives a count below 1.
  const int64_t body = length - kTilemapHeaderBytes;
  int64_t n = body >= 0 ? body / layer_bytes : -1;
  const bool exact = n >= 1 && n <= kTilemapMaxLayers && n * layer_bytes == body;
  if (!exact) {
    if (strict) {
      file_close(fnum);
      return false;
    }
    n = std::clamp<int64_t>(n, 1, kTilemapMaxLayers);
  }

  layers.resize(static_cast<size_t>(n));
  int64_t pos = kTilemapHeaderBytes + 1;
  for (int32_t i = 0; i < n; ++i) {
    TileMap& layer = layers[i];
    layer.wide = wc;
    layer.high = hc;
    layer.layernum = i;
    layer.data = read_layer(fnum, pos, wc, hc);
    pos += layer_bytes;
  }
  file_close(fnum);
  return true;
}

bool GetTilemapInfo(const std::string& filename, TilemapInfo& info) {
  info = TilemapInfo{};
  const int fnum = open_for_reading(filename);
  if (!fnum) return report_bad(info, filename, "Couldn't open file");
  info.wide = read_word(fnum, kWidthPos);
  info.high = read_word(fnum, kHeightPos);
  const int64_t length = file_length(fnum);
  file_close(fnum);

  const bool sized = info.wide >= kTilemapMinWidth && info.wide <= kTilemapMaxSize &&
                     info.high >= kTilemapMinHeight && info.high <= kTilemapMaxSize;
  if (sized) {
    const int64_t layers = (length - kTilemapHeaderBytes) / (int64_t{info.wide} * info.high);
    // Only a count that fits is stored; the message gives the real one.
    info.layers = static_cast<int32_t>(std::clamp<int64_t>(layers, 0, INT32_MAX));
  }
  const std::string problem = header_problem(info.wide, info.high, length);
  if (!problem.empty()) return report_bad(info, filename, problem);
  return true;
}
