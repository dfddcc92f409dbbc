// The path and name checks, read a character at a time: in a code page of
// two-byte characters (simulated here as 932's lead bytes) a second byte
// that is a backslash or a letter is part of its character, while a
// single-byte code page reads every byte as it is.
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
        { "COM\xb9.R8", false, false },  // the superscript one of code page 1252
        { "LPT\xb2.R8", false, false },
        { "LPT\xb3", false, false },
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
        EXPECT_EQ(IsPlainName(c.text, Cp932Lead), c.dbcs);
        EXPECT_EQ(IsPlainName(c.text, SingleByte), c.single);
    }
}

TEST(TextChecks, AbsoluteFolders)
{
    const Verdict cases[] = {
        { "C:\\FS98", true, true },
        { kGameSoft, true, true },
        { "C:\\\x83\x5c", true, true },  // ends in the character, not in a backslash
        { "C:\\Game\x83", false, true },   // a lead byte with nothing after it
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
    size_t root932, rootSingle;   // where its folders begin
    size_t first932, firstSingle; // its first backslash after the root, or 0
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
        { "C:\\A\x83\x5c" "B", "C:\\A\x83", 0, 5 },
        { "C:\\x", "", 0, 0 },
    };
    for (const Below& c : cases) {
        SCOPED_TRACE(Shown(c.folder) + " below " + Shown(c.base));
        EXPECT_EQ(BaseLength(c.folder, c.base, Cp932Lead), c.dbcs);
        EXPECT_EQ(BaseLength(c.folder, c.base, SingleByte), c.single);
    }
}

}  // namespace
