// The bounded text helpers against a std::string model. Every destination is
// a heap block exactly `cap` bytes long, so a write one byte past the field
// is an ASan report, not a silent pass.
//
// Input layout: two bytes of capacity, one byte of flags, then the pieces
// a, b, c (split at zero bytes, as C strings are); whatever follows the third
// zero is the raw data of a registry read.
#include "text.h"

#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        abort();
}

// A heap field of exactly cap bytes, filled with a marker so that a result
// left unterminated shows up as a read past the end.
struct Field {
    explicit Field(size_t cap) : cap(cap), p((char*)malloc(cap ? cap : 1)) { memset(p, 'Q', cap); }
    ~Field() { free(p); }
    size_t cap;
    char* p;
};

// A result the field holds: "" on refusal, the model text on success.
void CheckResult(const Field& f, bool ok, bool expectOk, const std::string& expect)
{
    Check(ok == expectOk);
    if (f.cap == 0)
        return;
    if (ok)
        Check(strlen(f.p) == expect.size() && expect.compare(f.p) == 0);
    else
        Check(f.p[0] == '\0');
}

void FuzzJoin(size_t cap, const char* a, const char* b, const char* c)
{
    std::string joined;
    for (const char* piece : { a, b, c })
        if (piece)
            joined += piece;
    {
        Field f(cap);
        bool ok = JoinText(f.p, f.cap, a, b, c);
        CheckResult(f, ok, cap > 0 && joined.size() < cap, joined);
    }
    {
        Field f(cap);
        bool ok = CopyText(f.p, f.cap, a);
        std::string one = a ? a : "";
        CheckResult(f, ok, cap > 0 && one.size() < cap, one);
    }
    // A field that held an earlier, longer text: a refusal still leaves "".
    if (cap > 0) {
        Field f(cap);
        memset(f.p, 'X', cap - 1);
        f.p[cap - 1] = '\0';
        bool ok = JoinText(f.p, f.cap, a, b, c);
        CheckResult(f, ok, joined.size() < cap, joined);
    }
}

// A registry read of `got` bytes into a field of `cap`: raw may hold zeros
// anywhere, or none.
void FuzzRegText(size_t cap, size_t got, const uint8_t* raw, size_t rawSize)
{
    Field f(cap);
    size_t fill = rawSize < cap ? rawSize : cap;
    if (fill)
        memcpy(f.p, raw, fill);
    // What a registry read puts in the field: `got` bytes; the model reads
    // only those.
    std::string data(f.p, got <= cap ? got : 0);
    bool ok = TerminateRegText(f.p, f.cap, got);

    bool expectOk;
    std::string text;
    size_t zero = data.find('\0');
    if (cap == 0 || got > cap) {
        expectOk = false;
    } else if (zero != std::string::npos) {
        text = data.substr(0, zero);
        expectOk = !text.empty();
    } else {
        // No terminator stored: there must be room to add one.
        text = data;
        expectOk = got < cap && !text.empty();
    }
    CheckResult(f, ok, expectOk, expectOk ? text : "");
}

// The lead bytes of code page 932, of 949, and of a single-byte code page.
bool Cp932Lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool Cp949Lead(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

bool NoLead(unsigned char)
{
    return false;
}

typedef bool (*Lead)(unsigned char);

// The system's conversion to UTF-16 in each, as far as device names go:
// in 949 the superscript one, two and three are A9 F6, F7, F8 and every
// other pair a Hangul syllable; in 932 a pair is an ideograph and A1-DF
// half-width katakana; in the single-byte code page (1252 as far as these
// go) a byte is the character of its number. A lead byte with nothing
// after it is one character of its own, as the helpers read it.
std::u16string ModelWide(const std::string& text, Lead lead)
{
    std::u16string wide;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char b = (unsigned char)text[i];
        if (b >= 0x80 && lead(b) && i + 1 < text.size()) {
            unsigned char t = (unsigned char)text[++i];
            if (lead == Cp949Lead && b == 0xA9 && t >= 0xF6 && t <= 0xF8)
                wide += (char16_t)(t == 0xF6 ? 0x00B9 : t == 0xF7 ? 0x00B2 : 0x00B3);
            else if (lead == Cp949Lead)
                wide += (char16_t)(0xAC00 + ((b << 8) | t) % 11172);
            else
                wide += (char16_t)0x4E00;
        } else if (lead == Cp932Lead && b >= 0xA1 && b <= 0xDF) {
            wide += (char16_t)(0xFF61 + (b - 0xA1));
        } else {
            wide += (char16_t)b;
        }
    }
    return wide;
}

template <Lead lead>
bool ToWide(const char* text, char16_t* out, size_t cap)
{
    std::u16string wide = ModelWide(text, lead);
    if (wide.size() + 1 > cap)
        return false;
    std::copy(wide.begin(), wide.end(), out);
    out[wide.size()] = 0;
    return true;
}

struct CodePage {
    Lead lead;
    bool (*wide)(const char*, char16_t*, size_t);
};

const CodePage kCodePages[] = {
    { Cp932Lead, ToWide<Cp932Lead> },
    { Cp949Lead, ToWide<Cp949Lead> },
    { NoLead, ToWide<NoLead> },
};

// Where each character of f starts, read as the system reads it; false when
// a lead byte has no second byte at 0x40 or above.
bool Characters(const std::string& f, Lead lead, std::vector<size_t>* starts)
{
    for (size_t i = 0; i < f.size(); ++i) {
        starts->push_back(i);
        if ((unsigned char)f[i] >= 0x80 && lead((unsigned char)f[i])) {
            if (i + 1 >= f.size() || (unsigned char)f[i + 1] < 0x40)
                return false;
            ++i;
        }
    }
    return true;
}

