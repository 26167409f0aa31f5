#pragma once

#include <QtGlobal>

#include <cstring>

#include "Simd.h"

// Reading looks at an export 64 bytes at a time. Bit masks (bit k for byte k) tell where in a
// block the few bytes stand that reading cares about; everything between them is passed over
// without a look at each byte. Most blocks hold none but quotes, and a quick look says so.
constexpr qsizetype byteBlockSize = 64;

struct ByteMasks
{
    quint64 quotes = 0;  // a double quote
    quint64 special = 0; // a control byte up to 13 (NUL, a line break, a tab...) or one beyond
                         // ASCII (0x80 and above)
};

#ifdef UMBUCHAR_SSE2
// The bits that `lanes` gives for each sixteen bytes of the block, put together.
template <typename Lanes> quint64 blockMask(const char* block, Lanes lanes)
{
    quint64 mask = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block) + k);
        mask |= quint64(unsigned(_mm_movemask_epi8(lanes(bytes)))) << (16 * k);
    }
    return mask;
}

// Unsigned, a byte is at most 13 where the smaller of it and 13 is the byte itself.
inline __m128i controlLanes(__m128i bytes)
{
    return _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(13)), bytes);
}
#else
// The bits of the bytes of the block that pass `test`.
template <typename Test> quint64 blockMask(const char* block, Test test)
{
    quint64 mask = 0;
    for (int k = 0; k < byteBlockSize; ++k)
        mask |= quint64(test(static_cast<unsigned char>(block[k]))) << k;
    return mask;
}
#endif

// The bytes of the block that are `wanted`.
inline quint64 matchesOfBlock(const char* block, char wanted)
{
#ifdef UMBUCHAR_SSE2
    const __m128i lanes = _mm_set1_epi8(wanted);
    return blockMask(block, [lanes](__m128i bytes) { return _mm_cmpeq_epi8(bytes, lanes); });
#else
    const auto wantedByte = static_cast<unsigned char>(wanted);
    return blockMask(block, [wantedByte](unsigned char byte) { return byte == wantedByte; });
#endif
}

inline quint64 quotesOfBlock(const char* block)
{
    return matchesOfBlock(block, '"');
}

// The masks of the 64 bytes from `block`. Most blocks hold no special byte, which one test for
// all 64 tells; only the others have their special bytes put together bit by bit.
inline ByteMasks masksOfBlock(const char* block)
{
    ByteMasks masks{quotesOfBlock(block), 0};
#ifdef UMBUCHAR_SSE2
    // Signed, the bytes beyond ASCII are below zero: a byte from 14 to 127 is the one that is
    // above 13, found with one comparison.
    const auto* sixteens = reinterpret_cast<const __m128i*>(block);
    const __m128i lastSpecial = _mm_set1_epi8(13);
    __m128i ordinary[4];
    for (int k = 0; k < 4; ++k)
        ordinary[k] = _mm_cmpgt_epi8(_mm_loadu_si128(sixteens + k), lastSpecial);
    const __m128i allOrdinary = _mm_and_si128(_mm_and_si128(ordinary[0], ordinary[1]),
                                              _mm_and_si128(ordinary[2], ordinary[3]));
    if (_mm_movemask_epi8(allOrdinary) == 0xFFFF)
        return masks;
    quint64 ordinaryBits = 0;
    for (int k = 0; k < 4; ++k)
        ordinaryBits |= quint64(unsigned(_mm_movemask_epi8(ordinary[k]))) << (16 * k);
    masks.special = ~ordinaryBits;
#else
    masks.special = blockMask(block, [](unsigned char byte) { return byte <= 13 || byte >= 0x80; });
#endif
    return masks;
}

// The control bytes (up to 13) of the block, or nothing where it holds none, which one test
// for all 64 tells.
inline quint64 controlsOfBlock(const char* block)
{
#ifdef UMBUCHAR_SSE2
    const auto* sixteens = reinterpret_cast<const __m128i*>(block);
    const __m128i smallest =
        _mm_min_epu8(_mm_min_epu8(_mm_loadu_si128(sixteens), _mm_loadu_si128(sixteens + 1)),
                     _mm_min_epu8(_mm_loadu_si128(sixteens + 2), _mm_loadu_si128(sixteens + 3)));
    if (_mm_movemask_epi8(controlLanes(smallest)) == 0)
        return 0;
    return blockMask(block, controlLanes);
#else
    return blockMask(block, [](unsigned char byte) { return byte <= 13; });
#endif
}

// A block of the bytes up to `end`, fewer than 64 at the end of the bytes, copied into a block
// of letters so that nothing beyond them is read.
class LastBlock
{
public:
    LastBlock(const char* from, const char* end)
    {
        std::memset(m_bytes, 'a', sizeof m_bytes);
        std::memcpy(m_bytes, from, size_t(end - from));
    }
    const char* bytes() const { return m_bytes; }

private:
    char m_bytes[byteBlockSize];
};

// Bits 0 to k - 1, for k from 0 to 63: the bytes of a block before byte k.
inline quint64 bitsBefore(int k)
{
    return (quint64(1) << k) - 1;
}

// Whether an odd number of bits is set. The compilers build this from a few plain operations
// (std::popcount would become a call into the runtime library where the processor's own
// instruction may not be assumed).
inline bool oddBitCount(quint64 bits)
{
    return __builtin_parityll(bits) != 0;
}
