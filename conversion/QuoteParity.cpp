#include "QuoteParity.h"

#include "Simd.h"

bool oddQuotes(const char16_t* begin, const char16_t* end)
{
    bool odd = false;
#ifdef UMBUCHAR_SSE2
    // Eight characters are compared at a time; the results are folded together with
    // exclusive or, and only the parity of the folded lanes is looked at in the end.
    const __m128i quote = _mm_set1_epi16(u'"');
    __m128i folded = _mm_setzero_si128();
    for (; end - begin >= 8; begin += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        folded = _mm_xor_si128(folded, _mm_cmpeq_epi16(units, quote));
    }
    unsigned lanes = unsigned(_mm_movemask_epi8(_mm_packs_epi16(folded, folded))) & 0xFF;
    lanes ^= lanes >> 4;
    lanes ^= lanes >> 2;
    lanes ^= lanes >> 1;
    odd = lanes & 1;
#endif
    for (; begin < end; ++begin)
        odd ^= *begin == u'"';
    return odd;
}
