#include "platform/ui/detail/PngUnfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ui::detail {

namespace {

// Sub and Up have no chain between bytes of a row but Sub's own, so plain loops serve; Average and Paeth carry one
// pixel to the next, so their fast forms work a pixel at a time with its bytes side by side.

void unfilterSub(const std::uint8_t* in, std::uint8_t* out, std::size_t n, int bpp) {
    std::memcpy(out, in, std::size_t(bpp) < n ? std::size_t(bpp) : n);
    for (std::size_t i = std::size_t(bpp); i < n; ++i) out[i] = std::uint8_t(in[i] + out[i - std::size_t(bpp)]);
}

void unfilterUp(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = std::uint8_t(in[i] + up[i]);
}

std::uint8_t paethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return std::uint8_t(a);
    return std::uint8_t(pb <= pc ? b : c);
}

void averageBytes(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n, int bpp) {
    for (std::size_t i = 0; i < n; ++i) {
        const int left = i >= std::size_t(bpp) ? out[i - std::size_t(bpp)] : 0;
        out[i] = std::uint8_t(in[i] + ((left + up[i]) >> 1));
    }
}

void paethBytes(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n, int bpp) {
    for (std::size_t i = 0; i < n; ++i) {
        const bool first = i < std::size_t(bpp);
        const int left = first ? 0 : out[i - std::size_t(bpp)], upLeft = first ? 0 : up[i - std::size_t(bpp)];
        out[i] = std::uint8_t(in[i] + paethPredictor(left, up[i], upLeft));
    }
}

#if defined(__SSE2__)

__m128i load32(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

void store32(std::uint8_t* p, __m128i v) {
    const std::int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, 4);
}

// Whole pixels of three or four bytes, each step reading and writing four bytes: the padding takes the last
// step's spare byte.
template <int bpp>
void averagePixels(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i left = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += bpp) {
        const __m128i above = load32(up + i);
        // The rounded-up mean less the bit that rounding added: (left + above) >> 1 in eight bits.
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(left, above), _mm_and_si128(_mm_xor_si128(left, above), one));
        left = _mm_add_epi8(load32(in + i), mean);
        store32(out + i, left);
    }
}

__m128i absolute16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

template <int bpp>
void paethPixels(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;  // left and upper left, sixteen bits a sample
    for (std::size_t i = 0; i < n; i += bpp) {
        const __m128i b = _mm_unpacklo_epi8(load32(up + i), zero);
        const __m128i pa = absolute16(_mm_sub_epi16(b, c));
        const __m128i pb = absolute16(_mm_sub_epi16(a, c));
        const __m128i pc = absolute16(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
        // a where pa <= pb and pa <= pc, else b where pb <= pc, else c.
        const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
        const __m128i notB = _mm_cmpgt_epi16(pb, pc);
        const __m128i bOrC = _mm_or_si128(_mm_andnot_si128(notB, b), _mm_and_si128(notB, c));
        const __m128i predicted = _mm_or_si128(_mm_andnot_si128(notA, a), _mm_and_si128(notA, bOrC));
        const __m128i x = _mm_add_epi8(load32(in + i), _mm_packus_epi16(predicted, zero));
        store32(out + i, x);
        a = _mm_unpacklo_epi8(x, zero);
        c = b;
    }
}

#endif

void unfilterAverage(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n, int bpp) {
#if defined(__SSE2__)
    if (bpp == 3) return averagePixels<3>(in, up, out, n);
    if (bpp == 4) return averagePixels<4>(in, up, out, n);
#endif
    averageBytes(in, up, out, n, bpp);
}

void unfilterPaeth(const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t n, int bpp) {
#if defined(__SSE2__)
    if (bpp == 3) return paethPixels<3>(in, up, out, n);
    if (bpp == 4) return paethPixels<4>(in, up, out, n);
#endif
    paethBytes(in, up, out, n, bpp);
}

}  // namespace

bool unfilterPngRow(int filter, int pixelBytes, const std::uint8_t* filtered, const std::uint8_t* prior,
                    std::uint8_t* out, std::size_t rowBytes) {
    switch (filter) {
    case 0: std::memcpy(out, filtered, rowBytes); return true;
    case 1: unfilterSub(filtered, out, rowBytes, pixelBytes); return true;
    case 2: unfilterUp(filtered, prior, out, rowBytes); return true;
    case 3: unfilterAverage(filtered, prior, out, rowBytes, pixelBytes); return true;
    case 4: unfilterPaeth(filtered, prior, out, rowBytes, pixelBytes); return true;
    default: return false;
    }
}

}  // namespace ui::detail
