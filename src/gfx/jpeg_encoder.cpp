// Baseline JPEG encoding with the example tables of the JPEG standard (Annex
// K): the floating-point Arai-Agui-Nakajima forward transform, quantisation
// scaled by quality, and the typical Huffman tables.
#include "gfx/jpeg_encoder.h"
#include "gfx/jpeg_zigzag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

// Natural (row-major) order.
constexpr uint8_t kLuminanceQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kChrominanceQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Each Bits array counts the codes of length 1 to 16, and the Values array beside it lists their
// symbols in code order. The counts must add up to the size of the list: here 1 + 5 + 6 × 1 = 12.
// A DC symbol is the bit length of the difference that follows it.
constexpr uint8_t kDcLumBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
// An AC symbol holds a run of zeros in its high four bits and the bit length of the next
// coefficient in its low four. 0x00 ends a block and 0xf0 stands for sixteen zeros.
constexpr uint8_t kAcLumBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChromBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// The transform's scale factors times 2 sqrt 2 (4 cos(k pi / 16) but for k 0).
struct AanFactors {
  float f[8];
};
const AanFactors& aan_factors() {
  static const AanFactors factors = [] {
    AanFactors a{};
    for (int k = 0; k < 8; ++k)
      a.f[k] = k == 0 ? 2.828427f : static_cast<float>(4.0 * std::cos(k * std::numbers::pi / 16.0));
    // 4 cos(pi / 4) is again 2 sqrt 2, so the literal of k 0 is repeated to give both entries
    // exactly the same float.
    a.f[4] = 2.828427f;
    return a;
  }();
  return factors;
}

struct HuffCode {
  uint16_t code = 0;
  uint8_t length = 0;
};

// Indexed by symbol, not by code. A symbol the table doesn't list keeps length 0.
struct HuffTable {
  HuffCode codes[256];
};

// Numbers the codes canonically: consecutive within a length, then doubled for the next. With
// kDcLumBits, symbol 0 gets 00, the code moves on to 1 and doubles to 2, symbols 1 to 5 get 010 to
// 110, and 7 doubles to 14, so symbol 6 gets 1110.
HuffTable make_table(const uint8_t* bits, const uint8_t* values) {
  HuffTable t{};
  uint16_t code = 0;
  int v = 0;
  for (int len = 1; len <= 16; ++len) {
    for (int i = 0; i < bits[len - 1]; ++i) t.codes[values[v++]] = {code++, uint8_t(len)};
    code = static_cast<uint16_t>(code << 1);
  }
  return t;
}

// Collects the stream and hands it to the callback in pieces of at most 4096 bytes. Header bytes
// go straight to the buffer while entropy bits wait in acc_ until they fill a byte, so pending
// bits must be padded out before a marker is written with word or byte.
class Output {
 public:
  Output(JpegWriteFn write, void* context) : write_(write), context_(context) {}
  // Delivers the tail of the stream, so the last callback happens when the object goes out of
  // scope.
  ~Output() { flush(); }
  void byte(uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() >= 4096) flush();
  }
  void bytes(const uint8_t* b, size_t n) {
    for (size_t i = 0; i < n; ++i) byte(b[i]);
  }
  void word(int v) {
    byte(static_cast<uint8_t>(v >> 8));
    byte(static_cast<uint8_t>(v));
  }
  // Entropy-coded bits, most significant first, with 0xFF stuffing.
  void bits(uint32_t code, int length) {
    // At most 7 bits are left over from earlier calls and codes have at most 16, so the 32-bit
    // accumulator can't lose pending bits. Bits already written stay above nbits_ and are dropped
    // by the cast to a byte below.
    acc_ = (acc_ << length) | (code & ((1u << length) - 1));
    nbits_ += length;
    while (nbits_ >= 8) {
      nbits_ -= 8;
      const uint8_t b = static_cast<uint8_t>(acc_ >> nbits_);
      byte(b);
      // A decoder takes 0xFF followed by a non-zero byte for a marker, so a data byte of 0xFF gets
      // a zero after it.
      if (b == 0xFF) byte(0);
    }
  }
  void code(const HuffCode& c) { bits(c.code, c.length); }
  void flush() {
    if (!buffer_.empty()) write_(context_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }

 private:
  JpegWriteFn write_;
  void* context_;
  std::vector<uint8_t> buffer_;
  uint32_t acc_ = 0;
  int nbits_ = 0;
};

