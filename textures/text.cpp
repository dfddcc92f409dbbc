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

namespace {

// Characters the system never allows in a file or folder name (the colon is
// checked apart, since a drive's own colon is allowed). All lie below 0x40,
// so none is ever the second byte of a double-byte character; '|' could be,
// and is left to the system.
bool ForbiddenInPath(unsigned char c)
{
    return c < 32 || c == '"' || c == '<' || c == '>' || c == '?' || c == '*';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool IsAbsoluteFolder(const char* folder)
{
    if (folder == NULL || folder[0] == '\0')
        return false;
    size_t len = strlen(folder);
    for (size_t i = 0; i < len; ++i)
        if (ForbiddenInPath((unsigned char)folder[i]))
            return false;
    if (folder[len - 1] == ' ')
        return false;
    // The only colon a folder may hold is its drive's.
    const char* colon = strchr(folder, ':');
    if (IsDriveLetter(folder[0]) && folder[1] == ':')
        return (folder[2] == '\0' || folder[2] == '\\') && strchr(folder + 2, ':') == NULL;
    if (colon != NULL || folder[0] != '\\' || folder[1] != '\\')
        return false;
    // "\\server\share": a server name of its own, then a share name.
    const char* server = folder + 2;
    const char* slash = strchr(server, '\\');
    if (slash == NULL || slash == server)
        return false;
    if (slash - server == 1 && server[0] == '.')
        return false;  // "\\.\": the device namespace, no share
    return slash[1] != '\0' && slash[1] != '\\';
}

// ---- Counts as a reader sees them ----

bool FormatCount(char* dst, size_t cap, int n)
{
    if (dst == NULL || cap == 0)
        return false;
    // Digits from the last, a comma before every fourth; unsigned, so that
    // the lowest int has its own magnitude.
    char back[COUNT_CAP];
    size_t len = 0;
    unsigned magnitude = n < 0 ? 0u - (unsigned)n : (unsigned)n;
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            back[len++] = ',';
        back[len++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (n < 0)
        back[len++] = '-';
    if (len >= cap) {
        dst[0] = '\0';
        return false;
    }
    for (size_t i = 0; i < len; ++i)
        dst[i] = back[len - 1 - i];
    dst[len] = '\0';
    return true;
}

bool FillCounts(char* dst, size_t cap, const char* format, const int* counts, int count)
{
    if (dst == NULL || cap == 0)
        return false;
    dst[0] = '\0';
    if (format == NULL)
        return false;
    size_t used = 0;
    int next = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        char number[COUNT_CAP];
        const char* piece = number;
        size_t len = 1;
        if (*c != '%') {
            number[0] = *c;
        } else if (c[1] == '%') {
            number[0] = '%';
            ++c;
        } else if (c[1] == 'd' && next < count && counts != NULL &&
                   FormatCount(number, sizeof number, counts[next])) {
            len = strlen(number);
            ++next;
            ++c;
        } else {
            dst[0] = '\0';
            return false;
        }
        // Room for this piece and the terminator.
        if (len >= cap - used) {
            dst[0] = '\0';
            return false;
        }
        memcpy(dst + used, piece, len);
        used += len;
    }
    dst[used] = '\0';
    return true;
}
