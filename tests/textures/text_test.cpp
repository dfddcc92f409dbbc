// The path and name checks, read a character at a time: in a code page of
// two-byte characters (simulated here as 932's lead bytes) a second byte
// that is a backslash or a letter is part of its character, while a
// single-byte code page reads every byte as it is. Device names are decided
// on the UTF-16 text the system makes of a name (the real conversion in
// every code page is in devices_test.cpp).
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>

#include "../../textures/text.h"

namespace {

bool Cp932Lead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool SingleByte(unsigned char)
{
    return false;
}

// The system's conversion, as far as these names need it. In code page 932
// a character of two bytes is far from ASCII (one ideograph stands for them
// all here) and a byte from A1 to DF is a half-width katakana (B9 is "ru",
// not a digit); in the single-byte code page (1252's upper half as far as
// these names go) each byte is the character of its number, B9 the
// superscript one.
bool Cp932Wide(const char* text, char16_t* out, size_t cap)
{
    size_t n = 0;
    for (const char* c = text;; c = NextChar(c, Cp932Lead)) {
        if (n == cap)
            return false;
        unsigned char b = (unsigned char)*c;
        if (NextChar(c, Cp932Lead) == c + 2)
            out[n++] = 0x4E00;
        else if (b >= 0xA1 && b <= 0xDF)
            out[n++] = (char16_t)(0xFF61 + (b - 0xA1));
        else
            out[n++] = b;
        if (b == 0)
            return true;
    }
}

bool SingleWide(const char* text, char16_t* out, size_t cap)
{
    for (size_t n = 0; n < cap; ++n) {
        out[n] = (unsigned char)text[n];
        if (text[n] == '\0')
            return true;
    }
    return false;
}

bool NoRoom(const char*, char16_t*, size_t)
{
    return false;
}

// In code page 932: "so" is 83 5C, "ra" 83 89, "fu" 83 74, "to" 83 67,
// "hyou" (table) 95 5C.
const char kSora[] = "\x83\x5c\x83\x89.R8";
const char kHyou[] = "\x95\x5c.R8";
const char kGameSoft[] = "C:\\Game\x83\x5c\x83\x74\x83\x67\\FS98";

struct Verdict {
    const char* text;
    bool dbcs;    // in code page 932
    bool single;  // in a single-byte code page
};

std::string Shown(const char* text)
{
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char b = (unsigned char)*c;
        if (b >= 0x80 || b < 0x20) {
            char hex[8];
            snprintf(hex, sizeof hex, "<%02X>", b);
            out += hex;
        } else {
            out += *c;
        }
    }
    return out;
}

TEST(TextChecks, PlainNames)
{
    const Verdict cases[] = {
        { "CITY.R8", true, true },
        { kSora, true, false },  // one byte at a time it holds a backslash
        { kHyou, true, false },
        { "\x83\x5c\\x.R8", false, false },  // a real backslash after the character
        { "a\\b.R8", false, false },
        { "a/b.R8", false, false },
        { "C:X.R8", false, false },
        { "\x83/x.R8", false, false },  // a slash is never a second byte
        { "\x83:x.R8", false, false },
        { "X\x83", false, true },  // a lead byte with nothing after it
        { "", false, false },
        { ".", false, false },
        { "..", false, false },
        { "...R8", true, true },
        // Devices, with any extension, in any case, before spaces or dots.
        { "AUX", false, false },
        { "aux.r8", false, false },
        { "Aux.R8", false, false },
        { "AUX .R8", false, false },
        { "AUX  ", false, false },
        { "aux.", false, false },
        { "AUX..R8", false, false },
        { "NUL.txt.R8", false, false },
        { "con.r8", false, false },
        { "PRN.R8", false, false },
        { "COM1.R8", false, false },
        { "com9.r8", false, false },
        { "COM0.R8", false, false },
        { "LPT1.R8", false, false },
        { "lpt5", false, false },
        // The superscript one, two, three of code page 1252; half-width
        // katakana in 932.
        { "COM\xb9.R8", true, false },
        { "LPT\xb2.R8", true, false },
        { "LPT\xb3", true, false },
        { "CONIN$.R8", false, false },
        { "conout$", false, false },
        // Not devices.
        { "AUXX.R8", true, true },
        { "AU.R8", true, true },
        { "XAUX.R8", true, true },
        { " AUX.R8", true, true },
        { "COM.R8", true, true },
        { "COM10.R8", true, true },
        { "LPTA.R8", true, true },
        { "NULL.R8", true, true },
        { "CONIN.R8", true, true },
        { "CON\x83\x5c.R8", true, false },  // "CON" and a character of two bytes
        { "COM\x83\x41.R8", true, true },   // a two-byte character where a digit would be
    };
    for (const Verdict& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        EXPECT_EQ(IsPlainName(c.text, Cp932Lead, Cp932Wide), c.dbcs);
        EXPECT_EQ(IsPlainName(c.text, SingleByte, SingleWide), c.single);
    }
    // A name the system's conversion cannot take is no plain name.
    EXPECT_FALSE(IsPlainName("CITY.R8", SingleByte, NoRoom));
    EXPECT_TRUE(IsDeviceName("CITY.R8", NoRoom));
}

std::string Shown(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x80 || c < 0x20) {
            char hex[12];
            snprintf(hex, sizeof hex, "<U+%04X>", (unsigned)c);
            out += hex;
        } else {
            out += (char)c;
        }
    }
    return out;
}

