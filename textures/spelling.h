// Names a folder holds in more than one spelling. A folder that tells case
// apart (a Linux disk under Wine, a folder set case-sensitive on Windows)
// can hold CASE.R8 and case.r8 side by side, while the system's calls find
// either one by either name: a texture moved away would leave its name to
// the other file, and its converted form could not be written.
#ifndef STEDLITE_SPELLING_H
#define STEDLITE_SPELLING_H

#include <stddef.h>
#include <stdint.h>

struct Spellings {
    // Each name of the folder in capitals, with one byte before it telling
    // whether the folder holds it in more than one spelling.
    char* names;
    size_t used;
    size_t cap;
    // Open addressing over the names: offset + 1 of each, 0 for none.
    uint32_t* slots;
    size_t slotCount;  // a power of two, or 0
    size_t entries;
    bool any;  // some name is there in more than one spelling
};

void InitSpellings(Spellings* s);

// Lists `folder` once (every entry, folders too) and keeps its names. A
// folder that cannot be listed, or no memory, leaves none known.
void FindSpellings(Spellings* s, const char* folder);

// Does the folder listed hold `name` in more than one spelling?
bool HasOtherSpelling(const Spellings& s, const char* name);

void FreeSpellings(Spellings* s);

#endif
