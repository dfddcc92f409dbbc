// Times the night-light remap over whole textures, as a run does it.
#include "remap.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <chrono>

int main(int argc, char** argv)
{
    long rounds = argc > 1 ? atol(argv[1]) : 10000;
    // Text that is no number reads as 0 and so gets the default too.
    if (rounds <= 0)
        rounds = 10000;
    static uint8_t block[TEXTURE_SIZE];
    // The product alone repeats every 256 bytes; the added i >> 8 shifts each such stretch by one.
    for (size_t i = 0; i < TEXTURE_SIZE; ++i)
        block[i] = (uint8_t)(i * 131 + (i >> 8));

    unsigned sum = 0;
    auto start = std::chrono::steady_clock::now();
    for (long r = 0; r < rounds; ++r) {
        RemapNightLights(block);
        // Keeps the compiler from dropping repeated passes.
        sum += block[(size_t)r % TEXTURE_SIZE];
        // A remapped block has nothing left to change, so each round plants a value from 117 to
        // 127 for a later pass; 118, 119 and 121 stay as they are.
        block[(size_t)(r * 7919) % TEXTURE_SIZE] = (uint8_t)(117 + r % 11);
    }
    auto stop = std::chrono::steady_clock::now();
    double seconds = std::chrono::duration<double>(stop - start).count();
    double mb = (double)rounds * TEXTURE_SIZE / (1024.0 * 1024.0);
    // Printing sum makes the reads above count as used.
    printf("bench_remap: %ld remaps of %d bytes in %.3f s: %.0f MB/s (%.1f us per texture) [check %u]\n",
           rounds, (int)TEXTURE_SIZE, seconds, seconds > 0 ? mb / seconds : 0.0,
           seconds * 1e6 / (double)rounds, sum);
    return 0;
}