// The forward transform of 8 values at stride step, in place.
void fdct(float* d, int step) {
  // The references alias the input, which works because all eight values are read into the tmp
  // sums before the first output is stored.
  float& d0 = d[0];
  float& d1 = d[step];
  float& d2 = d[2 * step];
  float& d3 = d[3 * step];
  float& d4 = d[4 * step];
  float& d5 = d[5 * step];
  float& d6 = d[6 * step];
  float& d7 = d[7 * step];
  const float tmp0 = d0 + d7, tmp7 = d0 - d7, tmp1 = d1 + d6, tmp6 = d1 - d6;
  const float tmp2 = d2 + d5, tmp5 = d2 - d5, tmp3 = d3 + d4, tmp4 = d3 - d4;
  float tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3, tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
  d0 = tmp10 + tmp11;
  d4 = tmp10 - tmp11;
  const float z1 = (tmp12 + tmp13) * 0.707106781f;
  d2 = tmp13 + z1;
  d6 = tmp13 - z1;
  // The odd outputs follow. The results of both halves are still unscaled; setup_quant folds the
  // missing scale into its factors, which leaves just five multiplications here.
  tmp10 = tmp4 + tmp5;
  tmp11 = tmp5 + tmp6;
  tmp12 = tmp6 + tmp7;
  const float z5 = (tmp10 - tmp12) * 0.382683433f;
  const float z2 = 0.541196100f * tmp10 + z5;
  const float z4 = 1.306562965f * tmp12 + z5;
  const float z3 = tmp11 * 0.707106781f;
  const float z11 = tmp7 + z3, z13 = tmp7 - z3;
  d5 = z13 + z2;
  d3 = z13 - z2;
  d1 = z11 + z4;
  d7 = z11 - z4;
}

int bit_length(int v) {
  int n = 0;
  for (unsigned u = static_cast<unsigned>(v < 0 ? -v : v); u; u >>= 1) ++n;
  return n;
}

// Writes a value in length bits, a negative one as value + 2^length - 1, so its top bit is 0. For
// length 3, 5 becomes 101 and -5 becomes 2, or 010. Zero has length 0 and needs no bits after its
// symbol.
void put_value(Output& out, int value, int length) {
  if (!length) return;
  out.bits(static_cast<uint32_t>(value < 0 ? value + (1 << length) - 1 : value), length);
}

struct Component {
  uint8_t quant[64];     // zig-zag order, as written
  float factor[64];      // natural order
  const HuffTable* dc;
  const HuffTable* ac;
  // DC of this component's previous block, from which the next is predicted; 0 at the start of the
  // scan.
  int lastdc = 0;
};

