// The resources of the built Stedlite.exe, read from the PE file as data:
// templates, menu, icons, string table, version record and manifest, all
// English (Australia).
#include <windows.h>

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../../dialogs/messages.h"
#include "../../resources/resource.h"
#include "../../resources/version.h"
#include "../../textures/editions.h"
#include "support.h"

using testsupport::kMainMenu;
using testsupport::kMainMenuPopups;
using testsupport::MenuEntry;

namespace {

// Every lookup made through Data() asks for this language, so a resource compiled under another
// one is not what those tests set out to read.
const WORD kLang = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_AUS);  // 0x0C09
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const DWORD kDialogStyle = DS_MODALFRAME | DS_3DLOOK | DS_CENTER | WS_POPUP | WS_CAPTION |
                           WS_SYSMENU | DS_SETFONT;

// The version as version.h gives it, taken from the macro the version record
// is compiled from rather than from the build's reader of version.h, so that
// a fault in that reader shows here: the four numbers, and the forms the
// exe shows them in.
const unsigned kVersion[4] = { STEDLITE_VERSION_BIN };

std::string VersionText(const char* format, int parts)
{
    // The format must hold as many %u conversions as `parts` says. snprintf cuts a longer result
    // to 95 characters and the terminator instead of writing past the buffer.
    char text[96];
    switch (parts) {
    case 3: snprintf(text, sizeof text, format, kVersion[0], kVersion[1], kVersion[2]); break;
    default:
        snprintf(text, sizeof text, format, kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
        break;
    }
    return text;
}
// The About box's title: major, then minor and release in two digits each.
std::string AboutTitle()
{
    // Only the second and third numbers are padded: 1, 2, 3 gives "Version 1.02.03", while a minor
    // of 12 stays "12".
    return VersionText("Stedlite program  -  Version %u.%02u.%02u", 3);
}
std::string DottedVersion()
{
    return VersionText("%u.%u.%u.%u", 4);
}
std::string RecordVersion()
{
    // The comma-and-space form is compared letter for letter with FileVersion, ProductVersion and
    // STEDLITE_VERSION_STR, so the spacing counts.
    return VersionText("%u, %u, %u, %u", 4);
}

// Fixture that maps the exe once for the whole suite and shares the handle through static members.
// The tests only read through it, so they can run in any order.
class ExeResources : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        path_ = testsupport::StedliteExe();
        // Mapped as data, the exe's code is not run and its imports are not resolved. A failure is
        // only stored here as a NULL handle; SetUp() reports it.
        module_ = LoadLibraryExA(path_.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite()
    {
        if (module_)
            FreeLibrary(module_);
        // Cleared so that a handle already freed cannot pass the check in SetUp().
        module_ = NULL;
    }
    void SetUp() override
    {
        // The path is checked before the handle because an empty path also leaves the handle NULL,
        // and this message names the real cause. A fatal failure here keeps the test body from
        // running.
        ASSERT_FALSE(path_.empty()) << "STEDLITE_EXE is not set";
        ASSERT_NE(module_, (HMODULE)NULL) << path_;
    }

    // The exe's version block as the system's version calls read it, and its
    // fixed part; false when either cannot be read.
    static bool VersionBlock(std::vector<char>* info, VS_FIXEDFILEINFO** fixed)
    {
        // This goes by the file's path, not through module_: the size is asked first, then the
        // block is copied into `info`. On success `*fixed` points into that buffer, so the caller
        // must keep the vector alive and unresized while using it.
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSizeA(path_.c_str(), &handle);
        if (size == 0)
            return false;
        info->assign(size, 0);
        UINT len = 0;
        return GetFileVersionInfoA(path_.c_str(), 0, size, info->data()) &&
               VerQueryValueA(info->data(), "\\", (void**)fixed, &len);
    }

    // The bytes of a resource in the program's language; empty if absent.
    static std::string Data(LPCSTR type, LPCSTR name)
    {
        HRSRC r = FindResourceExA(module_, type, name, kLang);
        if (r == NULL)
            return "";
        HGLOBAL g = LoadResource(module_, r);
        const char* p = (const char*)LockResource(g);
        // Copied by size, not up to a zero byte, because templates and menus are binary and full
        // of zeros. The copy belongs to the caller and does not depend on the mapping.
        return p ? std::string(p, SizeofResource(module_, r)) : "";
    }

    static std::string path_;
    static HMODULE module_;
};

std::string ExeResources::path_;
HMODULE ExeResources::module_;

// ---- dialog templates ---------------------------------------------------------

struct Control {
    int id;
    std::string cls;  // "Button", "Static", "ListBox"...
    std::string text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
};

// A decoded dialog template of either binary form. ParseTemplate() appends to `controls`, so each
// parse needs a fresh object.
struct Template {
    bool extended;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    std::string menu, cls, caption;
    WORD points;
    std::string font;
    std::vector<Control> controls;
};

// A forward cursor over resource bytes. A read past the end yields 0 and clears ok_ for good, so a
// parser can read a run of fields and check ok() once at the end. It keeps a reference to the
// string, which must outlive the reader.
class Reader {
public:
    explicit Reader(const std::string& d) : d_(d) {}
    bool ok() const { return ok_; }
    uint16_t Word()
    {
        uint16_t v = 0;
        Get(&v, 2);
        return v;
    }
    uint32_t Dword()
    {
        uint32_t v = 0;
        Get(&v, 4);
        return v;
    }
    uint8_t Byte()
    {
        uint8_t v = 0;
        Get(&v, 1);
        return v;
    }
    // Reads UTF-16 up to its zero. Characters from 0x80 up become '?', so they cannot match the
    // plain ASCII texts of the designs. A failed read also ends the loop, since Word() then
    // returns 0.
    std::string Wide()
    {
        std::string s;
        for (uint16_t c; ok_ && (c = Word()) != 0;)
            s += c < 0x80 ? (char)c : '?';
        return s;
    }
    // A name or an ordinal (written "#n").
    std::string NameOrOrdinal()
    {
        uint16_t first = Word();
        if (first == 0)
            return "";
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        // The word was neither the empty mark nor the ordinal mark, so it is the first letter of a
        // name; stepping back lets Wide() read it again.
        pos_ -= 2;
        return Wide();
    }
    // Rounds up to a multiple of four counted from the start of the resource: 22 becomes 24, and
    // 24 stays 24. Neither this nor Skip() checks the size; an overrun shows at the next read.
    void AlignDword() { pos_ = (pos_ + 3) & ~(size_t)3; }
    void Skip(size_t n) { pos_ += n; }
    size_t pos() const { return pos_; }

private:
    void Get(void* out, size_t n)
    {
        // A read that does not fit takes nothing and leaves the position where it was. The
        // caller's zero-initialised value is what makes the failed read return 0.
        if (pos_ + n > d_.size()) {
            ok_ = false;
            return;
        }
        memcpy(out, d_.data() + pos_, n);
        pos_ += n;
    }
    const std::string& d_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Brings a window class to one spelling so that it can be compared exactly. A template may store a
// standard class as an ordinal, "#128" for "Button" up to "#133" for "ComboBox", or as a name in
// any letter case. Other classes come back unchanged.
std::string ClassName(const std::string& raw)
{
    // The order is that of the ordinals 0x80 to 0x85, because the array is indexed by the ordinal
    // less 0x80.
    static const char* const kAtoms[] = { "Button",  "Edit",      "Static",
                                          "ListBox", "ScrollBar", "ComboBox" };
    if (raw.size() > 1 && raw[0] == '#') {
        int atom = atoi(raw.c_str() + 1);
        if (atom >= 0x80 && atom <= 0x85)
            return kAtoms[atom - 0x80];
    }
    for (const char* a : kAtoms)
        if (!_stricmp(raw.c_str(), a))
            return a;
    return raw;
}

// Decodes the plain and the extended template into the same structure. The field order must follow
// the binary layout exactly, since one missed or extra read shifts everything after it. It returns
// false when the data ran out, and `t` may then be partly filled.
bool ParseTemplate(const std::string& data, Template* t)
{
    Reader r(data);
    WORD count;
    // An extended template has 0xFFFF as its second word. In the plain form these bytes are the
    // upper half of the style. The size test comes first so that short data is not indexed.
    t->extended = data.size() >= 4 && (uint8_t)data[2] == 0xFF && (uint8_t)data[3] == 0xFF;
    if (t->extended) {
        r.Word();
        r.Word();
        r.Dword();  // help ID
        // The two forms store the styles in opposite order: extended style first here, plain style
        // first in the other branch. The controls below follow the same pattern.
        t->exStyle = r.Dword();
        t->style = r.Dword();
    } else {
        t->style = r.Dword();
        t->exStyle = r.Dword();
    }
    count = r.Word();
    t->x = (short)r.Word();
    t->y = (short)r.Word();
    t->cx = (short)r.Word();
    t->cy = (short)r.Word();
    t->menu = r.NameOrOrdinal();
    t->cls = r.NameOrOrdinal();
    t->caption = r.Wide();
    t->points = 0;
    // The font fields are in the data only when this style bit is set; reading them without it
    // would consume the first control.
    if (t->style & DS_SETFONT) {
        t->points = r.Word();
        if (t->extended) {
            // These expectations also move the reader on: the weight and the italic byte must be
            // read even if nobody compared them, or the font name would start too early. A
            // mismatch is recorded and parsing continues.
            EXPECT_EQ(r.Word(), 0) << "font weight";
            EXPECT_EQ(r.Byte(), 0) << "italic";
            r.Byte();  // character set
        }
        t->font = r.Wide();
    }
    // The count comes from the data, so ok() is tested as well; a truncated template stops the
    // loop instead of adding empty controls up to the count.
    for (WORD i = 0; i < count && r.ok(); ++i) {
        // Each control starts on a four-byte boundary, while the strings before it end at any even
        // offset.
        r.AlignDword();
        Control c;
        if (t->extended) {
            r.Dword();  // help ID
            c.exStyle = r.Dword();
            c.style = r.Dword();
        } else {
            c.style = r.Dword();
            c.exStyle = r.Dword();
        }
        c.x = (short)r.Word();
        c.y = (short)r.Word();
        c.cx = (short)r.Word();
        c.cy = (short)r.Word();
        // The ID has 32 bits in the extended form and 16 in the plain one. Going through short
        // extends the sign, so 0xFFFF becomes -1 and the designs can write -1 for both forms.
        c.id = t->extended ? (int)r.Dword() : (int)(short)r.Word();
        c.cls = ClassName(r.NameOrOrdinal());
        c.text = r.NameOrOrdinal();
        r.Skip(r.Word());  // creation data
        t->controls.push_back(c);
    }
    return r.ok();
}

// What one dialog should look like. The values not listed here, such as position, menu, window
// class and point size, are the same for all the dialogs and are checked as constants in the test.
struct DialogSpec {
    const char* name;
    bool extended;
    DWORD style;
    short cx, cy;
    const char* caption;
    const char* font;
    std::vector<Control> controls;
};

const DWORD kPush = kChild | BS_PUSHBUTTON | WS_TABSTOP;
const DWORD kDefPush = kChild | BS_DEFPUSHBUTTON | WS_TABSTOP;
// A sorted list with multiple selection, shared by the two texture lists. NAMELIST spells out its
// own styles because it must not have LBS_SORT.
const DWORD kConvList = kChild | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                        WS_VSCROLL | WS_BORDER | WS_TABSTOP;

// The expected dialogs, built once on the first call. Each control row gives ID, class, text,
// style, extended style, x, y, width and height. Class names must be spelled as ClassName()
// returns them, and rows must stand in template order, because the test compares by index.
const std::vector<DialogSpec>& Dialogs()
{
    // clang-format off
    static const std::vector<DialogSpec> designs = {
        { "FS98DIALOG1", false, kDialogStyle, 306, 202, "Remove Flicker from FS98 Texture Files",
          "Arial",
          {
              { 2, "Button", "&Close", kPush, 0, 248, 14, 50, 14 },
              { 222, "ListBox", "", kConvList, 0, 15, 17, 120, 163 },
              { -1, "Static", "Textures to be converted", kChild | SS_LEFT | WS_GROUP, 0, 17, 7, 135, 10 },
              { 220, "Button", "&Remove Flickering Night Lights", kPush, 0, 163, 42, 123, 16 },
              { -1, "Button", "Backup Details", kChild | BS_GROUPBOX, 0, 155, 79, 131, 73 },
              { 225, "Button", "&Display Backup Path ...", kPush, 0, 169, 111, 100, 15 },
              { 226, "Button", "&Add Textures", kPush, 0, 156, 165, 66, 14 },
              { 227, "Button", "R&emove Textures", kPush | WS_DISABLED, 0, 223, 165, 66, 14 },
              { 666, "Static", "TICK", WS_CHILD | SS_ICON | SS_CENTERIMAGE | SS_REALSIZEIMAGE, 0,
                143, 40, 18, 20 },
          } },
        { "ADDTEXTURE", true, kDialogStyle & ~DS_3DLOOK, 155, 162, "Add Textures to remove flicker from",
          "MS Sans Serif",
          {
              { 1, "Button", "&Accept", kDefPush, 0, 43, 142, 50, 14 },
              { 2, "Button", "&Cancel", kPush, 0, 99, 142, 50, 14 },
              { 444, "ListBox", "", kConvList, WS_EX_CLIENTEDGE, 3, 19, 147, 116 },
              { -1, "Static", " FS98 Texture files ", kChild | SS_LEFT | SS_SUNKEN, 0, 3, 6, 147, 11 },
          } },
        { "FSPaths", false, kDialogStyle, 283, 95, "Flight Simulator Paths", "MS Sans Serif",
          {
              { 1, "Button", "OK", kDefPush, 0, 117, 74, 50, 14 },
              { -1, "Static", "Flight Simulator 98 Path", kChild | SS_LEFT, 0, 7, 7, 84, 10 },
              { 534, "Static", "", kChild | SS_LEFT | SS_SUNKEN, 0, 7, 49, 269, 13 },
              { -1, "Static", "Flight Simulator 95 Path", kChild | SS_LEFT, 0, 7, 38, 84, 10 },
              { 533, "Static", "", kChild | SS_LEFT | SS_SUNKEN, 0, 7, 17, 269, 13 },
          } },
        // The texts left to us are compared too, so that a change to them is
        // a change someone looked at in the screenshots.
        { "AboutFlicker", false, kDialogStyle, 211, 183, "About Stedlite", "MS Sans Serif",
          {
              { 1, "Button", "OK", kDefPush, 0, 80, 162, 50, 14 },
              { 390, "Static", AboutTitle(), kChild | SS_CENTER, 0, 44, 10, 125, 12 },
              { 391, "Static", "Written by the Stedlite developers", kChild | SS_CENTER, 0, 46, 23, 125, 11 },
              { 392, "Static", "FREEWARE ONLY", kChild | SS_CENTER | SS_SUNKEN, 0, 5, 114, 193, 12 },
              { 396, "Static",
                "Written in C++ against the Win32 API, built with mingw-w64 and tested under Wine.",
                kChild | SS_CENTER, 0, 5, 89, 199, 18 },
              { 393, "Static",
                "The Stedlite developers  -  help is in README.TXT",
                kChild | SS_CENTER, 0, 5, 41, 199, 11 },
              { 787, "Button", "CONDITIONS OF USE", kPush, 0, 15, 134, 178, 16 },
              { -1, "Static", "VANTO", kChild | SS_ICON, 0, 11, 14, 21, 20 },
              { -1, "Static",
                "Untouched textures are kept in the backup folder; Restore copies them back and brings "
                "the flicker back.",
                kChild | SS_CENTER, 0, 5, 60, 199, 22 },
          } },
        { "CONDITIONS", true, kDialogStyle, 269, 236, "CONDITIONS OF USE AND REDISTRIBUTION TERMS",
          "MS Sans Serif",
          {
              { 1, "Button", "OK", kDefPush, 0, 110, 215, 50, 14 },
              { 789, "Static", "", kChild | SS_LEFT | SS_SUNKEN, WS_EX_CLIENTEDGE, 7, 7, 255, 200 },
          } },
        // The whole list of names a job left: in the order reported (not
        // sorted), its keys handed to the dialog for Ctrl+A and Ctrl+C.
        { "NAMELIST", true, kDialogStyle, 200, 196, "Files left as they were", "MS Sans Serif",
          {
              { -1, "Static", "Files left as they were:", kChild | SS_LEFT | WS_GROUP, 0, 7, 7, 186, 10 },
              { 450, "ListBox", "",
                kChild | LBS_EXTENDEDSEL | LBS_WANTKEYBOARDINPUT | LBS_NOINTEGRALHEIGHT | WS_VSCROLL |
                    WS_BORDER | WS_TABSTOP,
                WS_EX_CLIENTEDGE, 7, 19, 186, 150 },
              { 451, "Button", "&Copy", kPush, 0, 89, 175, 50, 14 },
              { 1, "Button", "OK", kDefPush, 0, 143, 175, 50, 14 },
          } },
    };
    // clang-format on
    return designs;
}

TEST_F(ExeResources, DialogTemplatesAreAsDesigned)
{
    // The ASSERT checks end the whole test, so a dialog that is missing, unreadable or has the
    // wrong number of controls keeps the later ones from being compared. The EXPECT checks let it
    // go on.
    for (const DialogSpec& design : Dialogs()) {
        SCOPED_TRACE(design.name);
        std::string data = Data(RT_DIALOG, design.name);
        ASSERT_FALSE(data.empty());
        Template t;
        ASSERT_TRUE(ParseTemplate(data, &t));
        EXPECT_EQ(t.extended, design.extended);
        // Styles are compared as whole values, so an extra bit fails as surely as a missing one;
        // the failure text shows them in hexadecimal.
        EXPECT_EQ(t.style, design.style) << std::hex << t.style;
        EXPECT_EQ(t.exStyle, 0u);
        EXPECT_EQ(t.x, 0);
        EXPECT_EQ(t.y, 0);
        EXPECT_EQ(t.cx, design.cx);
        EXPECT_EQ(t.cy, design.cy);
        EXPECT_EQ(t.menu, "");
        EXPECT_EQ(t.cls, "");
        EXPECT_EQ(t.caption, design.caption);
        EXPECT_EQ(t.points, 8);
        EXPECT_EQ(t.font, design.font);
        // Must be fatal: the loop below indexes both lists by the design's count.
        ASSERT_EQ(t.controls.size(), design.controls.size());
        // In template order, which is the tab order.
        for (size_t i = 0; i < design.controls.size(); ++i) {
            const Control& want = design.controls[i];
            const Control& got = t.controls[i];
            SCOPED_TRACE(testing::Message() << "control " << i << " " << want.text);
            EXPECT_EQ(got.id, want.id);
            EXPECT_EQ(got.cls, want.cls);
            EXPECT_EQ(got.text, want.text);
            EXPECT_EQ(got.style, want.style) << std::hex << got.style << " want " << want.style;
            EXPECT_EQ(got.exStyle, want.exStyle);
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_EQ(got.cx, want.cx);
            EXPECT_EQ(got.cy, want.cy);
        }
    }
}

// ---- menu -----------------------------------------------------------------------

struct MenuItem {
    int popup;  // index of its popup
    std::string text;
    int id;
    bool grayed;
    bool separator;
};

// Walks a two-level menu: each popup has flags and a title but no ID, and each entry below it has
// flags, ID and text. MF_END marks the last member of its level, so the outer loop ends on the
// last popup and the inner one on that popup's last entry.
bool ParseMenu(const std::string& data, std::vector<std::string>* popups,
               std::vector<MenuItem>* items)
{
    Reader r(data);
    if (r.Word() != 0 || r.Word() != 0)  // version, header size
        return false;
    for (bool lastPopup = false; !lastPopup && r.ok();) {
        uint16_t flags = r.Word();
        if (!(flags & MF_POPUP))
            return false;
        lastPopup = (flags & MF_END) != 0;
        popups->push_back(r.Wide());
        for (bool last = false; !last && r.ok();) {
            uint16_t f = r.Word();
            if (f & MF_POPUP)
                return false;  // no nested popups here
            last = (f & MF_END) != 0;
            MenuItem it;
            // The title was pushed just above, so the current popup is the last one: entries of
            // the first popup get 0.
            it.popup = (int)popups->size() - 1;
            it.id = r.Word();
            it.text = r.Wide();
            it.grayed = (f & MF_GRAYED) != 0;
            // A separator may be stored without the flag, as an entry with ID 0 and no text, so
            // both forms count.
            it.separator = (f & MF_SEPARATOR) || (it.id == 0 && it.text.empty());
            items->push_back(it);
        }
    }
    // Demanding that the last byte was reached catches a menu whose end flag comes too early,
    // which would otherwise parse as a shorter menu. Empty data fails through ok().
    return r.ok() && r.pos() == data.size();
}

TEST_F(ExeResources, MenuIsAsDesigned)
{
    std::vector<std::string> popups;
    std::vector<MenuItem> items;
    ASSERT_TRUE(ParseMenu(Data(RT_MENU, "MAINM"), &popups, &items));
    EXPECT_EQ(popups,
              std::vector<std::string>(std::begin(kMainMenuPopups), std::end(kMainMenuPopups)));
    const size_t count = sizeof kMainMenu / sizeof kMainMenu[0];
    ASSERT_EQ(items.size(), count);
    for (size_t i = 0; i < count; ++i) {
        const MenuEntry& want = kMainMenu[i];
        // The expected table marks a separator by a NULL text. Such a row is left before the text
        // is compared, as a string cannot be compared with NULL.
        const bool separator = want.text == NULL;
        SCOPED_TRACE(separator ? "separator" : want.text);
        EXPECT_EQ(items[i].popup, want.popup);
        EXPECT_EQ(items[i].separator, separator);
        if (separator)
            continue;
        EXPECT_EQ(items[i].text, want.text);
        EXPECT_EQ(items[i].id, want.id);
        EXPECT_EQ(items[i].grayed, want.grayed);
    }
}

// ---- icons ------------------------------------------------------------------------

#pragma pack(push, 2)
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// Black and other colours that fit no class are not counted, so the sum can be below the 1024
// pixels of the image.
struct IconPixels {
    int green = 0, grey = 0, red = 0, light = 0, transparent = 0;
};

// One 32 x 32, 16-colour image with its mask; counts the kinds of pixel.
void ReadIcon(const std::string& group, const std::string& name, HMODULE module, IconPixels* px)
{
    ASSERT_GE(group.size(), 6u + sizeof(GroupEntry)) << name;
    WORD type, count;
    // The group header is three words: a reserved one, the type (1 for icons) and the number of
    // images. The entries begin at byte 6.
    memcpy(&type, group.data() + 2, 2);
    memcpy(&count, group.data() + 4, 2);
    EXPECT_EQ(type, 1);
    ASSERT_EQ(count, 1) << name << ": one image";
    GroupEntry e;
    memcpy(&e, group.data() + 6, sizeof e);
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.height, 32);
    EXPECT_EQ(e.colours, 16);
    EXPECT_EQ(e.bits, 4);

    // The group holds only descriptions; the pixels are in a separate RT_ICON resource found by
    // the entry's ID.
    HRSRC r = FindResourceExA(module, RT_ICON, MAKEINTRESOURCEA(e.id), kLang);
    ASSERT_NE(r, (HRSRC)NULL);
    const BYTE* p = (const BYTE*)LockResource(LoadResource(module, r));
    DWORD size = SizeofResource(module, r);
    EXPECT_EQ(size, e.bytes);
    BITMAPINFOHEADER bih;
    // The sum is a 40-byte header, a palette of 16 entries of 4 bytes, 32 colour rows of 16 bytes
    // and 32 mask rows of 4 bytes: 744 bytes in all.
    ASSERT_GE(size, 40u + 64 + 32 * 16 + 32 * 4);
    memcpy(&bih, p, sizeof bih);
    EXPECT_EQ(bih.biWidth, 32);
    EXPECT_EQ(bih.biHeight, 64);  // image and mask
    EXPECT_EQ(bih.biBitCount, 4);
    const RGBQUAD* palette = (const RGBQUAD*)(p + bih.biSize);
    // A row of 32 pixels takes 16 bytes at four bits each and 4 bytes in the one-bit mask. Both
    // are already multiples of four, so no row padding enters the offsets. Rows are stored bottom
    // up in both parts, which does not affect counting.
    const BYTE* colour = p + bih.biSize + 16 * 4;
    const BYTE* mask = colour + 32 * 16;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The highest bit is the leftmost pixel: x = 10 is in byte 1 under 0x80 >> 2 = 0x20. A
            // set bit means the background shows through, so the colour is not looked at.
            if (mask[y * 4 + x / 8] & (0x80 >> (x % 8))) {
                ++px->transparent;
                continue;
            }
            BYTE b = colour[y * 16 + x / 2];
            // Two pixels share a byte, the left one in the upper half: with 0x2A, the even x takes
            // palette entry 2 and the odd x entry 10.
            const RGBQUAD& c = palette[x % 2 ? b & 15 : b >> 4];
            int R = c.rgbRed, G = c.rgbGreen, B = c.rgbBlue;
            // A colour must lead both others by more than 60 to count: (0, 128, 0) is green, (90,
            // 128, 90) is not. Greys need three equal values, and 0xC0 itself still counts as grey
            // rather than light.
            if (G > R + 60 && G > B + 60)
                ++px->green;
            else if (R > G + 60 && R > B + 60)
                ++px->red;
            else if (R == G && G == B && R >= 0x40 && R <= 0xC0)
                ++px->grey;
            else if (R == G && G == B && R > 0xC0)
                ++px->light;
        }
}

