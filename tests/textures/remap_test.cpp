/*
 * Checks the byte remap at three levels: a single value, a block of TEXTURE_SIZE bytes and a run
 * of given length. The block test fills a buffer for each case, keeps a copy, remaps in place and
 * compares every byte with what kFrom and kTo give for the copy.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "../../textures/remap.h"

namespace {

// The eight pairs, written out apart from the program's table.
const uint8_t kFrom[8] = { 127, 126, 125, 124, 123, 122, 120, 117 };
// Paired with kFrom by index: 127 becomes 28, 117 becomes 55. No target is also a source, so a
// second pass finds nothing to change.
const uint8_t kTo[8] = { 28, 24, 21, 18, 15, 10, 76, 55 };

TEST(Remap, TableIsTheEightPairsAndNothingElse)
{
    // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int v = 0; v < 256; ++v) {
        uint8_t want = (uint8_t)v;
        for (int k = 0; k < 8; ++k)
            if (v == kFrom[k])
                want = kTo[k];
        EXPECT_EQ(RemappedValue((uint8_t)v), want) << "value " << v;
    }
}

enum Fill { kAll127, kEveryValue, kUnchangedNeighbours, kConvertedAlready };

struct BlockCase {
    const char* what;
    Fill fill;
    int changed;  // positions that must change
};

void FillBlock(uint8_t* block, Fill fill)
{
    for (int i = 0; i < TEXTURE_SIZE; ++i) {
        switch (fill) {
        case kAll127: block[i] = 127; break;
        case kEveryValue: block[i] = (uint8_t)i; break;
        case kUnchangedNeighbours:
            block[i] = (uint8_t)(i % 3 == 0 ? 118 : i % 3 == 1 ? 119 : 121);
            break;
        // 7 shares no factor with 256, so i * 7 runs through all byte values every 256 positions
        // and the block holds every possible output.
        case kConvertedAlready: block[i] = RemappedValue((uint8_t)(i * 7)); break;
        }
    }
}

const BlockCase kBlockCases[] = {
    { "all 127 becomes all 28", kAll127, TEXTURE_SIZE },
    // 0..255 repeated 256 times: eight positions per cycle.
    { "every value changes in eight positions per cycle", kEveryValue, 8 * 256 },
    { "118, 119 and 121 pass unchanged", kUnchangedNeighbours, 0 },
    { "an already converted block is left as it is", kConvertedAlready, 0 },
};

TEST(Remap, Blocks)
{
    // Static keeps the three blocks off the stack.
    static uint8_t block[TEXTURE_SIZE], before[TEXTURE_SIZE], again[TEXTURE_SIZE];
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.what);
        FillBlock(block, c.fill);
        memcpy(before, block, sizeof block);
        RemapNightLights(block);
        int changed = 0;
        for (int i = 0; i < TEXTURE_SIZE; ++i) {
            if (block[i] != before[i])
                ++changed;
            uint8_t want = before[i];
            for (int k = 0; k < 8; ++k)
                if (before[i] == kFrom[k])
                    want = kTo[k];
            // Stops at the first wrong byte, which also skips the remaining cases.
            ASSERT_EQ(block[i], want) << "position " << i;
        }
        EXPECT_EQ(changed, c.changed);
        if (c.fill == kAll127) {
            EXPECT_EQ(block[0], 28);
            EXPECT_EQ(block[TEXTURE_SIZE - 1], 28);
        }
        // Twice is once.
        memcpy(again, block, sizeof block);
        RemapNightLights(again);
        EXPECT_EQ(memcmp(again, block, sizeof block), 0);
    }
}

TEST(Remap, BytesStopsAtItsCount)
{
    // The last two bytes are convertible, so an overrun would show as 28.
    uint8_t bytes[4] = { 127, 117, 127, 127 };
    RemapBytes(bytes, 2);
    EXPECT_EQ(bytes[0], 28);
    EXPECT_EQ(bytes[1], 55);
    EXPECT_EQ(bytes[2], 127);
    EXPECT_EQ(bytes[3], 127);
}

}  // namespace
