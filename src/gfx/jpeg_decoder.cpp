// Baseline JPEG decoding: marker segments, Huffman tables, the entropy-coded
// scan and the inverse transform into the component planes.
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_zigzag.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

int last_error = UJ_OK;

// Dequantised coefficients and DC predictions are held to these ranges: far
// beyond anything 8-bit samples produce, but keeping the arithmetic of a
// damaged stream inside int.
constexpr int kCoefLimit = 32767;
constexpr int kDcPredLimit = 65535;

uint8_t clip(int64_t x) { return x < 0 ? 0 : (x > 255 ? 255 : static_cast<uint8_t>(x)); }

int decode16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// ---- Inverse transform (integer, separable) ------------------------------------------

// The accurate integer transform: constants of 13 fraction bits, two more
// bits kept between the column and the row pass, each output rounded once.
constexpr int kConstBits = 13, kPass1Bits = 2;
constexpr int32_t F0298 = 2446, F0390 = 3196, F0541 = 4433, F0765 = 6270, F0899 = 7373,
                  F1175 = 9633, F1501 = 12299, F1847 = 15137, F1961 = 16069, F2053 = 16819,
                  F2562 = 20995, F3072 = 25172;

// One 8-point transform; in[k * step], out[k * step]. `round` is added and
// the result shifted down by `shift`.
template <typename T>
[[gnu::always_inline]] inline void idct_1d(T i0, T i1, T i2, T i3, T i4, T i5, T i6, T i7, T round,
                                           int shift, T out[8]) {
  T z1 = (i2 + i6) * F0541;
  const T t2 = z1 - i6 * F1847;
  const T t3 = z1 + i2 * F0765;
  const T t0 = (i0 + i4) * (T{1} << kConstBits) + round;
  const T t1 = (i0 - i4) * (T{1} << kConstBits) + round;
  const T t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;

  z1 = i7 + i1;
  T z2 = i5 + i3, z3 = i7 + i3, z4 = i5 + i1;
  const T z5 = (z3 + z4) * F1175;
  T o0 = i7 * F0298, o1 = i5 * F2053, o2 = i3 * F3072, o3 = i1 * F1501;
  z1 *= -F0899;
  z2 *= -F2562;
  z3 = z3 * -F1961 + z5;
  z4 = z4 * -F0390 + z5;
  o0 += z1 + z3;
  o1 += z2 + z4;
  o2 += z2 + z3;
  o3 += z1 + z4;
  out[0] = (t10 + o3) >> shift;
  out[7] = (t10 - o3) >> shift;
  out[1] = (t11 + o2) >> shift;
  out[6] = (t11 - o2) >> shift;
  out[2] = (t12 + o1) >> shift;
  out[5] = (t12 - o1) >> shift;
  out[3] = (t13 + o0) >> shift;
  out[4] = (t13 - o0) >> shift;
}

// Columns, then rows, into the plane. T is wide enough for the block: with
// 32 bits only when the sum of the coefficients' magnitudes keeps every
// intermediate inside them.
template <typename T>
[[gnu::always_inline]] inline void idct_block(const int* block, uint8_t* out, int stride) {
  T ws[64];
  constexpr int s1 = kConstBits - kPass1Bits;
  for (int c = 0; c < 8; ++c) {
    const int* in = block + c;
    T o[8];
    idct_1d<T>(in[0], in[8], in[16], in[24], in[32], in[40], in[48], in[56], T{1} << (s1 - 1), s1, o);
    for (int k = 0; k < 8; ++k) ws[k * 8 + c] = o[k];
  }
  // The rows, eight at a time: wt holds ws turned over, so that each
  // row's k-th input is wt[k * 8 + row] and the pass runs along the rows.
  T wt[64], res[64];
  for (int r = 0; r < 8; ++r)
    for (int k = 0; k < 8; ++k) wt[k * 8 + r] = ws[r * 8 + k];
  constexpr int s2 = kConstBits + kPass1Bits + 3;
  for (int r = 0; r < 8; ++r) {
    T o[8];
    // The level shift of 128 rides along with the rounding.
    idct_1d<T>(wt[r], wt[8 + r], wt[16 + r], wt[24 + r], wt[32 + r], wt[40 + r], wt[48 + r],
               wt[56 + r], (T{1} << (s2 - 1)) + (T{128} << s2), s2, o);
    for (int k = 0; k < 8; ++k) res[k * 8 + r] = o[k];
  }
  for (int r = 0; r < 8; ++r, out += stride)
    for (int k = 0; k < 8; ++k) out[k] = clip(res[k * 8 + r]);
}

