// Baseline JPEG decoding: marker segments, Huffman tables, the entropy-coded
// scan and the inverse transform into the component planes.
#include "gfx/jpeg_decoder.h"
#include "gfx/jpeg_zigzag.h"

#include <algorithm>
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

constexpr int64_t W1 = 2841, W2 = 2676, W3 = 2408, W5 = 1609, W6 = 1108, W7 = 565;

// The butterflies both passes share. x0 and x1 (the DC and the fourth
// coefficient) arrive scaled by the caller; the products of the other terms
// are rounded by adding `round` and shifted down by `shift`. out gets the
// eight results, still scaled.
void idct_core(int64_t x0, int64_t x1, int64_t x2, int64_t x3, int64_t x4, int64_t x5,
               int64_t x6, int64_t x7, int64_t round, int shift, int64_t out[8]) {
  int64_t x8 = W7 * (x4 + x5) + round;
  x4 = (x8 + (W1 - W7) * x4) >> shift;
  x5 = (x8 - (W1 + W7) * x5) >> shift;
  x8 = W3 * (x6 + x7) + round;
  x6 = (x8 - (W3 - W5) * x6) >> shift;
  x7 = (x8 - (W3 + W5) * x7) >> shift;
  x8 = x0 + x1;
  x0 -= x1;
  x1 = W6 * (x3 + x2) + round;
  x2 = (x1 - (W2 + W6) * x2) >> shift;
  x3 = (x1 + (W2 - W6) * x3) >> shift;
  x1 = x4 + x6;
  x4 -= x6;
  x6 = x5 + x7;
  x5 -= x7;
  x7 = x8 + x3;
  x8 -= x3;
  x3 = x0 + x2;
  x0 -= x2;
  x2 = (181 * (x4 + x5) + 128) >> 8;
  x4 = (181 * (x4 - x5) + 128) >> 8;
  out[0] = x7 + x1;
  out[1] = x3 + x2;
  out[2] = x0 + x4;
  out[3] = x8 + x6;
  out[4] = x8 - x6;
  out[5] = x0 - x4;
  out[6] = x3 - x2;
  out[7] = x7 - x1;
}

void row_idct(int* blk) {
  if (!(blk[1] | blk[2] | blk[3] | blk[4] | blk[5] | blk[6] | blk[7])) {
    const int v = blk[0] * 8;
    for (int i = 0; i < 8; ++i) blk[i] = v;
    return;
  }
  int64_t out[8];
  idct_core(int64_t{blk[0]} * 2048 + 128, int64_t{blk[4]} * 2048, blk[6], blk[2], blk[1], blk[7],
            blk[5], blk[3], 0, 0, out);
  for (int i = 0; i < 8; ++i) blk[i] = static_cast<int>(out[i] >> 8);
}

void col_idct(const int* blk, uint8_t* out, int stride) {
  if (!(blk[8] | blk[16] | blk[24] | blk[32] | blk[40] | blk[48] | blk[56])) {
    const uint8_t v = clip(((int64_t{blk[0]} + 32) >> 6) + 128);
    for (int i = 0; i < 8; ++i, out += stride) *out = v;
    return;
  }
  int64_t results[8];
  idct_core(int64_t{blk[0]} * 256 + 8192, int64_t{blk[8 * 4]} * 256, blk[8 * 6], blk[8 * 2],
            blk[8 * 1], blk[8 * 7], blk[8 * 5], blk[8 * 3], 4, 3, results);
  for (int i = 0; i < 8; ++i, out += stride) *out = clip((results[i] >> 14) + 128);
}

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

int show_bits(JpegDecoder* ctx, int bits) {
  if (!bits) return 0;
  while (ctx->bufbits < bits) {
    if (ctx->size <= 0) {
      ctx->buf = (ctx->buf << 8) | 0xFF;
      ctx->bufbits += 8;
      continue;
    }
    const uint8_t newbyte = *ctx->pos++;
    ctx->size--;
    ctx->bufbits += 8;
    ctx->buf = (ctx->buf << 8) | newbyte;
    if (newbyte != 0xFF) continue;
    if (!ctx->size) {
      ctx->error = UJ_SYNTAX_ERROR;
      continue;
    }
    const uint8_t marker = *ctx->pos++;
    ctx->size--;
    if (marker == 0x00 || marker == 0xFF) continue;
    if (marker == 0xD9) {
      ctx->size = 0;
    } else if ((marker & 0xF8) == 0xD0) {
      ctx->buf = (ctx->buf << 8) | marker;
      ctx->bufbits += 8;
    } else {
      ctx->error = UJ_SYNTAX_ERROR;
    }
  }
  return static_cast<int>((ctx->buf >> (ctx->bufbits - bits)) & ((1u << bits) - 1));
}