void setup_quant(Component& c, const uint8_t* base, int scale) {
  const AanFactors& aan = aan_factors();
  uint8_t natural[64];
  // Scales by percent with rounding: base 16 at scale 20 gives 370 / 100 = 3. The lower clamp
  // matters at quality 100, where scale 0 would give steps of 0 and a division by zero below; the
  // upper one keeps a step within its byte.
  for (int i = 0; i < 64; ++i) natural[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
  for (int k = 0; k < 64; ++k) c.quant[k] = natural[jpeg_zigzag[k]];
  // One multiplication per coefficient then both corrects the transform's scale and quantises. For
  // a DC step of 3 the factor is 1 / (3 × 8): a flat block of 10 sums to 640 and becomes 27, which
  // decodes to 27 × 3 / 8, about 10.
  for (int i = 0; i < 64; ++i)
    c.factor[i] = 1.0f / (natural[i] * aan.f[i / 8] * aan.f[i % 8]);
}

// Transforms block in place, rows then columns, so its samples are lost. Blocks of a component
// must come in stream order because c.lastdc carries over.
void encode_block(Output& out, Component& c, float* block) {
  for (int r = 0; r < 8; ++r) fdct(block + r * 8, 1);
  for (int col = 0; col < 8; ++col) fdct(block + col, 8);
  int coef[64];
  // Zig-zag order puts the high frequencies last, where quantisation leaves long runs of zeros.
  for (int k = 0; k < 64; ++k) {
    const int n = jpeg_zigzag[k];
    coef[k] = static_cast<int>(std::lroundf(block[n] * c.factor[n]));
  }
  // The DC tables end at length 11, which holds up to 2047. Even with step 1, level-shifted
  // samples keep differences within about 2040.
  const int diff = std::clamp(coef[0] - c.lastdc, -2047, 2047);
  c.lastdc = coef[0];
  const int dclen = bit_length(diff);
  out.code(c.dc->codes[dclen]);
  put_value(out, diff, dclen);

  int last = 63;
  while (last > 0 && coef[last] == 0) --last;
  int run = 0;
  for (int k = 1; k <= last; ++k) {
    if (coef[k] == 0) {
      ++run;
      continue;
    }
    // A symbol can hold a run of at most 15. A 3 after twenty zeros is written as 0xF0, then 0x42
    // (run 4, length 2), then the bits 11.
    for (; run >= 16; run -= 16) out.code(c.ac->codes[0xF0]);
    // Length 10 is the largest in the AC tables, hence the limit of 1023.
    const int v = std::clamp(coef[k], -1023, 1023);
    const int len = bit_length(v);
    out.code(c.ac->codes[(run << 4) | len]);
    put_value(out, v, len);
    run = 0;
  }
  // The end-of-block symbol replaces the trailing zeros. When coefficient 63 is non-zero the block
  // is already full and must not have one.
  if (last < 63) out.code(c.ac->codes[0x00]);
}

void write_headers(Output& out, const Component* comps, int width, int height) {
  static const uint8_t jfif[20] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                   0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
  out.bytes(jfif, sizeof jfif);
  out.word(0xFFDB);
  // Two length bytes plus two tables of 1 + 64 bytes. Both chroma components share the second
  // table, so comps[1] and comps[2] must be set up alike.
  out.word(132);
  out.byte(0);
  out.bytes(comps[0].quant, 64);
  out.byte(1);
  out.bytes(comps[1].quant, 64);
  out.word(0xFFC0);
  out.word(17);
  out.byte(8);
  out.word(height);
  out.word(width);
  out.byte(3);
  for (int id = 1; id <= 3; ++id) {
    out.byte(static_cast<uint8_t>(id));
    // Sampling 1 × 1 for each component, which is why jpeg_write emits one block of each in turn.
    out.byte(0x11);
    out.byte(id == 1 ? 0 : 1);
  }
  out.word(0xFFC4);
  // 2 + 4 × (1 + 16) + 2 × (12 + 162) = 418.
  out.word(418);
  const struct { uint8_t tc; const uint8_t* bits; const uint8_t* values; size_t count; } tables[4] = {
      {0x00, kDcLumBits, kDcValues, 12},
      {0x10, kAcLumBits, kAcLumValues, 162},
      {0x01, kDcChromBits, kDcValues, 12},
      {0x11, kAcChromBits, kAcChromValues, 162}};
  for (const auto& t : tables) {
    out.byte(t.tc);
    out.bytes(t.bits, 16);
    out.bytes(t.values, t.count);
  }
  static const uint8_t sos[14] = {0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00,
                                  0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00};
  out.bytes(sos, sizeof sos);
}

// A short write isn't reported here; it stays in the stream's error flag, which jpeg_write_file
// tests.
void file_write(void* context, const uint8_t* bytes, size_t count) {
  std::fwrite(bytes, 1, count, static_cast<std::FILE*>(context));
}

}  // namespace