// The 32-bit transform, built a second time for processors with eight-lane
// integer vectors (the loader picks one when the program starts).
[[gnu::target_clones("avx2", "default")]] void idct_block_narrow(const int* block, uint8_t* out,
                                                                 int stride) {
  idct_block<int32_t>(block, out, stride);
}

void idct_block_wide(const int* block, uint8_t* out, int stride) {
  idct_block<int64_t>(block, out, stride);
}

// The most the magnitudes of a block's coefficients may add up to for the
// 32-bit transform (with a margin for the rounding terms).
constexpr int kNarrowSumLimit = 12000;

// ---- Bytes and bits -------------------------------------------------------------------

void skip(JpegDecoder* ctx, ptrdiff_t count) {
  if (count > ctx->size) {
    ctx->error = UJ_SYNTAX_ERROR;
    count = ctx->size;
  }
  ctx->pos += count;
  ctx->size -= count;
  ctx->length -= count;
}

// Reads a segment's length; ctx->length becomes the bytes after the length field.
bool decode_length(JpegDecoder* ctx) {
  if (ctx->size < 2) {
    ctx->error = UJ_SYNTAX_ERROR;
    return false;
  }
  ctx->length = decode16(ctx->pos);
  if (ctx->length < 2 || ctx->length > ctx->size) {
    ctx->error = UJ_SYNTAX_ERROR;
    return false;
  }
  skip(ctx, 2);
  return true;
}

void skip_segment(JpegDecoder* ctx) {
  if (decode_length(ctx)) skip(ctx, ctx->length);
}

// The entropy-coded data of a scan, read ahead into a 64-bit buffer. Plain
// bytes and stuffed 0xFF 0x00 pairs are taken ahead freely; a marker (or
// the end of the data) is only dealt with once the bits before it are used
// up and more are wanted, so damage past the last needed bit goes unseen.
// A restart marker enters the bits as its two bytes, EOI ends the data,
// and past the end the data reads as one bits, as the fill bits of a last
// byte do. A code at the very end looks up to 16 bits ahead, so a few bytes
// of that fill are normal; more means that the codes themselves are being
// read from it (the data is cut short, or the frame claims more blocks than
// the data holds), and the scan ends there with a syntax error rather than
// decoding every block the frame declares out of nothing.
constexpr int kMaxFillBytes = 8;

struct BitReader {
  const uint8_t* pos;
  const uint8_t* end;
  uint64_t buf;
  int count;   // valid bits in buf
  int error;
  int fill = 0;   // bytes supplied past the end

  [[gnu::always_inline]] void fill_fast() {
    while (count <= 56 && pos < end) {
      const uint8_t b = *pos;
      if (b == 0xFF) {
        if (end - pos < 2 || pos[1] != 0x00) return;
        pos += 2;
      } else {
        ++pos;
      }
      buf = (buf << 8) | b;
      count += 8;
    }
  }

  // Byte by byte until at least `bits` are held, markers included.
  [[gnu::noinline]] void fill_slow(int bits) {
    while (count < bits) {
      if (pos >= end) {
        if (++fill > kMaxFillBytes) error = UJ_SYNTAX_ERROR;
        buf = (buf << 8) | 0xFF;
        count += 8;
        continue;
      }
      const uint8_t newbyte = *pos++;
      count += 8;
      buf = (buf << 8) | newbyte;
      if (newbyte != 0xFF) continue;
      if (pos >= end) {
        error = UJ_SYNTAX_ERROR;
        continue;
      }
      const uint8_t marker = *pos++;
      if (marker == 0x00 || marker == 0xFF) continue;
      if (marker == 0xD9) {
        end = pos;
      } else if ((marker & 0xF8) == 0xD0) {
        buf = (buf << 8) | marker;
        count += 8;
      } else {
        error = UJ_SYNTAX_ERROR;
      }
    }
  }

  [[gnu::always_inline]] void need(int bits) {
    if (count < bits) {
      fill_fast();
      if (count < bits) fill_slow(bits);
    }
  }
  [[gnu::always_inline]] uint32_t peek(int bits) const {
    return static_cast<uint32_t>(buf >> (count - bits)) & ((1u << bits) - 1);
  }
  int get(int bits) {
    if (!bits) return 0;
    need(bits);
    const uint32_t v = peek(bits);
    count -= bits;
    return static_cast<int>(v);
  }