TEST_F(ExeResources, IconsAreOne32By32SixteenColourImageEach)
{
    // The thresholds are lower bounds, so an icon may be redrawn as long as its main colours
    // remain; a blank or wrongly coloured image fails.
    IconPixels tick, vanto;
    ReadIcon(Data(RT_GROUP_ICON, "TICK"), "TICK", module_, &tick);
    ReadIcon(Data(RT_GROUP_ICON, "VANTO"), "VANTO", module_, &vanto);
    // A green tick with a grey shadow on a transparent ground.
    EXPECT_GT(tick.green, 60);
    EXPECT_GT(tick.grey, 30);
    EXPECT_GT(tick.transparent, 500);
    // A red aeroplane before a grey-and-white cloud.
    EXPECT_GT(vanto.red, 20);
    EXPECT_GT(vanto.grey + vanto.light, 40);
    EXPECT_GT(vanto.transparent, 100);
}

// ---- version record, manifest, languages -------------------------------------------

TEST_F(ExeResources, VersionRecord)
{
    // The version calls used below take no language, so the record's language is checked here
    // through the resource lookup.
    ASSERT_FALSE(Data(RT_VERSION, MAKEINTRESOURCEA(1)).empty()) << "version record in 0C09";
    std::vector<char> info;
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT len = 0;
    ASSERT_TRUE(VersionBlock(&info, &fixed));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG takes the low word first, hence the swapped order: 1.2 must give 0x00010002, with
    // the major number in the high word.
    EXPECT_EQ(fixed->dwFileVersionMS, (DWORD)MAKELONG(kVersion[1], kVersion[0]));
    EXPECT_EQ(fixed->dwFileVersionLS, (DWORD)MAKELONG(kVersion[3], kVersion[2]));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, (DWORD)VFT_APP);
    EXPECT_EQ(fixed->dwFileOS, (DWORD)VOS__WINDOWS32);

    WORD* translation = NULL;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", (void**)&translation,
                               &len));
    // The length is in bytes: one entry is a pair of words, language and code page. It must be
    // checked before the two words are read.
    ASSERT_EQ(len, 4u) << "one translation entry";
    EXPECT_EQ(translation[0], 0x0C09);
    EXPECT_EQ(translation[1], 0x04B0);

    // Every string the record holds, the free texts naming no one but the project.
    const std::string record = RecordVersion();
    struct {
        const char* name;
        const char* value;
    } strings[] = {
        { "FileDescription", "Stedlite" },
        { "InternalName", "Stedlite" },
        { "ProductName", "Stedlite" },
        { "OriginalFilename", "Stedlite.exe" },
        { "FileVersion", record.c_str() },
        { "ProductVersion", record.c_str() },
        { "CompanyName", "The Stedlite developers" },
        { "LegalCopyright", "Freeware, by the Stedlite developers" },
        { "Comments",
          "Removes the flicker of city and suburb night lights in FS95 and FS98 textures." },
    };
    for (auto& s : strings) {
        char* value = NULL;
        // The key's middle part is the translation pair checked above, written as eight
        // hexadecimal digits: 0C09 followed by 04B0.
        std::string key = std::string("\\StringFileInfo\\0c0904b0\\") + s.name;
        ASSERT_TRUE(VerQueryValueA(info.data(), key.c_str(), (void**)&value, &len)) << s.name;
        EXPECT_STREQ(value, s.value) << s.name;
    }
}

