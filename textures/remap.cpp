#include "remap.h"

namespace {

struct Pair {
    uint8_t from, to;
};

// No replacement is itself a source, so one pass is final and the remap is
// idempotent.
constexpr Pair kNightLights[8] = {
    { 127, 28 }, { 126, 24 }, { 125, 21 }, { 124, 18 },
    { 123, 15 }, { 122, 10 }, { 120, 76 }, { 117, 55 },
};

struct Table {
    uint8_t to[256];
    constexpr Table() : to()
    {
        for (int v = 0; v < 256; ++v)
            to[v] = (uint8_t)v;
        for (const Pair& p : kNightLights)
            to[p.from] = p.to;
    }
};

constexpr Table kTable;

}  // namespace

uint8_t RemappedValue(uint8_t v)
{
    return kTable.to[v];
}

void RemapBytes(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = kTable.to[bytes[i]];
}

void RemapNightLights(uint8_t* block)
{
    RemapBytes(block, TEXTURE_SIZE);
}