  // The next code's value, or -1 (and the error) when no code begins here.
  [[gnu::always_inline]] int decode(const JpegHuffman& h) {
    if (count < 16) {
      fill_fast();
      if (count < 16) fill_slow(16);
    }
    const uint32_t look = peek(16);
    const unsigned e = h.fast[look >> (16 - kJpegFastBits)];
    if (e) {
      count -= static_cast<int>(e >> 8);
      return static_cast<int>(e & 0xFF);
    }
    for (int len = kJpegFastBits + 1; len <= 16; ++len) {
      const int32_t code = static_cast<int32_t>(look >> (16 - len));
      if (code < h.maxcode[len]) {
        count -= len;
        return h.values[code + h.offset[len]];
      }
    }
    error = UJ_SYNTAX_ERROR;
    return -1;
  }

  // The coded number of `size` bits (0..15) that follows a code.
  [[gnu::always_inline]] int extend(int size) {
    if (!size) return 0;
    int v = get(size);
    if (v < (1 << (size - 1))) v += (-1 * (1 << size)) + 1;
    return v;
  }
};

// ---- Segments -------------------------------------------------------------------------

bool is_power_of_two(int v) { return (v & (v - 1)) == 0; }

// The frame header. error_override, when not 0, replaces every error found
// (a progressive header reports them all as "progressive").
void decode_sof(JpegDecoder* ctx, bool allocate, int error_override) {
  auto fail = [&](int code) { ctx->error = error_override ? error_override : code; };
  if (!decode_length(ctx)) return fail(UJ_SYNTAX_ERROR);
  if (ctx->length < 6) return fail(UJ_SYNTAX_ERROR);
  if (ctx->pos[0] != 8) return fail(UJ_UNSUPPORTED);
  ctx->height = decode16(ctx->pos + 1);
  ctx->width = decode16(ctx->pos + 3);
  if (!ctx->width || !ctx->height) return fail(UJ_SYNTAX_ERROR);
  ctx->ncomp = ctx->pos[5];
  skip(ctx, 6);
  if (ctx->ncomp != 1 && ctx->ncomp != 3) return fail(UJ_UNSUPPORTED);
  if (ctx->length < ctx->ncomp * 3) return fail(UJ_SYNTAX_ERROR);
  int ssxmax = 0, ssymax = 0;
  for (int i = 0; i < ctx->ncomp; ++i) {
    JpegComponent& c = ctx->comp[i];
    c.cid = ctx->pos[0];
    c.ssx = ctx->pos[1] >> 4;
    c.ssy = ctx->pos[1] & 15;
    if (!c.ssx || !c.ssy) return fail(UJ_SYNTAX_ERROR);
    if (!is_power_of_two(c.ssx) || !is_power_of_two(c.ssy)) return fail(UJ_UNSUPPORTED);
    c.qtsel = ctx->pos[2];
    if (c.qtsel & 0xFC) return fail(UJ_SYNTAX_ERROR);
    skip(ctx, 3);
    ssxmax = std::max(ssxmax, c.ssx);
    ssymax = std::max(ssymax, c.ssy);
  }
  if (ctx->ncomp == 1) {
    ctx->comp[0].ssx = ctx->comp[0].ssy = ssxmax = ssymax = 1;
  }
  ctx->mbsizex = ssxmax * 8;
  ctx->mbsizey = ssymax * 8;
  ctx->mbwidth = (ctx->width + ctx->mbsizex - 1) / ctx->mbsizex;
  ctx->mbheight = (ctx->height + ctx->mbsizey - 1) / ctx->mbsizey;
  for (int i = 0; i < ctx->ncomp; ++i) {
    JpegComponent& c = ctx->comp[i];
    c.width = (ctx->width * c.ssx + ssxmax - 1) / ssxmax;
    c.height = (ctx->height * c.ssy + ssymax - 1) / ssymax;
    c.stride = ctx->mbwidth * c.ssx * 8;
    if ((c.width < 3 && c.ssx != ssxmax) || (c.height < 3 && c.ssy != ssymax))
      return fail(UJ_UNSUPPORTED);
  }
  if (allocate) {
    if (int64_t{ctx->width} * ctx->height > UJ_MAX_PIXELS) return fail(UJ_OUT_OF_MEMORY);
    // Every block takes at least two bits of coded data (its DC code and one
    // AC code), so a frame that declares more blocks than the rest of the
    // file could hold cannot be decoded: refused before its planes are made,
    // with the error the scan would end with at the end of the data.
    int64_t blocks = 0;
    for (int i = 0; i < ctx->ncomp; ++i)
      blocks += int64_t{ctx->mbwidth} * ctx->mbheight * ctx->comp[i].ssx * ctx->comp[i].ssy;
    if (blocks * 2 > (int64_t{ctx->size} + kMaxFillBytes) * 8) return fail(UJ_SYNTAX_ERROR);
    for (int i = 0; i < ctx->ncomp; ++i) {
      JpegComponent& c = ctx->comp[i];
      try {
        c.pixels.resize(static_cast<size_t>(c.stride) * ctx->mbheight * c.ssy * 8);   // every block is written
      } catch (const std::bad_alloc&) {
        return fail(UJ_OUT_OF_MEMORY);
      }
    }
  }
  ctx->frame_seen = true;
  skip(ctx, ctx->length);
  if (ctx->error && error_override) ctx->error = error_override;
}