// The version is written once, in version.h: the stringized form the
// record's texts use, and the manifest's, as the About box's title (in the
// template test above) is, follow it.
TEST_F(ExeResources, OneVersionEverywhere)
{
    EXPECT_EQ(std::string(STEDLITE_VERSION_STR), RecordVersion());
    std::string manifest = Data(RT_MANIFEST, MAKEINTRESOURCEA(1));
    // Searches for name and version as one run of text, so the attributes must stay next to each
    // other in this order, with all four numbers joined by dots.
    EXPECT_NE(manifest.find("name=\"Stedlite\" version=\"" + DottedVersion() + "\""),
              std::string::npos)
        << manifest;
}

TEST_F(ExeResources, ManifestIsResourceOne)
{
    // Windows takes an exe's own manifest from resource number 1, so under another number these
    // settings would have no effect. The checks are plain text searches: changed spacing or
    // attribute order fails even when the XML means the same.
    std::string manifest = Data(RT_MANIFEST, MAKEINTRESOURCEA(1));
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("<assembly"), std::string::npos);
    EXPECT_NE(manifest.find("name=\"Stedlite\""), std::string::npos);
    EXPECT_NE(manifest.find("processorArchitecture=\"x86\""), std::string::npos);
    // The elevation the README promises: the simulators' folders need it.
    EXPECT_NE(manifest.find("<requestedExecutionLevel level=\"requireAdministrator\" "
                            "uiAccess=\"false\"/>"),
              std::string::npos)
        << manifest;
    // System DPI awareness, so that Windows 10 and 11 do not stretch the
    // windows as blurred bitmaps (the main window scales its own layout).
    EXPECT_NE(manifest.find("<application xmlns=\"urn:schemas-microsoft-com:asm.v3\">"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/"
                            "WindowsSettings\">true</dpiAware>"),
              std::string::npos)
        << manifest;
    size_t settings = manifest.find("<windowsSettings>");
    size_t aware = manifest.find("<dpiAware");
    // The setting must lie between the opening and closing tags. A missing dpiAware gives npos,
    // the largest value, so the last comparison fails.
    EXPECT_TRUE(settings != std::string::npos && aware > settings &&
                aware < manifest.find("</windowsSettings>"))
        << manifest;
    EXPECT_NE(manifest.find("</assembly>"), std::string::npos);
}

