#pragma once

#include <QtGlobal>

// The hot loops of reading, cutting and writing have an SSE2 form and a plain one. Building
// with UMBUCHAR_NO_SIMD takes the plain form on x86 too, so that the tests run it there as
// well and not only on processors without SSE2.
#if defined(__SSE2__) && !defined(UMBUCHAR_NO_SIMD)
#define UMBUCHAR_SSE2
#include <emmintrin.h>
#endif

// The hot loops go through the export in the order it lies in memory, mostly from memory
// rather than the cache, a record at a time; they ask for the bytes this far ahead, a few
// records on.
constexpr qsizetype prefetchDistance = 1024;