void decode_dht(JpegDecoder* ctx) {
  if (!decode_length(ctx)) return;
  uint8_t counts[16];
  while (ctx->length >= 17) {
    const int tc = ctx->pos[0];
    if (tc & 0xEC) {
      ctx->error = UJ_SYNTAX_ERROR;
      return;
    }
    if (tc & 0x02) {
      ctx->error = UJ_UNSUPPORTED;
      return;
    }
    const int table = (tc | (tc >> 3)) & 3;   // DC 0, DC 1, AC 0, AC 1
    std::memcpy(counts, ctx->pos + 1, 16);
    skip(ctx, 17);
    JpegHuffman& h = ctx->huffman[table];
    h = JpegHuffman{};
    // Codes are handed out in order: each length's first code follows the
    // last of the length before, one bit longer. `remain` is the room left
    // in the 16-bit code space.
    int remain = 65536, code = 0, next = 0;
    for (int codelen = 1; codelen <= 16; ++codelen, code <<= 1) {
      const int currcnt = counts[codelen - 1];
      h.offset[codelen] = next - code;
      h.maxcode[codelen] = code;
      if (!currcnt) continue;
      if (ctx->length < currcnt) {
        ctx->error = UJ_SYNTAX_ERROR;
        return;
      }
      remain -= currcnt << (16 - codelen);
      if (remain < 0) {
        ctx->error = UJ_SYNTAX_ERROR;
        return;
      }
      for (int i = 0; i < currcnt; ++i, ++code) {
        const uint8_t value = ctx->pos[i];
        h.values[next++] = value;
        if (codelen <= kJpegFastBits) {
          const int spread = 1 << (kJpegFastBits - codelen);
          for (int j = 0; j < spread; ++j)
            h.fast[(code << (kJpegFastBits - codelen)) + j] = static_cast<uint16_t>(codelen << 8 | value);
        }
      }
      h.maxcode[codelen] = code;
      skip(ctx, currcnt);
    }
    for (int look = 0; look < (1 << kJpegFastBits); ++look) {
      const int e = h.fast[look];
      const int len = e >> 8, size = e & 15;
      if (!e || !size || len + size > kJpegFastBits) continue;
      int v = (look >> (kJpegFastBits - len - size)) & ((1 << size) - 1);
      if (v < (1 << (size - 1))) v += (-1 * (1 << size)) + 1;
      h.fast_ac[look] = static_cast<int32_t>(static_cast<uint32_t>(v) << 16) | ((e & 0xF0) << 4) | (len + size);
    }
  }
  if (ctx->length) ctx->error = UJ_SYNTAX_ERROR;
}

void decode_dqt(JpegDecoder* ctx) {
  if (!decode_length(ctx)) return;
  while (ctx->length >= 65) {
    const int i = ctx->pos[0];
    if (i & 0xFC) {
      ctx->error = UJ_SYNTAX_ERROR;
      return;
    }
    ctx->qtavail |= 1 << i;
    std::memcpy(ctx->qtab[i], ctx->pos + 1, 64);
    skip(ctx, 65);
  }
  if (ctx->length) ctx->error = UJ_SYNTAX_ERROR;
}