// ---- string table ---------------------------------------------------------------

// The text of `id` in the exe, as the program loads it; "" when absent.
std::string ExeString(HMODULE module, UINT id)
{
    char buf[1024];
    // The system picks the language here, which is why InEnglishAustralia() is a separate check. A
    // text too long for the buffer is cut, and an empty text looks the same as an absent one.
    int n = LoadStringA(module, id, buf, sizeof buf);
    return n > 0 ? std::string(buf, n) : "";
}

// The string table's block that holds `id`, in the program's language.
bool InEnglishAustralia(HMODULE module, UINT id)
{
    // Strings are stored in blocks of 16 numbered from 1: ID 1000 gives 1000 / 16 + 1 = 63, the
    // block for 992 to 1007. It tells that the block exists, not that this ID has a text in it.
    return FindResourceExA(module, RT_STRING, MAKEINTRESOURCEA(id / 16 + 1), kLang) != NULL;
}

TEST_F(ExeResources, StringTableHoldsTheTextsUnderTheirIds)
{
    const struct {
        UINT id;
        const char* text;
    } want[] = {
        { IDS_CAPTION_TASK_COMPLETED, "Task Completed" },
        { IDS_CAPTION_RESTORE, "Restore Flicker files" },
        { IDS_CAPTION_NOT_FOUND_ERROR, "File not found Error" },
        { IDS_NOT_OPENED, "ERROR : The file %scould not be opened." },
        { IDS_NOT_OPENED_UNNAMED, "ERROR : A file could not be opened." },
        { IDS_RESTORE_NOT_OPENED, "ERROR : The file %s could not be opened." },
        { IDS_RUN_PARTLY, "Night light flicker removed from %d of %d textures." },
        { IDS_RUN_RECOVERED_MANY,
          " %d textures left incomplete by an interrupted run were rewritten from the backup folder." },
        { IDS_RESTORE_PARTLY,
          "Restore operation completed, but %d of %d files could not be copied back." },
        { IDS_RESTORE_FILE_LINK,
          "ERROR : The file %s is a link to another place, so it was not restored." },
        { IDS_RESTORE_FILE_LINK_UNNAMED,
          "ERROR : A file is a link to another place, so it was not restored." },
        { IDS_BACKUP_PATH_FS95, "%s" },
    };
    // Compares the wording itself, while the row test further down checks only that the
    // conversions fit the arguments.
    for (const auto& w : want) {
        SCOPED_TRACE(w.text);
        EXPECT_EQ(ExeString(module_, w.id), w.text);
        EXPECT_TRUE(InEnglishAustralia(module_, w.id));
    }
}