// Quality 25 gives 200, 50 gives 100, 90 gives 20 and 100 gives 0. Zero is replaced before the
// clamp, which would otherwise turn it into 1.
int jpeg_quality_scale(int quality) {
  if (quality == 0) quality = 90;
  quality = std::clamp(quality, 1, 100);
  return quality < 50 ? 5000 / quality : 200 - 2 * quality;
}

bool jpeg_write(JpegWriteFn write, void* context, const uint8_t* pixels, int width, int height,
                int components, int quality) {
  // Sizes are 16-bit fields of the frame header.
  if (!write || !pixels || !context || width <= 0 || height <= 0 || width > 65535 ||
      height > 65535)
    return false;
  if (components != 1 && components != 3 && components != 4) return false;

  static const HuffTable dc_lum = make_table(kDcLumBits, kDcValues);
  static const HuffTable ac_lum = make_table(kAcLumBits, kAcLumValues);
  static const HuffTable dc_chrom = make_table(kDcChromBits, kDcValues);
  static const HuffTable ac_chrom = make_table(kAcChromBits, kAcChromValues);

  const int scale = jpeg_quality_scale(quality);
  Component comps[3];
  setup_quant(comps[0], kLuminanceQuant, scale);
  setup_quant(comps[1], kChrominanceQuant, scale);
  setup_quant(comps[2], kChrominanceQuant, scale);
  comps[0].dc = &dc_lum;
  comps[0].ac = &ac_lum;
  comps[1].dc = comps[2].dc = &dc_chrom;
  comps[1].ac = comps[2].ac = &ac_chrom;

  Output out(write, context);
  write_headers(out, comps, width, height);

  float y[64], cb[64], cr[64];
  for (int by = 0; by < height; by += 8) {
    for (int bx = 0; bx < width; bx += 8) {
      for (int i = 0; i < 64; ++i) {
        // Blocks reaching past the right or bottom edge repeat the last column or row. With width
        // 10, the second block reads columns 8, 9, 9 and so on.
        const int px = std::min(bx + i % 8, width - 1), py = std::min(by + i / 8, height - 1);
        const uint8_t* p =
            pixels + (static_cast<size_t>(py) * width + static_cast<size_t>(px)) * components;
        const float r = p[0], g = components == 1 ? p[0] : p[1], b = components == 1 ? p[0] : p[2];
        // Luminance is shifted to be centred on 0. The chroma weights sum to 0, so chroma is
        // centred already, and grey input gives zero.
        y[i] = 0.299f * r + 0.587f * g + 0.114f * b - 128.f;
        cb[i] = -0.16874f * r - 0.33126f * g + 0.5f * b;
        cr[i] = 0.5f * r - 0.41869f * g - 0.08131f * b;
      }
      encode_block(out, comps[0], y);
      encode_block(out, comps[1], cb);
      encode_block(out, comps[2], cr);
    }
  }
  // Pads the last partial byte with ones. With 3 bits pending, 10 make one byte and the 2 left are
  // dropped; with none pending, no byte is written.
  out.bits(0x7F, 7);
  out.word(0xFFD9);
  return true;
}

bool jpeg_write_file(const std::string& filename, const uint8_t* pixels, int width, int height,
                     int components, int quality) {
  if (filename.empty()) return false;
  std::FILE* f = std::fopen(filename.c_str(), "wb");
  if (!f) return false;
  bool ok = jpeg_write(file_write, f, pixels, width, height, components, quality);
  // A full disk must not pass for a written file.
  if (std::ferror(f)) ok = false;
  // Closing writes out what the C library still buffers, so it can be the first call to fail.
  if (std::fclose(f) != 0) ok = false;
  return ok;
}