void decode_dri(JpegDecoder* ctx) {
  if (!decode_length(ctx)) return;
  if (ctx->length < 2) {
    ctx->error = UJ_SYNTAX_ERROR;
    return;
  }
  ctx->rstinterval = decode16(ctx->pos);
  skip(ctx, ctx->length);
}

uint32_t exif_get(const JpegDecoder* ctx, const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) {
    const int b = ctx->exif_le ? bytes - 1 - i : i;
    v = (v << 8) | p[b];
  }
  return v;
}

// Looks in an Exif segment for YCbCrPositioning, which says how the chroma
// samples are sited. Everything else in it is skipped.
void decode_exif(JpegDecoder* ctx) {
  if (ctx->header_only) return skip_segment(ctx);
  if (!decode_length(ctx)) return;
  const uint8_t* seg = ctx->pos;
  const ptrdiff_t len = ctx->length;
  if (len >= 18) {
    bool tiff = false;
    if (std::memcmp(seg, "Exif\0\0II\x2A\0", 10) == 0) {
      ctx->exif_le = true;
      tiff = true;
    } else if (std::memcmp(seg, "Exif\0\0MM\0\x2A", 10) == 0) {
      ctx->exif_le = false;
      tiff = true;
    }
    if (tiff) {
      const int64_t ifd = int64_t{exif_get(ctx, seg + 10, 4)} + 6;
      if (ifd >= 14 && ifd <= len - 2) {
        const uint8_t* p = seg + ifd;
        const int64_t count = exif_get(ctx, p, 2);
        p += 2;
        if (count <= (len - ifd - 2) / 12) {
          for (int64_t i = 0; i < count; ++i, p += 12) {
            if (exif_get(ctx, p, 2) == 0x0213 && exif_get(ctx, p + 2, 2) == 3 &&
                exif_get(ctx, p + 4, 4) == 1) {
              ctx->cosited = exif_get(ctx, p + 8, 2) == 2;
              break;
            }
          }
        }
      }
    }
  }
  skip(ctx, ctx->length);
}

// One block into the plane at out; false on damage (the error is in bits).
// block is all zeros on entry and is left so.
bool decode_block(BitReader& bits, const JpegHuffman& dc, const JpegHuffman& ac, const uint8_t* q,
                  int& dcpred, int stride, uint8_t* out, int* block) {
  const int dcsym = bits.decode(dc);
  if (dcsym < 0) return false;
  dcpred = std::clamp(dcpred + bits.extend(dcsym & 15), -kDcPredLimit, kDcPredLimit);
  block[0] = std::clamp(dcpred * q[0], -kCoefLimit, kCoefLimit);
  uint8_t set[64];   // where coefficients were put, to clear them after
  int nset = 0;
  int sum = std::abs(block[0]);   // of the coefficients' magnitudes
  auto put = [&](int coef, int value) {
    const int v = std::clamp(value * q[coef], -kCoefLimit, kCoefLimit);
    const int at = jpeg_zigzag[coef];
    block[at] = v;
    set[nset++] = static_cast<uint8_t>(at);
    sum += std::abs(v);
  };
  auto clear = [&] {
    block[0] = 0;
    for (int i = 0; i < nset; ++i) block[set[i]] = 0;
  };
  int coef = 0;
  do {
    bits.need(16);
    const int32_t f = ac.fast_ac[bits.peek(kJpegFastBits)];
    if (f) {
      bits.count -= f & 0xFF;
      coef += ((f >> 8) & 0xFF) + 1;
      if (coef > 63) {
        bits.error = UJ_SYNTAX_ERROR;
        clear();
        return false;
      }
      put(coef, f >> 16);
      continue;
    }
    const int code = bits.decode(ac);
    if (code < 0) {
      clear();
      return false;
    }
    if (!code) break;   // end of block
    if (!(code & 0x0F) && code != 0xF0) {
      bits.error = UJ_SYNTAX_ERROR;
      clear();
      return false;
    }
    const int value = bits.extend(code & 15);
    coef += (code >> 4) + 1;
    if (coef > 63) {
      bits.error = UJ_SYNTAX_ERROR;
      clear();
      return false;
    }
    put(coef, value);
  } while (coef < 63);
  if (sum == std::abs(block[0])) {
    // Only the DC term (or zeros besides): one flat value, as the full
    // transform gives it.
    const uint8_t v = clip(((int64_t{block[0]} + 4) >> 3) + 128);
    for (int y = 0; y < 8; ++y, out += stride) std::memset(out, v, 8);
  } else if (sum <= kNarrowSumLimit) {
    idct_block_narrow(block, out, stride);
  } else {
    idct_block_wide(block, out, stride);
  }
  clear();
  return true;
}