// The conversions of a text in order ("%s", "%d", ...), "%%" left out.
std::vector<std::string> Conversions(const std::string& text)
{
    std::vector<std::string> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%')
            continue;
        size_t j = i + 1;
        // Steps over flags, width, precision and length up to the conversion letter, all of which
        // stay in the result: "%5d" is returned whole and so does not equal "%d". As a space is a
        // flag, "50% of" yields "% o", so a percent sign that was not doubled shows up as an
        // unexpected conversion.
        while (j < text.size() && strchr("-+ #0123456789.*hlLqjzt", text[j]) != NULL)
            ++j;
        if (j < text.size() && text[j] != '%')
            found.push_back(text.substr(i, j - i + 1));
        else if (j >= text.size())
            found.push_back(text.substr(i));  // a lone % at the end
        // Continues after the conversion letter. For "%%" this passes the second sign, which would
        // otherwise be taken for the start of a new conversion.
        i = j;
    }
    return found;
}

// Each block of the string table holds 16 IDs: block n the IDs from (n-1)*16.
BOOL CALLBACK OnStringBlock(HMODULE, LPCSTR, LPSTR name, LONG_PTR lp)
{
    if (IS_INTRESOURCE(name))
        ((std::vector<UINT>*)lp)->push_back((UINT)(UINT_PTR)name);
    return TRUE;
}