void skip_bits(JpegDecoder* ctx, int bits) {
  if (ctx->bufbits < bits) show_bits(ctx, bits);
  ctx->bufbits -= bits;
}

int get_bits(JpegDecoder* ctx, int bits) {
  const int res = show_bits(ctx, bits);
  skip_bits(ctx, bits);
  return res;
}

int get_vlc(JpegDecoder* ctx, const JpegVlcCode* vlc, uint8_t* code) {
  const int index = show_bits(ctx, 16);
  const int bits = vlc[index].bits;
  if (!bits) {
    ctx->error = UJ_SYNTAX_ERROR;
    return 0;
  }
  skip_bits(ctx, bits);
  const uint8_t value = vlc[index].code;
  if (code) *code = value;
  const int size = value & 15;
  if (!size) return 0;
  int v = get_bits(ctx, size);
  if (v < (1 << (size - 1))) v += (-1 * (1 << size)) + 1;
  return v;
}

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
    for (int i = 0; i < ctx->ncomp; ++i) {
      JpegComponent& c = ctx->comp[i];
      try {
        c.pixels.assign(static_cast<size_t>(c.stride) * ctx->mbheight * c.ssy * 8, 0x80);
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
    JpegVlcCode* vlc = ctx->vlctab[table];
    int remain = 65536, spread = 65536, filled = 0;
    for (int codelen = 1; codelen <= 16; ++codelen) {
      spread >>= 1;
      const int currcnt = counts[codelen - 1];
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
      for (int i = 0; i < currcnt; ++i) {
        const uint8_t code = ctx->pos[i];
        for (int j = spread; j; --j, ++filled) {
          vlc[filled].bits = static_cast<uint8_t>(codelen);
          vlc[filled].code = code;
        }
      }
      skip(ctx, currcnt);
    }
    for (; filled < 65536; ++filled) vlc[filled].bits = 0;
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

void decode_block(JpegDecoder* ctx, JpegComponent& c, uint8_t* out) {
  uint8_t code = 0;
  int* block = ctx->block;
  const uint8_t* q = ctx->qtab[c.qtsel];
  std::memset(block, 0, sizeof ctx->block);
  c.dcpred = std::clamp(c.dcpred + get_vlc(ctx, ctx->vlctab[c.dctabsel], nullptr), -kDcPredLimit,
                        kDcPredLimit);
  block[0] = std::clamp(c.dcpred * q[0], -kCoefLimit, kCoefLimit);
  int coef = 0;
  do {
    const int value = get_vlc(ctx, ctx->vlctab[c.actabsel], &code);
    if (!code) break;   // end of block
    if (!(code & 0x0F) && code != 0xF0) {
      ctx->error = UJ_SYNTAX_ERROR;
      return;
    }
    coef += (code >> 4) + 1;
    if (coef > 63) {
      ctx->error = UJ_SYNTAX_ERROR;
      return;
    }
    block[jpeg_zigzag[coef]] = std::clamp(value * q[coef], -kCoefLimit, kCoefLimit);
  } while (coef < 63);
  for (int i = 0; i < 64; i += 8) row_idct(block + i);
  for (int i = 0; i < 8; ++i) col_idct(block + i, out + i, c.stride);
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

  int rstcount = ctx->rstinterval, nextrst = 0;
  for (int mby = 0; mby < ctx->mbheight; ++mby) {
    for (int mbx = 0; mbx < ctx->mbwidth; ++mbx) {
      for (int i = 0; i < ctx->ncomp; ++i) {
        JpegComponent& c = ctx->comp[i];
        for (int sby = 0; sby < c.ssy; ++sby)
          for (int sbx = 0; sbx < c.ssx; ++sbx) {
            const size_t offset = (static_cast<size_t>(mby * c.ssy + sby) * c.stride +
                                   static_cast<size_t>(mbx) * c.ssx + sbx) * 8;
            decode_block(ctx, c, c.pixels.data() + offset);
            if (ctx->error) return;
          }
      }
      const bool last = mby == ctx->mbheight - 1 && mbx == ctx->mbwidth - 1;
      if (!last && ctx->rstinterval && !--rstcount) {
        ctx->bufbits &= 0xF8;
        const int marker = get_bits(ctx, 16);
        if ((marker & 0xFFF8) != 0xFFD0 || (marker & 7) != nextrst) {
          ctx->error = UJ_SYNTAX_ERROR;
          return;
        }
        nextrst = (nextrst + 1) & 7;
        rstcount = ctx->rstinterval;
        for (JpegComponent& c : ctx->comp) c.dcpred = 0;
      }
    }
  }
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
  std::memset(ctx->vlctab, 0, sizeof ctx->vlctab);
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