void decode_scan(JpegDecoder* ctx) {
  if (!decode_length(ctx)) return;
  if (!ctx->frame_seen || ctx->length < 4 + 2 * ctx->ncomp) {
    ctx->error = UJ_SYNTAX_ERROR;
    return;
  }
  if (ctx->pos[0] != ctx->ncomp) {
    ctx->error = UJ_UNSUPPORTED;
    return;
  }
  skip(ctx, 1);
  for (int i = 0; i < ctx->ncomp; ++i) {
    JpegComponent& c = ctx->comp[i];
    if (ctx->pos[0] != c.cid || (ctx->pos[1] & 0xEE)) {
      ctx->error = UJ_SYNTAX_ERROR;
      return;
    }
    c.dctabsel = ctx->pos[1] >> 4;
    c.actabsel = (ctx->pos[1] & 1) | 2;
    skip(ctx, 2);
  }
  if (ctx->pos[0] || ctx->pos[1] != 63 || ctx->pos[2]) {
    ctx->error = UJ_UNSUPPORTED;
    return;
  }
  skip(ctx, ctx->length);
  ctx->valid = true;
  if (ctx->header_only) return;

  BitReader bits{ctx->pos, ctx->pos + ctx->size, ctx->buf, ctx->bufbits, UJ_OK, 0};
  auto finish = [&] {
    ctx->pos = bits.pos;
    ctx->size = bits.end - bits.pos;
    ctx->buf = bits.buf;
    ctx->bufbits = bits.count;
    if (bits.error) ctx->error = bits.error;
  };
  int block[64] = {};
  int rstcount = ctx->rstinterval, nextrst = 0;
  for (int mby = 0; mby < ctx->mbheight; ++mby) {
    for (int mbx = 0; mbx < ctx->mbwidth; ++mbx) {
      for (int i = 0; i < ctx->ncomp; ++i) {
        JpegComponent& c = ctx->comp[i];
        const JpegHuffman& dc = ctx->huffman[c.dctabsel];
        const JpegHuffman& ac = ctx->huffman[c.actabsel];
        const uint8_t* q = ctx->qtab[c.qtsel];
        for (int sby = 0; sby < c.ssy; ++sby)
          for (int sbx = 0; sbx < c.ssx; ++sbx) {
            const size_t offset = (static_cast<size_t>(mby * c.ssy + sby) * c.stride +
                                   static_cast<size_t>(mbx) * c.ssx + sbx) * 8;
            if (!decode_block(bits, dc, ac, q, c.dcpred, c.stride, c.pixels.data() + offset, block) ||
                bits.error) {
              if (!bits.error) bits.error = UJ_SYNTAX_ERROR;
              return finish();
            }
          }
      }
      const bool last = mby == ctx->mbheight - 1 && mbx == ctx->mbwidth - 1;
      if (!last && ctx->rstinterval && !--rstcount) {
        bits.count &= 0xF8;
        const int marker = bits.get(16);
        if ((marker & 0xFFF8) != 0xFFD0 || (marker & 7) != nextrst) {
          bits.error = UJ_SYNTAX_ERROR;
          return finish();
        }
        nextrst = (nextrst + 1) & 7;
        rstcount = ctx->rstinterval;
        for (JpegComponent& c : ctx->comp) c.dcpred = 0;
      }
    }
  }
  finish();
  if (ctx->error) return;
  ctx->decoded = true;
}

// Forgets everything of an earlier decoding but the caller's choices.
void clear_context(JpegDecoder* ctx) {
  const bool header_only = ctx->header_only, smooth = ctx->smooth_chroma;
  ctx->pos = nullptr;
  ctx->size = ctx->length = 0;
  ctx->width = ctx->height = ctx->ncomp = 0;
  for (JpegComponent& c : ctx->comp) c = JpegComponent{};
  ctx->mbsizex = ctx->mbsizey = ctx->mbwidth = ctx->mbheight = 0;
  std::memset(ctx->qtab, 0, sizeof ctx->qtab);
  ctx->qtavail = 0;
  for (JpegHuffman& h : ctx->huffman) h = JpegHuffman{};
  ctx->rstinterval = 0;
  ctx->buf = 0;
  ctx->bufbits = 0;
  ctx->error = UJ_OK;
  ctx->exif_le = ctx->cosited = ctx->frame_seen = ctx->valid = ctx->decoded = false;
  ctx->rgb.clear();
  ctx->header_only = header_only;
  ctx->smooth_chroma = smooth;
}