// What the text of a row must hold for the arguments the show function
// passes it: a wrong format never reaches the formatting call.
TEST_F(ExeResources, EveryMessageTakesWhatItsRowSays)
{
    // Checks both directions: every row must have a fitting text in the exe, and every text in the
    // exe must belong to a row. `known` gathers the IDs of rows and captions for the second half.
    size_t count = 0;
    const MessageRow* rows = MessageRows(&count);
    ASSERT_GT(count, 0u);
    std::set<UINT> known;
    for (size_t i = 0; i < count; ++i) {
        const MessageRow& row = rows[i];
        std::string text = ExeString(module_, row.id);
        SCOPED_TRACE(testing::Message() << "IDS " << row.id << " " << text);
        ASSERT_FALSE(text.empty());
        EXPECT_LT(text.size(), (size_t)MESSAGE_CAP);
        // The set also holds the captions of earlier rows, so a row whose ID has already served as
        // a caption fails here too.
        EXPECT_TRUE(known.insert(row.id).second) << "a second row";
        std::vector<std::string> want;
        switch (row.takes) {
        case TAKES_NOTHING: break;
        case TAKES_NAME: want = { "%s" }; break;
        case TAKES_COUNT: want = { "%d" }; break;
        case TAKES_TWO_COUNTS: want = { "%d", "%d" }; break;
        case TAKES_TWO_NAMES: want = { "%s", "%s" }; break;
        case TAKES_THREE_COUNTS: want = { "%d", "%d", "%d" }; break;
        case TAKES_LIST_COUNT_NAME: want = { "%s", "%d", "%s" }; break;
        }
        // Count, order and exact spelling must all agree: a row that takes a list, a count and a
        // name needs "%s", "%d", "%s" in that sequence.
        EXPECT_EQ(Conversions(text), want);
        if (row.caption != 0) {
            std::string caption = ExeString(module_, row.caption);
            EXPECT_FALSE(caption.empty());
            // A percent sign of any kind is refused in a caption, even a doubled one.
            EXPECT_EQ(caption.find('%'), std::string::npos) << caption;
            EXPECT_TRUE(row.icon == MB_ICONINFORMATION || row.icon == MB_ICONWARNING ||
                        row.icon == MB_ICONERROR || row.icon == MB_ICONQUESTION)
                << row.icon;
            // A question is a question only: it names two folders, or a
            // list of textures with their count and a folder.
            EXPECT_EQ(row.icon == MB_ICONQUESTION,
                      row.takes == TAKES_TWO_NAMES || row.takes == TAKES_LIST_COUNT_NAME)
                << row.icon;
            known.insert(row.caption);
        }
        // A twin is a plain text without a box of its own.
        if (row.unnamed != 0) {
            EXPECT_TRUE(row.takes == TAKES_NAME || row.takes == TAKES_TWO_NAMES ||
                        row.takes == TAKES_LIST_COUNT_NAME)
                << row.takes;
            // The twin must be a row itself, so its own text and conversions are checked when the
            // outer loop reaches it.
            const MessageRow* twin = FindMessage(row.unnamed);
            ASSERT_NE(twin, (const MessageRow*)NULL);
            EXPECT_EQ(twin->caption, 0u);
            // The list's twin still gives the count.
            EXPECT_EQ(twin->takes,
                      row.takes == TAKES_LIST_COUNT_NAME ? TAKES_COUNT : TAKES_NOTHING);
        }
    }
    // Every text of the exe is a row or a caption of one: none the table
    // leaves out.
    std::vector<UINT> blocks;
    EnumResourceNamesA(module_, RT_STRING, OnStringBlock, (LONG_PTR)&blocks);
    EXPECT_FALSE(blocks.empty());
    for (UINT block : blocks) {
        // Tries all 16 IDs of each block found, for example 992 to 1007 for block 63. Unused
        // places in a block load as empty and are passed over.
        for (UINT id = (block - 1) * 16; id < block * 16; ++id) {
            std::string text = ExeString(module_, id);
            if (!text.empty()) {
                EXPECT_EQ(known.count(id), 1u) << "IDS " << id << ": " << text;
            }
        }
    }
}

