// Detection on its own, without a window: each state the install value can
// be in, for both editions, read into the record (a stale record of an
// earlier detection included), with what the main window is told.
#include <windows.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "../../textures/editions.h"
#include "support.h"

using namespace testsupport;

namespace {

enum Seeded { kNoKey, kNoValue, kNumber, kText, kTextUnterminated };

struct DetectRow {
    const char* label;
    Seeded seeded;
    std::string value;  // the text stored, for kText and kTextUnterminated
    Detected want;
    bool accepted;  // the value is the install folder
};

TEST(DetectEdition, ReadsAndChecksTheInstallValue)
{
    const std::string fullField = "C:\\" + std::string(296, 'F');  // 299 characters
    const DetectRow rows[] = {
        { "no key", kNoKey, "", DETECTED_NO_KEY, false },
        { "no value", kNoValue, "", DETECTED_NO_FOLDER, false },
        { "a number", kNumber, "", DETECTED_NO_FOLDER, false },
        { "empty", kText, "", DETECTED_NO_FOLDER, false },
        { "a folder", kText, "C:\\Games\\FS98", DETECTED_FOLDER, true },
        { "stored without its terminator", kTextUnterminated, "D:\\FS", DETECTED_FOLDER, true },
        { "a share", kText, "\\\\server\\games", DETECTED_FOLDER, true },
        { "the whole field", kText, fullField, DETECTED_FOLDER, true },
        { "one more than the field", kText, fullField + "F", DETECTED_NO_FOLDER, false },
        { "relative", kText, "FS98", DETECTED_NO_FOLDER, false },
        { "quoted", kText, "\"C:\\FS98\"", DETECTED_NO_FOLDER, false },
        { "ended by a space", kText, "C:\\FS98 ", DETECTED_NO_FOLDER, false },
    };
    const struct {
        EditionId id;
        const char* key;
        const char* value;
    } editions[] = {
        { EDITION_FS98, kFs98Key, "Path" },
        { EDITION_FS95, kFs95Key, "InstallDir" },
    };
    for (const auto& e : editions) {
        for (const DetectRow& row : rows) {
            SCOPED_TRACE(std::string(e.value) + ": " + row.label);
            RegistrySandbox sandbox;
            switch (row.seeded) {
            case kNoKey: break;
            case kNoValue: RegistrySandbox::CreateKey(HKEY_LOCAL_MACHINE, e.key); break;
            case kNumber: {
                DWORD number = 0x00433A5C;  // bytes that would read as "\:C"
                RegistrySandbox::SetRaw(HKEY_LOCAL_MACHINE, e.key, e.value, REG_DWORD, &number,
                                        sizeof number);
                break;
            }
            case kText:
            case kTextUnterminated:
                RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, e.key, e.value, row.value,
                                           row.seeded == kText);
                break;
            }
            ResetEditions();
            Edition* ed = GetEdition(e.id);
            // What an earlier detection (or a located folder) left.
            ed->present = true;
            strcpy(ed->installFolder, "E:\\Earlier");
            EXPECT_EQ(DetectEdition(ed), row.want);
            EXPECT_EQ(ed->present, row.accepted);
            EXPECT_EQ(std::string(ed->installFolder), row.accepted ? row.value : "");
        }
    }
}

}  // namespace