// The first backslash that starts a character at or after `from`.
size_t FindBackslash(const std::string& f, const std::vector<size_t>& starts, size_t from)
{
    for (size_t at : starts)
        if (at >= from && f[at] == '\\')
            return at;
    return std::string::npos;
}

// The install-folder rule, written once more over std::string: a drive
// ("X:" alone or before a backslash) or a share ("\\server\share"), no
// character a name may not hold, no second colon, no trailing space, and
// text the system reads a character at a time as the model does.
bool ModelAbsolute(const std::string& f, Lead lead)
{
    std::vector<size_t> starts;
    if (f.empty() || !Characters(f, lead, &starts))
        return false;
    if (f.back() == ' ' || f.find_first_of("\"<>?*") != std::string::npos)
        return false;
    for (char ch : f)
        if ((unsigned char)ch < 32)
            return false;
    bool letter = isalpha((unsigned char)f[0]) && (unsigned char)f[0] < 128;
    if (f.size() >= 2 && letter && f[1] == ':')
        return (f.size() == 2 || f[2] == '\\') && f.find(':', 2) == std::string::npos;
    if (f.find(':') != std::string::npos || f.compare(0, 2, "\\\\") != 0)
        return false;
    size_t slash = FindBackslash(f, starts, 2);
    if (slash == std::string::npos || slash == 2 || f.compare(2, slash - 2, ".") == 0)
        return false;
    return slash + 1 < f.size() && f[slash + 1] != '\\';
}

// A device's name: the word before the first dot or colon of the name as
// the system converts it, its ending spaces dropped, ASCII letters in
// capitals; a port's digit may be a superscript one, two or three. A name
// whose conversion does not fit a path field counts as a device.
bool ModelDevice(const std::string& name, Lead lead)
{
    std::u16string wide = ModelWide(name, lead);
    if (wide.size() >= FOLDER_CAP)
        return true;
    std::u16string word;
    for (char16_t c : wide) {
        if (c == u'.' || c == u':')
            break;
        word += c >= u'a' && c <= u'z' ? (char16_t)(c - u'a' + u'A') : c;
    }
    while (!word.empty() && word.back() == u' ')
        word.pop_back();
    for (const char16_t* w : { u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$" })
        if (word == w)
            return true;
    if (word.size() != 4 || (word.compare(0, 3, u"COM") != 0 && word.compare(0, 3, u"LPT") != 0))
        return false;
    char16_t d = word[3];
    return (d >= u'0' && d <= u'9') || d == 0x00B9 || d == 0x00B2 || d == 0x00B3;
}

bool ModelPlain(const std::string& name, Lead lead)
{
    std::vector<size_t> starts;
    if (name.empty() || !Characters(name, lead, &starts) || name == "." || name == "..")
        return false;
    if (name.find_first_of("/:") != std::string::npos ||
        FindBackslash(name, starts, 0) != std::string::npos)
        return false;
    return !ModelDevice(name, lead);
}

void FuzzChecks(const std::string& text)
{
    // Exactly the text's bytes on the heap, so a read past its end shows.
    Field f(text.size() + 1);
    memcpy(f.p, text.c_str(), text.size() + 1);
    for (const CodePage& cp : kCodePages) {
        Check(IsAbsoluteFolder(f.p, cp.lead) == ModelAbsolute(text, cp.lead));
        Check(IsPlainName(f.p, cp.lead, cp.wide) == ModelPlain(text, cp.lead));
        Check(IsDeviceName(f.p, cp.wide) == ModelDevice(text, cp.lead));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    // Capacities up to a little past the largest field, where the edges are.
    size_t cap = (data[0] | (data[1] << 8)) % (FOLDER_CAP + 100);
    uint8_t flags = data[2];
    data += 3;
    size = size - 3;

    // Pieces as owned C strings; a missing piece stays NULL.
    std::string pieces[3];
    bool have[3] = { false, false, false };
    size_t pos = 0;
    for (int i = 0; i < 3 && pos < size; ++i) {
        const uint8_t* end = (const uint8_t*)memchr(data + pos, 0, size - pos);
        size_t len = end ? (size_t)(end - (data + pos)) : size - pos;
        pieces[i].assign((const char*)data + pos, len);
        have[i] = true;
        pos += len + (end ? 1 : 0);
    }
    const char* p[3];
    for (int i = 0; i < 3; ++i)
        p[i] = (have[i] && !(flags & (1 << i))) ? pieces[i].c_str() : NULL;

    FuzzJoin(cap, p[0], p[1], p[2]);
    for (int i = 0; i < 3; ++i)
        if (have[i])
            FuzzChecks(pieces[i]);

    // got runs over 0..cap+2 for this input's raw bytes, with the raw data
    // as given (zeros where the input has them) and with its zeros replaced.
    const uint8_t* raw = data + pos;
    size_t rawSize = size - pos;
    std::vector<uint8_t> noZeros(raw, raw + rawSize);
    for (uint8_t& b : noZeros)
        if (b == 0)
            b = 0x80;
    size_t step = (flags >> 3) + 1;
    for (size_t got = 0; got <= cap + 2; got += step) {
        FuzzRegText(cap, got, raw, rawSize);
        FuzzRegText(cap, got, noZeros.data(), noZeros.size());
    }
    // The edges always.
    for (size_t got : { cap - (cap ? 1 : 0), cap, cap + 1 }) {
        FuzzRegText(cap, got, raw, rawSize);
        FuzzRegText(cap, got, noZeros.data(), noZeros.size());
    }
    return 0;
}