// The width or height, with the last error saying whether it was read.
int image_size_field(const JpegDecoder* ctx, int JpegDecoder::*field) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return 0;
  }
  last_error = ctx->valid ? UJ_OK : UJ_NOT_DECODED;
  return ctx->*field;
}

}  // namespace

void jpeg_set_last_error(int code) { last_error = code; }

JpegDecoder* ujNew() {
  JpegDecoder* ctx = new (std::nothrow) JpegDecoder();
  last_error = ctx ? UJ_OK : UJ_OUT_OF_MEMORY;
  return ctx;
}

void ujHeaderOnly(JpegDecoder* ctx) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return;
  }
  ctx->header_only = true;
  last_error = UJ_OK;
}

JpegDecoder* ujDecodeBuffer(JpegDecoder* ctx, const uint8_t* bytes, size_t length) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return nullptr;
  }
  clear_context(ctx);
  ctx->pos = bytes;
  ctx->size = static_cast<ptrdiff_t>(std::min<size_t>(length, PTRDIFF_MAX));
  if (!bytes || ctx->size < 2 || ctx->pos[0] != 0xFF || ctx->pos[1] != 0xD8) {
    last_error = UJ_NO_JPEG;
    return nullptr;
  }
  skip(ctx, 2);
  while (!ctx->error) {
    if (ctx->size < 2 || ctx->pos[0] != 0xFF) {
      ctx->error = UJ_SYNTAX_ERROR;
      break;
    }
    const uint8_t marker = ctx->pos[1];
    skip(ctx, 2);
    switch (marker) {
      case 0xC0: decode_sof(ctx, !ctx->header_only, 0); break;
      case 0xC2:
        decode_sof(ctx, false, UJ_PROGRESSIVE);
        ctx->error = UJ_PROGRESSIVE;
        break;
      case 0xC4: decode_dht(ctx); break;
      case 0xDB: decode_dqt(ctx); break;
      case 0xDD: decode_dri(ctx); break;
      case 0xDA:
        decode_scan(ctx);
        if (!ctx->error) {
          last_error = UJ_OK;
          return ctx;
        }
        break;
      case 0xE1: decode_exif(ctx); break;
      case 0xFE: skip_segment(ctx); break;
      default:
        if ((marker & 0xF0) == 0xE0)
          skip_segment(ctx);
        else
          ctx->error = 0xFF00 + marker;
    }
  }
  last_error = ctx->error;
  return nullptr;
}

JpegDecoder* ujDecodeFile(JpegDecoder* ctx, const std::string& filename) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return nullptr;
  }
  std::FILE* f = std::fopen(filename.c_str(), "rb");
  if (!f) {
    last_error = UJ_IO_ERROR;
    return nullptr;
  }
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size < 0) {
    std::fclose(f);
    last_error = UJ_IO_ERROR;
    return nullptr;
  }
  if (ctx->header_only) size = std::min<long>(size, static_cast<long>(UJ_HEADER_READ_LIMIT));
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    std::fclose(f);
    last_error = UJ_OUT_OF_MEMORY;
    return nullptr;
  }
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // The data is parsed in place, so the buffer must outlive the decoding;
  // nothing in the context points into it afterwards.
  JpegDecoder* result = ujDecodeBuffer(ctx, bytes.data(), got);
  ctx->pos = nullptr;
  ctx->size = ctx->length = 0;
  return result;
}

int ujLastError() { return last_error; }

bool ujHasImage(const JpegDecoder* ctx) {
  last_error = ctx ? UJ_OK : UJ_NO_CONTEXT;
  return ctx && ctx->valid;
}

int ujImageWidth(const JpegDecoder* ctx) { return image_size_field(ctx, &JpegDecoder::width); }

int ujImageHeight(const JpegDecoder* ctx) { return image_size_field(ctx, &JpegDecoder::height); }

bool ujHasColour(const JpegDecoder* ctx) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return false;
  }
  last_error = UJ_OK;
  return ctx->ncomp != 1;
}

void ujRelease(JpegDecoder* ctx) {
  if (!ctx) {
    last_error = UJ_NO_CONTEXT;
    return;
  }
  delete ctx;
  last_error = UJ_OK;
}
