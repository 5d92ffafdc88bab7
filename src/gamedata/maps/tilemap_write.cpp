// Writing tile-map files (map-state files and rewritten lumps).
//
// The file is emptied first: a map whose layers were removed since the file
// was last written must not keep the old layers behind the new ones, where
// the readers would count them as layers of the map.
#include <algorithm>

#include "gamedata/maps/tilemap.h"
#include "storage/filelayer.h"
#include "storage/records.h"

namespace {

// wide * high bytes of the layer's data, wide and high being the size the
// file states; a buffer that is missing or short is written as zeros where
// it ends, so that the length always agrees with the header.
void write_layer_bytes(int fnum, const std::vector<uint8_t>& data, int32_t wide, int32_t high) {
  const size_t want =
      static_cast<size_t>(std::max(wide, 0)) * static_cast<size_t>(std::max(high, 0));
  const size_t have = std::min(want, data.size());
  if (have) file_write(fnum, 0, data.data(), static_cast<int64_t>(have));
  if (want > have) {
    const std::vector<uint8_t> zeros(want - have, 0);
    file_write(fnum, 0, zeros.data(), static_cast<int64_t>(zeros.size()));
  }
}

int open_for_writing(const std::string& filename) {
  int fnum = 0;
  if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != FILE_OK) return 0;
  return fnum;
}

void write_size(int fnum, const TileMap& layer) {
  write_int16_at(fnum, 8, layer.wide);
  write_int16_at(fnum, 10, layer.high);
  file_seek(fnum, kTilemapHeaderBytes + 1);
}

}  // namespace

void SaveTilemap(const TileMap& tilemap, const std::string& filename) {
  const int fnum = open_for_writing(filename);
  if (!fnum) return;
  write_size(fnum, tilemap);
  write_layer_bytes(fnum, tilemap.data, tilemap.wide, tilemap.high);
  file_close(fnum);
}

void SaveTilemaps(const std::vector<TileMap>& layers, const std::string& filename) {
  if (layers.empty()) return;   // no layer 0 to take the size from
  const int fnum = open_for_writing(filename);
  if (!fnum) return;
  write_size(fnum, layers[0]);
  // All layers of a map share layer 0's size.
  for (const TileMap& layer : layers)
    write_layer_bytes(fnum, layer.data, layers[0].wide, layers[0].high);
  file_close(fnum);
}
