#include "text.h"

#include <string.h>

bool CopyText(char* dst, size_t cap, const char* src)
{
    return JoinText(dst, cap, src, NULL, NULL);
}

bool JoinText(char* dst, size_t cap, const char* a, const char* b, const char* c)
{
    if (dst == NULL || cap == 0)
        return false;
    const char* pieces[3] = { a, b, c };
    size_t used = 0;
    for (const char* piece : pieces) {
        if (piece == NULL)
            continue;
        size_t len = strlen(piece);
        // Room for this piece and the terminator.
        if (len >= cap - used) {
            dst[0] = '\0';
            return false;
        }
        memmove(dst + used, piece, len);
        used += len;
    }
    dst[used] = '\0';
    return true;
}

bool TerminateRegText(char* buf, size_t cap, size_t got)
{
    if (buf == NULL || cap == 0)
        return false;
    if (got > cap) {
        buf[0] = '\0';
        return false;
    }
    const void* zero = memchr(buf, '\0', got);
    if (zero == NULL) {
        if (got == cap) {
            buf[0] = '\0';
            return false;
        }
        buf[got] = '\0';
    }
    return buf[0] != '\0';
}

bool IsPlainName(const char* name)
{
    if (name == NULL || name[0] == '\0')
        return false;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        return false;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/' || *c == ':')
            return false;
    }
    return true;
}
