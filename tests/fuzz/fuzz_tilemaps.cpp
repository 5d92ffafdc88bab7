// Tile, pass and foe maps: one layer, every layer (loose and strict), and
// the header check.
#include "fuzz/fuzz_harness.h"

#include "fixtures/map_lumps.h"
#include "gamedata/maps/tilemap.h"

std::vector<std::string> fuzz_seeds() {
  using fixtures::tilemap_file_bytes;
  using fixtures::tilemap_layers;
  return {tilemap_file_bytes(20, 12, tilemap_layers(3, 20, 12)),
          tilemap_file_bytes(16, 10, tilemap_layers(1, 16, 10)),
          tilemap_file_bytes(64, 10, tilemap_layers(2, 64, 10).substr(0, 700)),
          // Found by fuzzing: a few bytes asking for a 32678 x 32678 layer.
          tilemap_file_bytes(32678, 32678, "")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::scratch_file("input.t", data, size);
  TileMap one;
  LoadTilemap(one, path);
  std::vector<TileMap> layers;
  LoadTilemaps(layers, path, false);
  LoadTilemaps(layers, path, true);
  TilemapInfo info;
  GetTilemapInfo(path, info);
  return 0;
}
