// The night-light remap: eight colour indices of an R8 texture replaced by
// steady ones. No <windows.h>: builds natively for fuzzing and benchmarks.
#ifndef STEDLITE_REMAP_H
#define STEDLITE_REMAP_H

#include <stddef.h>
#include <stdint.h>

// An R8 texture is exactly this many colour-index bytes.
enum { TEXTURE_SIZE = 65536 };

// Rewrites the TEXTURE_SIZE bytes of block in place.
void RemapNightLights(uint8_t* block);

// The same mapping over any length, for callers and tests that hold less.
void RemapBytes(uint8_t* bytes, size_t count);

// The value byte `v` becomes.
uint8_t RemappedValue(uint8_t v);

#endif
