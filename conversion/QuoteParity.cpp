#include "QuoteParity.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Quotes make up about a quarter of an export, and every line and record is looked at, so
// sixteen bytes are compared at a time: the comparison results are folded together with
// exclusive or, and only the parity of the folded lanes is looked at in the end.
namespace {

// The parity of the set bits of an eight-bit mask.
bool oddBits(unsigned mask)
{
    mask ^= mask >> 4;
    mask ^= mask >> 2;
    mask ^= mask >> 1;
    return mask & 1;
}

template <typename Char>
bool oddQuotesOneByOne(const Char* begin, const Char* end, bool odd)
{
    for (; begin < end; ++begin)
        odd ^= *begin == Char('"');
    return odd;
}

} // namespace

bool oddQuotes(const char* begin, const char* end)
{
    bool odd = false;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    __m128i folded = _mm_setzero_si128();
    for (; end - begin >= 16; begin += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        folded = _mm_xor_si128(folded, _mm_cmpeq_epi8(bytes, quote));
    }
    const unsigned mask = unsigned(_mm_movemask_epi8(folded));
    odd = oddBits(mask & 0xFF) != oddBits(mask >> 8);
#endif
    return oddQuotesOneByOne(begin, end, odd);
}

bool oddQuotes(const char16_t* begin, const char16_t* end)
{
    bool odd = false;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi16(u'"');
    __m128i folded = _mm_setzero_si128();
    for (; end - begin >= 8; begin += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        folded = _mm_xor_si128(folded, _mm_cmpeq_epi16(units, quote));
    }
    // One bit for each of the eight lanes.
    odd = oddBits(unsigned(_mm_movemask_epi8(_mm_packs_epi16(folded, folded))) & 0xFF);
#endif
    return oddQuotesOneByOne(begin, end, odd);
}
