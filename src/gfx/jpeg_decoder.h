// A small decoder of baseline sequential JPEG: Huffman-coded, 8-bit samples,
// one (grey) or three (YCbCr) components, any power-of-two chroma sampling.
// Progressive files are recognised (error 7) but not decoded.
//
// Every operation sets one process-wide last error (ujLastError). The
// decoder reads only inside the buffer it is given; entropy data that ends
// early reads as one bits.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Last-error codes.
constexpr int UJ_OK = 0;
constexpr int UJ_NO_CONTEXT = 1;
constexpr int UJ_NOT_DECODED = 2;
constexpr int UJ_IO_ERROR = 4;
constexpr int UJ_OUT_OF_MEMORY = 5;
constexpr int UJ_NO_JPEG = 6;
constexpr int UJ_PROGRESSIVE = 7;
constexpr int UJ_UNSUPPORTED = 8;
constexpr int UJ_SYNTAX_ERROR = 9;
constexpr int UJ_INTERNAL_ERROR = 10;
// 0xFF00 + m: marker m is not handled (0xFFC1 for SOF1, 0xFFD9 for an early EOI).

// The most pixels (width x height) an image may have before its planes are
// allocated: a damaged or hostile header must not make the decoder ask for
// gigabytes. Larger files are refused with UJ_OUT_OF_MEMORY.
constexpr int64_t UJ_MAX_PIXELS = int64_t{8192} * 8192;

// With header_only, ujDecodeFile reads at most this many bytes.
constexpr size_t UJ_HEADER_READ_LIMIT = 262144;

// Codes of up to this many bits are found with one table look-up.
constexpr int kJpegFastBits = 9;

// One Huffman table in canonical form. Codes are numbered in order of
// length as the table lists them; a code of length l is an l-bit number.
struct JpegHuffman {
  // By the next kJpegFastBits bits: (length << 8) | value of the code they
  // begin with, or 0 when that code is longer (or there is none).
  uint16_t fast[1 << kJpegFastBits] = {};
  // By the same bits, for a code with a coded number (a size of 1..15)
  // whose code and number both end within them: (number << 16) |
  // (zero run << 8) | bits used; 0 otherwise.
  int32_t fast_ac[1 << kJpegFastBits] = {};
  // By length 1..16: one past the last code of that length, and what to add
  // to a code of that length to find its value's place in `values`. With
  // maxcode all 0 (a table never defined) no code is found.
  int32_t maxcode[17] = {};
  int32_t offset[17] = {};
  uint8_t values[16 * 255] = {};
};

// Bytes handed out unfilled: the planes and the image are written whole
// before anything reads them, and filling megabytes first only costs time.
template <typename T>
struct JpegUnfilledAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = JpegUnfilledAllocator<U>;
  };
  JpegUnfilledAllocator() = default;
  template <typename U>
  JpegUnfilledAllocator(const JpegUnfilledAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using JpegBytes = std::vector<uint8_t, JpegUnfilledAllocator<uint8_t>>;

struct JpegComponent {
  int cid = 0;
  int ssx = 0, ssy = 0;          // sampling factors
  int width = 0, height = 0;     // plane size in samples
  int stride = 0;
  int qtsel = 0;
  int dctabsel = 0, actabsel = 0;
  int dcpred = 0;
  JpegBytes pixels;
};

struct JpegDecoder {
  // The bytes being parsed.
  const uint8_t* pos = nullptr;
  ptrdiff_t size = 0;     // bytes left from pos
  ptrdiff_t length = 0;   // bytes left in the current segment

  int width = 0, height = 0;
  int ncomp = 0;
  JpegComponent comp[3];
  int mbsizex = 0, mbsizey = 0;
  int mbwidth = 0, mbheight = 0;

  uint8_t qtab[4][64] = {};
  int qtavail = 0;
  // DC 0, DC 1, AC 0, AC 1.
  JpegHuffman huffman[4];
  int rstinterval = 0;

  // Entropy-coded bits read ahead, the newest in the low bits; only whole
  // bytes enter, so bufbits % 8 is what is left of the byte last begun.
  uint64_t buf = 0;
  int bufbits = 0;
  int error = 0;   // of the decoding under way

  bool header_only = false;
  bool smooth_chroma = true;   // the only upsampling mode offered
  bool exif_le = false;
  bool cosited = false;
  bool frame_seen = false;
  bool valid = false;
  bool decoded = false;
  JpegBytes rgb;   // the image made by ujGetImage
};

JpegDecoder* ujNew();
void ujHeaderOnly(JpegDecoder* ctx);
JpegDecoder* ujDecodeFile(JpegDecoder* ctx, const std::string& filename);
JpegDecoder* ujDecodeBuffer(JpegDecoder* ctx, const uint8_t* bytes, size_t length);
int ujLastError();
bool ujHasImage(const JpegDecoder* ctx);
int ujImageWidth(const JpegDecoder* ctx);
int ujImageHeight(const JpegDecoder* ctx);
bool ujHasColour(const JpegDecoder* ctx);
// width x height x 3 bytes R, G, B (x 1 for grey), top row first. With a null
// dest the image is kept in ctx (do not free it); else it is copied into dest.
const uint8_t* ujGetImage(JpegDecoder* ctx, uint8_t* dest);
void ujRelease(JpegDecoder* ctx);

// Sets the last error (for the decoder's own modules).
void jpeg_set_last_error(int code);

// The chroma upsampling filter on one line: n samples (n >= 3) at in, in
// steps of instep, become 2n samples at out, in steps of outstep.
void jpeg_double_line(const uint8_t* in, ptrdiff_t instep, int n, uint8_t* out,
                      ptrdiff_t outstep, bool cosited);
