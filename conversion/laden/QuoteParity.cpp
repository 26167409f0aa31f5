#include "QuoteParity.h"

#include "Simd.h"

bool oddQuotes(QByteArrayView bytes)
{
    const char* begin = bytes.data();
    const char* const end = begin + bytes.size();
    bool odd = false;
#ifdef UMBUCHAR_SSE2
    // Sixteen bytes are compared at a time; the results are folded together with exclusive
    // or, and only the parity of the folded lanes is looked at in the end.
    const __m128i quote = _mm_set1_epi8('"');
    __m128i folded = _mm_setzero_si128();
    for (; end - begin >= 16; begin += 16) {
        const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
        folded = _mm_xor_si128(folded, _mm_cmpeq_epi8(sixteen, quote));
    }
    unsigned lanes = unsigned(_mm_movemask_epi8(folded));
    lanes ^= lanes >> 8;
    lanes ^= lanes >> 4;
    lanes ^= lanes >> 2;
    lanes ^= lanes >> 1;
    odd = lanes & 1;
#endif
    for (; begin < end; ++begin)
        odd ^= *begin == '"';
    return odd;
}