// Each edition's record names the message that shows its backup folder,
// and that message's caption names the edition.
TEST_F(ExeResources, BackupPathCaptionsAreTheEditionsOwn)
{
    const struct {
        EditionId id;
        const char* caption;
    } editions[] = {
        { EDITION_FS98, "Flight Simulator 98 Backup Path" },
        { EDITION_FS95, "Flight Simulator 95 Backup Path" },
    };
    for (const auto& e : editions) {
        SCOPED_TRACE(e.caption);
        const EditionTraits* t = GetEdition(e.id)->traits;
        // All three messages about an edition's backup folder must carry that edition's caption,
        // so an edition wired to the other one's message fails here. A message without a caption
        // fails too, as no text equals the expected one.
        for (unsigned id :
             { t->backupPathMessage, t->backupGoneMessage, t->backupOutsideMessage }) {
            const MessageRow* m = FindMessage(id);
            ASSERT_NE(m, (const MessageRow*)NULL) << id;
            EXPECT_EQ(ExeString(module_, m->caption), e.caption) << id;
        }
    }
}

// What the enumeration gathers. Languages are kept as one set for the whole exe, so a single
// resource in another language is enough to make it differ from the expected set.
struct Listing {
    std::set<std::string> names;  // "type/name"
    std::set<WORD> langs;
};

