// A folder on the way of a run or a restore whose name the system takes for
// a device (a Linux folder "aux" is one under Wine, opened as the first
// serial port) is never opened: the way cannot be held, it is reported as
// such, and nothing is done. Device names among the files are in the
// conversion and restore tables. Which names are devices is decided on the
// text the system converts a name to, in every code page: the table below.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "../../dialogs/dialogs.h"
#include "../../textures/backup.h"
#include "../../textures/editions.h"
#include "../../textures/restore.h"
#include "../../textures/text.h"
#include "../../textures/wintext.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;

namespace {

std::string Read(const std::string& path)
{
    std::string bytes;
    return ReadFileBytes(path, &bytes) ? bytes : "(none)";
}

struct Place {
    TempDir tmp;
    Edition* ed = NULL;
    std::string install, textures;
    std::vector<std::pair<std::string, std::string>> planted;
    ListHost host;

    ~Place()
    {
        for (const auto& p : planted)
            EXPECT_TRUE(PlantedGone(p.first, p.second)) << p.second;
    }
    // FS98 in `folder` below the temporary folder: "aux" is made from the
    // Unix side, since the Windows calls would make the device.
    void Install(const std::string& folder)
    {
        ResetEditions();
        if (folder == "FS98") {
            MakeDir(tmp / folder);
        } else {
            EXPECT_TRUE(PlantFolder(tmp.path(), folder));
            planted.push_back({ tmp.path(), folder });
        }
        install = tmp / folder;
        textures = install + "\\Texture";
        ed = InstallEdition(EDITION_FS98, install);
        WriteFileBytes(textures + "\\CITY.R8", MakeTexture(kTextureSize, 1));
    }
    // A backup folder `name` in `parent`, made from the Unix side, holding
    // CITY.R8's original; on record as the edition's backup folder.
    std::string Backup(const std::string& parent, const std::string& name)
    {
        EXPECT_TRUE(PlantFolder(parent, name));
        planted.push_back({ parent, name });
        std::string folder = parent + "\\" + name;
        WriteFileBytes(folder + "\\CITY.R8", MakeTexture(kTextureSize, 2));
        RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", folder);
        return folder;
    }
};

struct DeviceCase {
    const char* what;
    bool restore;
    // Makes the folders; the one box the action shows.
    std::function<CaughtBox(Place&)> setup;
};

CaughtBox NotHeld(const std::string& which, const std::string& folder, const char* action,
                  UINT icon)
{
    return { "Folder Error",
             "ERROR : The " + which + " folder " + folder +
                 " is in use and could not be held, so nothing was " + action + ".",
             icon, NULL };
}

TEST(DeviceFolders, AreNeverOpenedAndNothingIsDone)
{
    const DeviceCase cases[] = {
        { "a run: the install folder is named as a device", false,
          [](Place& p) {
              p.Install("aux");
              EstablishBackupFolder(p.ed);
              return NotHeld("texture", p.textures, "converted", MB_ICONINFORMATION);
          } },
        { "a run: the backup folder is named as a device", false,
          [](Place& p) {
              p.Install("FS98");
              std::string backup = p.Backup(p.textures, "COM1");
              EstablishBackupFolder(p.ed);
              return NotHeld("backup", backup, "converted", MB_ICONINFORMATION);
          } },
        { "a restore: the backup folder is named as a device", true,
          [](Place& p) {
              p.Install("FS98");
              return NotHeld("backup", p.Backup(p.textures, "aux"), "restored", MB_ICONERROR);
          } },
        { "a restore: the install folder is named as a device", true,
          [](Place& p) {
              p.Install("Aux");
              MakeDir(p.tmp / "Kept");
              WriteFileBytes(p.tmp / "Kept\\CITY.R8", MakeTexture(kTextureSize, 2));
              RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, "Path", p.tmp / "Kept");
              return NotHeld("texture", p.textures, "restored", MB_ICONERROR);
          } },
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.what);
        RegistrySandbox sandbox;
        Place p;
        CaughtBox want = c.setup(p);
        std::vector<CaughtBox> boxes;
        if (c.restore) {
            BoxCatcher catcher;
            RestoreAndShow(p.ed, p.host.wnd);
            boxes = catcher.boxes;
        } else {
            p.host.Add("CITY.R8");
            boxes = p.host.Convert(p.ed);
        }
        ExpectBoxes(boxes, { want }, p.host.wnd);
        EXPECT_TRUE(Read(p.textures + "\\CITY.R8") == MakeTexture(kTextureSize, 1))
            << "CITY.R8 was changed";
        EXPECT_EQ(ListFiles(p.textures), std::vector<std::string>{ "CITY.R8" });
    }
}

// ---- device names in every code page ---------------------------------------

// The system's own reading of a code page, as the helpers are handed it.
template <UINT cp>
bool LeadIn(unsigned char c)
{
    return IsDBCSLeadByteEx(cp, c) != FALSE;
}

template <UINT cp>
bool WideIn(const char* text, char16_t* out, size_t cap)
{
    return MultiByteToWideChar(cp, 0, text, -1, (WCHAR*)out, (int)cap) > 0;
}

struct CodePage {
    UINT cp;
    LeadByteTest lead;
    WideText wide;
};

