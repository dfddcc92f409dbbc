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

const char* NextChar(const char* c, LeadByteTest isLead)
{
    // Every lead byte lies above 0x7F: the test is asked of those alone.
    if ((unsigned char)c[0] >= 0x80 && c[1] != '\0' && isLead((unsigned char)c[0]))
        return c + 2;
    return c + 1;
}

namespace {

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
}

}  // namespace

// In well-formed text the characters the checks below look for, but the
// backslash, can never be second bytes (all lie below 0x40): those are
// looked for byte by byte.
bool IsWellFormed(const char* text, LeadByteTest isLead)
{
    for (const char* c = text; *c != '\0'; ++c) {
        if ((unsigned char)*c >= 0x80 && isLead((unsigned char)*c)) {
            if ((unsigned char)c[1] < 0x40)
                return false;
            ++c;
        }
    }
    return true;
}

namespace {

// Is the UTF-16 text [from, to) the device word `word` (capitals), case
// aside? Only ASCII letters fold: no other character is one of these.
bool IsWord(const char16_t* from, const char16_t* to, const char* word)
{
    size_t n = strlen(word);
    if ((size_t)(to - from) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        char16_t c = from[i];
        if (c >= u'a' && c <= u'z')
            c = (char16_t)(c - u'a' + u'A');
        if (c != (char16_t)(unsigned char)word[i])
            return false;
    }
    return true;
}

// A port's number: a digit, or the superscript one, two or three, whatever
// bytes the code page gives them.
bool IsPortDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || c == 0x00B9 || c == 0x00B2 || c == 0x00B3;
}

}  // namespace

bool IsDeviceNameW(const char16_t* name)
{
    if (name == NULL)
        return false;
    // The word before the first dot or colon, less its ending spaces.
    const char16_t* end = name;
    while (*end != 0 && *end != u'.' && *end != u':')
        ++end;
    while (end > name && end[-1] == u' ')
        --end;
    static const char* const kWords[] = { "CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$" };
    for (const char* word : kWords)
        if (IsWord(name, end, word))
            return true;
    return end - name == 4 && (IsWord(name, end - 1, "COM") || IsWord(name, end - 1, "LPT")) &&
           IsPortDigit(end[-1]);
}

bool IsDeviceName(const char* name, WideText toWide)
{
    if (name == NULL)
        return false;
    char16_t wide[FOLDER_CAP];
    if (toWide == NULL || !toWide(name, wide, sizeof wide / sizeof wide[0]))
        return true;
    wide[FOLDER_CAP - 1] = 0;
    return IsDeviceNameW(wide);
}

bool IsPlainName(const char* name, LeadByteTest isLead, WideText toWide)
{
    if (name == NULL || name[0] == '\0' || !IsWellFormed(name, isLead))
        return false;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
        return false;
    if (strchr(name, '/') != NULL || strchr(name, ':') != NULL ||
        NextBackslash(name, isLead) != NULL)
        return false;
    return !IsDeviceName(name, toWide);
}

namespace {

// Characters the system never allows in a file or folder name (the colon is
// checked apart, since a drive's own colon is allowed). All lie below 0x40.
bool ForbiddenInPath(unsigned char c)
{
    return c < 32 || c == '"' || c == '<' || c == '>' || c == '?' || c == '*';
}

bool IsDriveLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

bool IsAbsoluteFolder(const char* folder, LeadByteTest isLead)
{
    if (folder == NULL || folder[0] == '\0' || !IsWellFormed(folder, isLead))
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
    const char* slash = NextBackslash(server, isLead);
    if (slash == NULL || slash == server)
        return false;
    if (slash - server == 1 && server[0] == '.')
        return false;  // "\\.\": the device namespace, no share
    return slash[1] != '\0' && slash[1] != '\\';
}

const char* NextBackslash(const char* from, LeadByteTest isLead)
{
    for (; *from != '\0'; from = NextChar(from, isLead)) {
        if (*from == '\\')
            return from;
    }
    return NULL;
}

size_t PathRootLength(const char* path, LeadByteTest isLead)
{
    // A drive's letter is one byte: a colon is never a second byte.
    if (path[0] != '\0' && path[1] == ':')
        return path[2] == '\\' ? 3 : 2;
    if (path[0] == '\\' && path[1] == '\\') {
        const char* server = NextBackslash(path + 2, isLead);
        if (server == NULL)
            return strlen(path);
        const char* share = NextBackslash(server + 1, isLead);
        return share == NULL ? strlen(path) : (size_t)(share - path) + 1;
    }
    return path[0] == '\\' ? 1 : 0;
}

size_t BaseLength(const char* folder, const char* base, LeadByteTest isLead)
{
    if (base[0] == '\0')
        return 0;
    const char* f = folder;
    const char* b = base;
    // Character by character: the same length, and the same character.
    while (*b != '\0') {
        if (*f == '\0')
            return 0;
        const char* nextB = NextChar(b, isLead);
        const char* nextF = NextChar(f, isLead);
        size_t n = (size_t)(nextB - b);
        if ((size_t)(nextF - f) != n)
            return 0;
        if (n == 1 ? Upper(*f) != Upper(*b) : memcmp(f, b, n) != 0)
            return 0;
        f = nextF;
        b = nextB;
    }
    return *f == '\0' || *f == '\\' ? (size_t)(b - base) : 0;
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
