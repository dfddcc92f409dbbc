#include <windows.h>

#include <stdlib.h>
#include <string.h>

#include "spelling.h"

#include "files.h"
#include "text.h"

namespace {

// The name as the system matches it when it ignores case: in capitals, in
// the ANSI code page (CharUpperA leaves two-byte characters as they are).
bool Fold(const char* name, char (&out)[NAME_CAP])
{
    if (!CopyText(out, sizeof out, name))
        return false;
    CharUpperA(out);
    return true;
}

uint32_t Hash(const char* s)
{
    uint32_t h = 2166136261u;
    for (; *s != '\0'; ++s)
        h = (h ^ (unsigned char)*s) * 16777619u;
    return h;
}

// The slot of `folded`: where it stands, or the empty one where it would.
size_t Find(const Spellings& s, const char* folded)
{
    size_t mask = s.slotCount - 1;
    for (size_t i = Hash(folded) & mask;; i = (i + 1) & mask) {
        uint32_t at = s.slots[i];
        if (at == 0 || strcmp(s.names + at, folded) == 0)
            return i;
    }
}

bool Grow(Spellings* s)
{
    size_t count = s->slotCount == 0 ? 1024 : s->slotCount * 2;
    uint32_t* slots = (uint32_t*)malloc(count * sizeof(uint32_t));
    if (slots == NULL)
        return false;
    memset(slots, 0, count * sizeof(uint32_t));
    uint32_t* old = s->slots;
    size_t oldCount = s->slotCount;
    s->slots = slots;
    s->slotCount = count;
    for (size_t i = 0; i < oldCount; ++i)
        if (old[i] != 0)
            s->slots[Find(*s, s->names + old[i])] = old[i];
    free(old);
    return true;
}

bool Add(Spellings* s, const char* name)
{
    char folded[NAME_CAP];
    if (!Fold(name, folded))
        return true;  // longer than any listed name: never asked for
    if (s->entries * 2 >= s->slotCount && !Grow(s))
        return false;
    size_t slot = Find(*s, folded);
    if (s->slots[slot] != 0) {
        // A folder never lists one spelling twice.
        s->names[s->slots[slot] - 1] = 1;
        s->any = true;
        return true;
    }
    size_t need = strlen(folded) + 2;
    if (s->used + need > s->cap) {
        size_t cap = s->cap == 0 ? 65536 : s->cap * 2;
        while (cap < s->used + need)
            cap *= 2;
        char* names = (char*)malloc(cap);
        if (names == NULL)
            return false;
        if (s->used > 0)
            memcpy(names, s->names, s->used);
        free(s->names);
        s->names = names;
        s->cap = cap;
    }
    s->names[s->used] = 0;
    memcpy(s->names + s->used + 1, folded, need - 1);
    s->slots[slot] = (uint32_t)(s->used + 1);
    s->used += need;
    ++s->entries;
    return true;
}

}  // namespace

void InitSpellings(Spellings* s)
{
    memset(s, 0, sizeof *s);
}

void FindSpellings(Spellings* s, const char* folder)
{
    char pattern[FOLDER_CAP];
    if (!JoinFilePath(pattern, folder, "\\*", NULL))
        return;
    WIN32_FIND_DATAA fd;
    HANDLE search = FindFirstFileA(pattern, &fd);
    if (search == INVALID_HANDLE_VALUE)
        return;
    bool ok = true;
    do
        ok = Add(s, fd.cFileName);
    while (ok && FindNextFileA(search, &fd));
    FindClose(search);
    if (!ok) {
        FreeSpellings(s);  // unknown: the write after the move still tells
        InitSpellings(s);
    }
}

bool HasOtherSpelling(const Spellings& s, const char* name)
{
    char folded[NAME_CAP];
    if (!s.any || !Fold(name, folded))
        return false;
    uint32_t at = s.slots[Find(s, folded)];
    return at != 0 && s.names[at - 1] != 0;
}

void FreeSpellings(Spellings* s)
{
    free(s->names);
    free(s->slots);
    InitSpellings(s);
}