// The code pages whose two-byte characters the helpers read whole, and the
// single-byte ones whose bytes B2, B3 and B9 are superscripts (1252) or
// letters (1250, 1251).
const CodePage kCodePages[] = {
    { 1250, LeadIn<1250>, WideIn<1250> }, { 1251, LeadIn<1251>, WideIn<1251> },
    { 1252, LeadIn<1252>, WideIn<1252> }, { 932, LeadIn<932>, WideIn<932> },
    { 936, LeadIn<936>, WideIn<936> },    { 949, LeadIn<949>, WideIn<949> },
    { 950, LeadIn<950>, WideIn<950> },
};

// `text` in code page cp as the system writes it; false when the code page
// has no exact form of it.
bool InCodePage(UINT cp, const std::u16string& text, std::string* out)
{
    char bytes[64];
    BOOL lost = FALSE;
    int n = WideCharToMultiByte(cp, WC_NO_BEST_FIT_CHARS, (const WCHAR*)text.c_str(), -1, bytes,
                                sizeof bytes, NULL, &lost);
    if (n <= 0 || lost)
        return false;
    *out = bytes;
    return true;
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    for (unsigned char b : bytes) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X ", b);
        out += hex;
    }
    return out;
}

// The verdict of the helpers in code page cp, and, where cp is the
// system's own, of the program's own reading of it as well.
void ExpectPlain(const CodePage& c, const std::string& name, bool plain)
{
    SCOPED_TRACE("code page " + std::to_string(c.cp) + ": " + Hex(name));
    EXPECT_EQ(IsPlainName(name.c_str(), c.lead, c.wide), plain);
    if (GetACP() == c.cp) {
        EXPECT_EQ(IsPlainName(name.c_str(), AnsiLeadByte, AnsiWide), plain)
            << "as the program reads it";
    }
}

TEST(DeviceNames, TheTableInEveryCodePage)
{
    // Run again in prefixes of other code pages (tests/codepages), where
    // the program's own reading is checked in that one.
    const char* acp = getenv("STEDLITE_ACP");
    if (acp != NULL) {
        ASSERT_EQ(GetACP(), (UINT)atoi(acp));
    }
    // clang-format off
    // A device in every code page that can write it: the superscript one,
    // two and three (two bytes in 949, none at all in 932) count as digits.
    const std::u16string devices[] = {
        u"AUX.R8", u"aux", u"Con .r8", u"NUL.txt.R8", u"prn", u"CONIN$", u"conout$.R8",
        u"COM1.R8", u"lpt9", u"COM0.R8", u"COM\u00b9.R8", u"com\u00b2.r8", u"COM\u00b3",
        u"LPT\u00b9", u"LPT\u00b2.R8", u"lpt\u00b3 .R8",
    };
    // Plain in every code page that can write it.
    const std::u16string plain[] = {
        u"CITY.R8", u"COM10.R8", u"AUXX.R8", u" AUX.R8", u"COM.R8", u"LPT\u2074.R8",
        u"COM\uff11.R8", u"\uff21\uff35\uff38.R8", u"NULL.R8",
    };
    // clang-format on
    for (const CodePage& c : kCodePages) {
        for (const std::u16string& name : devices) {
            std::string bytes;
            if (InCodePage(c.cp, name, &bytes))
                ExpectPlain(c, bytes, false);
        }
        for (const std::u16string& name : plain) {
            std::string bytes;
            if (InCodePage(c.cp, name, &bytes))
                ExpectPlain(c, bytes, true);
        }
    }
    // The same bytes, another character in each code page: the digits of
    // 1252 and 949, letters in 1250 and 1251, half-width katakana in 932.
    const struct {
        UINT cp;
        const char* name;
        bool plain;
    } bytes[] = {
        // clang-format off
        { 1252, "COM\xb9.R8", false }, { 1252, "LPT\xb2.R8", false }, { 1252, "LPT\xb3", false },
        { 949, "COM\xa9\xf6.R8", false }, { 949, "LPT\xa9\xf7.R8", false },
        { 949, "lpt\xa9\xf8", false }, { 949, "COM\xa9\xf9.R8", true },  // superscript four
        { 949, "COM\xb9\xa1.R8", true },
        { 1250, "COM\xb9.R8", true }, { 1250, "LPT\xb2.R8", true }, { 1250, "LPT\xb3.R8", true },
        { 1251, "COM\xb9.R8", true }, { 1251, "LPT\xb2.R8", true }, { 1251, "lpt\xb3", true },
        { 932, "COM\xb9.R8", true }, { 932, "LPT\xb2.R8", true }, { 932, "LPT\xb3", true },
        { 936, "COM\xa9\xf6.R8", true }, { 950, "COM\xa9\xf6.R8", true },
        // clang-format on
    };
    for (const auto& b : bytes) {
        for (const CodePage& c : kCodePages)
            if (c.cp == b.cp)
                ExpectPlain(c, b.name, b.plain);
    }
    // The superscripts are there to be tested where it matters.
    std::string written;
    EXPECT_TRUE(InCodePage(949, u"COM\u00b9", &written) && written == "COM\xa9\xf6")
        << Hex(written);
    EXPECT_TRUE(InCodePage(1252, u"LPT\u00b2", &written) && written == "LPT\xb2") << Hex(written);
}

}  // namespace