std::string Id(LPCSTR s)
{
    // A small integer in place of a pointer is a number, not text, and must not be dereferenced.
    // RT_MENU is 4, so the main menu is listed as "#4/MAINM".
    if (IS_INTRESOURCE(s))
        return "#" + std::to_string((UINT_PTR)s);
    std::string name = s;
    // Names are put in upper case so that the list can be matched whatever case they come in:
    // "FSPaths" is found as "FSPATHS".
    for (char& c : name)
        c = (char)toupper((unsigned char)c);
    return name;
}

// Innermost of three nested callbacks: types lead to names and names to languages. The same `lp`
// is handed down through all of them, and each returns TRUE so that the enumeration goes on to the
// next item.
BOOL CALLBACK OnLang(HMODULE, LPCSTR type, LPCSTR name, WORD lang, LONG_PTR lp)
{
    Listing* l = (Listing*)lp;
    l->names.insert(Id(type) + "/" + Id(name));
    l->langs.insert(lang);
    return TRUE;
}

BOOL CALLBACK OnName(HMODULE m, LPCSTR type, LPSTR name, LONG_PTR lp)
{
    EnumResourceLanguagesA(m, type, name, OnLang, lp);
    return TRUE;
}

BOOL CALLBACK OnType(HMODULE m, LPSTR type, LONG_PTR lp)
{
    EnumResourceNamesA(m, type, OnName, lp);
    return TRUE;
}

TEST_F(ExeResources, EveryResourceIsEnglishAustralia)
{
    Listing l;
    EnumResourceTypesA(module_, OnType, (LONG_PTR)&l);
    // Equality with a set of one also fails when the enumeration found nothing, as the set would
    // then be empty.
    EXPECT_EQ(l.langs, std::set<WORD>{ kLang });
    // Tests presence only; further resources, such as the icon images behind the groups, are
    // allowed. A number after "#" is the resource type or ID, so "#6/#63" is the string block for
    // IDs 992 to 1007.
    for (const char* want :
         { "#14/VANTO", "#14/TICK", "#4/MAINM", "#5/FS98DIALOG1", "#5/ADDTEXTURE", "#5/FSPATHS",
           "#5/ABOUTFLICKER", "#5/CONDITIONS", "#5/NAMELIST", "#16/#1", "#24/#1", "#6/#63" })
        EXPECT_EQ(l.names.count(want), 1u) << want;
}

}  // namespace