// The decision itself, on the UTF-16 the system opens.
TEST(TextChecks, DeviceNamesInUtf16)
{
    const struct {
        std::u16string name;
        bool device;
    } cases[] = {
        { u"COM\u00b9.R8", true },
        { u"com\u00b2", true },
        { u"LPT\u00b3 .r8", true },
        { u"lpt\u00b2.R8", true },
        { u"COM0", true },
        { u"Lpt9.x.R8", true },
        { u"AUX:.r8", true },
        { u"nul", true },
        { u"Prn .R8", true },
        { u"conout$.R8", true },
        { u"CON", true },
        { u"COM\u2074.R8", false },  // superscript four
        { u"COM\u2071.R8", false },
        { u"COM\uff11.R8", false },           // full-width one
        { u"\uff23\uff2f\uff2e.R8", false },  // full-width CON
        { u"COM\u00b9\u00b9.R8", false },
        { u"COM\u00bc.R8", false },  // one quarter
        { u"LPT\u0131", false },
        { u"\u00c1UX.R8", false },
        { u" AUX.R8", false },
        { u"AUX\u00a0.R8", false },  // a no-break space is no space
        { u"COM", false },
        { u"", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.name));
        EXPECT_EQ(IsDeviceNameW(c.name.c_str()), c.device);
    }
}

TEST(TextChecks, AbsoluteFolders)
{
    const Verdict cases[] = {
        { "C:\\FS98", true, true },
        { kGameSoft, true, true },
        { "C:\\\x83\x5c", true, true },   // ends in the character, not in a backslash
        { "C:\\Game\x83", false, true },  // a lead byte with nothing after it
        { "C:\\Game\x83:x", false, false },
        { "C:\\Game\x83\x5c\x83\x74:", false, false },
        { "C:FS98", false, false },
        { "C:\\FS98 ", false, false },
        { "C:\\\x83\x5c ", false, false },
        // A server named with a two-byte character: one byte at a time its
        // backslash ends the server's name and leaves an empty share.
        { "\\\\\x83\x5c\\share", true, false },
        { "\\\\srv\x83\x5c", false, false },  // no share at all
        { "\\\\srv\\sh\x83\x5c", true, true },
        { "\\\\.\\C:", false, false },
        { "\\\\?\\C:\\FS98", false, false },
    };
    for (const Verdict& c : cases) {
        SCOPED_TRACE(Shown(c.text));
        EXPECT_EQ(IsAbsoluteFolder(c.text, Cp932Lead), c.dbcs);
        EXPECT_EQ(IsAbsoluteFolder(c.text, SingleByte), c.single);
    }
}

struct Split {
    const char* path;
    size_t root932, rootSingle;    // where its folders begin
    size_t first932, firstSingle;  // its first backslash after the root, or 0
};

TEST(TextChecks, PathsSplitIntoTheirFolders)
{
    const Split cases[] = {
        { kGameSoft, 3, 3, 13, 8 },
        { "C:\\\x95\x5c\x95\x5c\\x", 3, 3, 7, 4 },
        { "\\\\srv\x83\x5c\\share\\x", 14, 8, 0, 13 },
        { "\\\\srv\\sh\x83\x5c\\x", 11, 10, 0, 10 },
        { "\\\x83\x5c\\x", 1, 1, 3, 2 },
        { "rel\x83\x5c", 0, 0, 0, 4 },
    };
    for (const Split& c : cases) {
        SCOPED_TRACE(Shown(c.path));
        EXPECT_EQ(PathRootLength(c.path, Cp932Lead), c.root932);
        EXPECT_EQ(PathRootLength(c.path, SingleByte), c.rootSingle);
        const char* next = NextBackslash(c.path + c.root932, Cp932Lead);
        EXPECT_EQ(next == NULL ? 0 : (size_t)(next - c.path), c.first932);
        next = NextBackslash(c.path + c.rootSingle, SingleByte);
        EXPECT_EQ(next == NULL ? 0 : (size_t)(next - c.path), c.firstSingle);
    }
}

struct Below {
    const char* folder;
    const char* base;
    size_t dbcs, single;
};

TEST(TextChecks, FoldersBelowABase)
{
    const std::string soft(kGameSoft);
    const std::string texture = soft + "\\Texture";
    const Below cases[] = {
        { texture.c_str(), kGameSoft, soft.size(), soft.size() },
        { kGameSoft, kGameSoft, soft.size(), soft.size() },
        { "c:\\game\x83\x5c\x83\x74\x83\x67\\fs98\\x", kGameSoft, soft.size(), soft.size() },
        { "C:\\FS98X", "C:\\FS98", 0, 0 },
        { "C:\\FS", "C:\\FS98", 0, 0 },
        // 83 41 and 83 61 are two characters: their second bytes are no
        // letters to fold.
        { "C:\\\x83\x41\\x", "C:\\\x83\x61", 0, 5 },
        { "C:\\\x83\x61\\x", "C:\\\x83\x61", 5, 5 },
        // A base that ends in a lead byte alone: the folder's character
        // there is another one.
        { "C:\\A\x83\x5c"
          "B",
          "C:\\A\x83", 0, 5 },
        { "C:\\x", "", 0, 0 },
    };
    for (const Below& c : cases) {
        SCOPED_TRACE(Shown(c.folder) + " below " + Shown(c.base));
        EXPECT_EQ(BaseLength(c.folder, c.base, Cp932Lead), c.dbcs);
        EXPECT_EQ(BaseLength(c.folder, c.base, SingleByte), c.single);
    }
}

}  // namespace
