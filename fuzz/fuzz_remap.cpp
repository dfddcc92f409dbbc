// Remap of arbitrary data, checked against the eight pairs written out again
// here, independently of the table in remap.cpp.
#include "remap.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

int ModelValue(int v)
{
    switch (v) {
    case 127: return 28;
    case 126: return 24;
    case 125: return 21;
    case 124: return 18;
    case 123: return 15;
    case 122: return 10;
    case 120: return 76;
    case 117: return 55;
    default: return v;
    }
}

void Check(bool ok)
{
    if (!ok)
        abort();
}

// in = the untouched bytes, out = what the remap made of them.
void CheckAgainstModel(const uint8_t* in, const uint8_t* out, size_t n)
{
    static uint8_t model[256];
    static bool built = false;
    if (!built) {
        for (int v = 0; v < 256; ++v)
            model[v] = (uint8_t)ModelValue(v);
        built = true;
    }
    for (size_t i = 0; i < n; ++i)
        Check(out[i] == model[in[i]]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The single-value look-up, for the value the input starts with.
    if (size > 0)
        Check(RemappedValue(data[0]) == ModelValue(data[0]));

    // Any length through RemapBytes, on a heap copy exactly that long so
    // ASan sees a write past its end.
    std::vector<uint8_t> bytes(data, data + size);
    RemapBytes(bytes.data(), bytes.size());
    CheckAgainstModel(data, bytes.data(), size);

    // Idempotence: a second pass changes nothing.
    std::vector<uint8_t> again(bytes);
    RemapBytes(again.data(), again.size());
    Check(again == bytes);

    // A whole texture: the input repeated (or cut) to TEXTURE_SIZE bytes, in
    // a heap block exactly TEXTURE_SIZE long.
    uint8_t* block = (uint8_t*)malloc(TEXTURE_SIZE);
    uint8_t* copy = (uint8_t*)malloc(TEXTURE_SIZE);
    if (size == 0) {
        for (size_t i = 0; i < TEXTURE_SIZE; ++i)
            block[i] = (uint8_t)i;
    } else {
        for (size_t i = 0; i < TEXTURE_SIZE; i += size)
            memcpy(block + i, data, TEXTURE_SIZE - i < size ? TEXTURE_SIZE - i : size);
    }
    memcpy(copy, block, TEXTURE_SIZE);
    RemapNightLights(block);
    CheckAgainstModel(copy, block, TEXTURE_SIZE);
    memcpy(copy, block, TEXTURE_SIZE);
    RemapNightLights(block);
    Check(memcmp(copy, block, TEXTURE_SIZE) == 0);
    free(copy);
    free(block);
    return 0;
}
