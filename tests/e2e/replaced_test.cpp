// The real program over 3,000 converted textures of which an add-on update
// then replaced 50 with new files of its own: a run asks once; No changes
// nothing of the 50, Yes keeps their earlier originals aside and converts
// them, and a restore afterwards brings back the current originals.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;
using e2e::ListAll;
using e2e::Press;
using e2e::PressExit;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

const int kReplaced = 50;
const int kFirstReplaced = 1000;  // T1000.R8 on

// The next box, answered with `button`; false when none came.
bool Answer(Stedlite& app, int button, CaughtBox* box)
{
    HWND hwnd = NULL;
    if (!app.WaitMessageBox(box, &hwnd, 120000))
        return false;
    PostMessageA(hwnd, WM_COMMAND, button, 0);
    return PumpUntil([&] { return !IsWindow(hwnd); });
}

// Every file of a folder with a digest of its bytes (3,000 textures' bytes
// twice over would crowd a 32-bit process).
std::map<std::string, size_t> Digests(const std::string& folder)
{
    std::map<std::string, size_t> digests;
    for (const std::string& name : ListFiles(folder)) {
        std::string bytes;
        ReadFileBytes(folder + "\\" + name, &bytes);
        digests[name] = std::hash<std::string>()(bytes) ^ bytes.size();
    }
    return digests;
}

TEST(RealProgram, ReplacedTexturesAreBackedUpAnewAndTheirEarlierOriginalsKept)
{
    RealRegistry registry;
    const TextureSet& set = DefaultsAndMore(3000 - 9);
    const int total = (int)set.names.size();
    TempDir tmp;
    const std::string install = tmp / "FS98";
    const std::string textures = install + "\\Texture";
    const std::string backup = textures + "\\FlikBack";
    MakeDir(install);
    MakeDir(textures);
    for (int i = 0; i < total; ++i)
        ASSERT_TRUE(WriteFileBytes(textures + "\\" + set.names[i], set.originals[i]));
    RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", install);
    MakeDir(tmp / "app");
    Stedlite app;
    ASSERT_TRUE(app.Start(tmp / "app"));
    HWND dlg = ListAll(app, (size_t)total, {});
    ASSERT_NE(dlg, (HWND)NULL);
    StartRun(dlg);
    CaughtBox box;
    ASSERT_TRUE(Answer(app, IDOK, &box));
    ASSERT_EQ(box.text, "Night light flicker removed.");

    // The update: 50 converted textures replaced by new files.
    std::vector<std::string> names, fresh;
    std::vector<int> index;
    for (int k = 0; k < kReplaced; ++k) {
        int i = 9 + kFirstReplaced + k;
        index.push_back(i);
        names.push_back(set.names[i]);
        fresh.push_back(MakeTexture(65536, 5000 + k));
        ASSERT_TRUE(WriteFileBytes(textures + "\\" + names.back(), fresh.back()));
    }
    std::string twenty;
    for (int k = 0; k < 20; ++k)
        twenty += (k > 0 ? ", " : "") + names[k];
    const std::string asked =
        "The backup folder already keeps other files under the names of these textures: " + twenty +
        " and 30 more (50 in all). An add-on or an update has probably replaced them since they "
        "were converted. Move those earlier backups into a new folder in the backup folder, ";

    // No: the question, then the final box naming them; nothing of the 50
    // changes, and no folder is made.
    const std::map<std::string, size_t> texturesBefore = Digests(textures);
    const std::map<std::string, size_t> backupBefore = Digests(backup);
    StartRun(dlg);
    ASSERT_TRUE(Answer(app, IDNO, &box));
    EXPECT_EQ(box.caption, "Replaced Textures");
    EXPECT_STREQ(IconName(box.icon), "question");
    EXPECT_EQ(box.text.compare(0, asked.size(), asked), 0) << box.text;
    // (It offers the whole list of the 50: not wanted here.)
    ASSERT_TRUE(Answer(app, IDNO, &box));
    EXPECT_EQ(box.caption, kRunEndCaption);
    EXPECT_EQ(box.text,
              "Night light flicker removed from 2,950 of 3,000 textures.\n\nNot converted: " +
                  twenty + " and 30 more.\n\nShow the whole list?");
    CaughtBox extra;
    EXPECT_FALSE(app.WaitMessageBox(&extra, NULL, 500)) << "one box more: " << extra.text;
    EXPECT_TRUE(Digests(textures) == texturesBefore) << "a texture changed";
    EXPECT_TRUE(Digests(backup) == backupBefore) << "a backup changed";
    EXPECT_EQ(FolderTree(backup).size(), (size_t)total)
        << "something was made in the backup folder";

    // Yes: the earlier originals moved whole into the folder it named, the
    // 50 new files backed up and converted, the other 2,950 as they were.
    StartRun(dlg);
    ASSERT_TRUE(Answer(app, IDYES, &box));
    EXPECT_EQ(box.caption, "Replaced Textures");
    ASSERT_EQ(box.text.compare(0, asked.size(), asked), 0) << box.text;
    const std::string tail = ", then back up and convert these textures?";
    ASSERT_GT(box.text.size(), asked.size() + tail.size());
    const std::string leaf = box.text.substr(asked.size(),
                                             box.text.size() - asked.size() - tail.size());
    EXPECT_EQ(leaf.compare(0, 18, "Earlier originals "), 0) << leaf;
    ASSERT_TRUE(Answer(app, IDOK, &box));
    EXPECT_EQ(box.text, "Night light flicker removed.");
    EXPECT_FALSE(app.WaitMessageBox(&extra, NULL, 500)) << "one box more: " << extra.text;
    const std::string earlier = backup + "\\" + leaf;
    EXPECT_EQ(ListFiles(earlier), names);
    int wrong = 0;
    for (int k = 0; k < kReplaced; ++k) {
        std::string now, back, before;
        ReadFileBytes(textures + "\\" + names[k], &now);
        ReadFileBytes(backup + "\\" + names[k], &back);
        ReadFileBytes(earlier + "\\" + names[k], &before);
        wrong += before != set.originals[index[k]] || back != fresh[k] || now != Remapped(fresh[k]);
    }
    EXPECT_EQ(wrong, 0) << "replaced textures not converted with their earlier originals kept";
    int changed = 0;
    for (int i = 0; i < total; ++i) {
        if (i >= 9 + kFirstReplaced && i < 9 + kFirstReplaced + kReplaced)
            continue;
        std::string now, back;
        changed += !ReadFileBytes(textures + "\\" + set.names[i], &now) ||
                   now != set.converted[i] || !ReadFileBytes(backup + "\\" + set.names[i], &back) ||
                   back != set.originals[i];
    }
    EXPECT_EQ(changed, 0) << "other textures or their backups changed";
    Press(dlg, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }));

    // A restore brings back the current originals of all 3,000, and looks
    // nowhere inside the folder of earlier backups.
    HWND main = app.WaitMainWindow();
    ASSERT_NE(main, (HWND)NULL);
    StartRestore(main);
    ASSERT_TRUE(Answer(app, IDOK, &box));
    EXPECT_EQ(box.text, "Restore operation completed: 3,000 files copied back.");
    int differ = 0;
    for (int i = 0; i < total; ++i) {
        bool isReplaced = i >= 9 + kFirstReplaced && i < 9 + kFirstReplaced + kReplaced;
        std::string now;
        differ += !ReadFileBytes(textures + "\\" + set.names[i], &now) ||
                  now != (isReplaced ? fresh[i - 9 - kFirstReplaced] : set.originals[i]);
    }
    EXPECT_EQ(differ, 0) << "textures not back to their current originals";
    int earlierChanged = 0;
    for (int k = 0; k < kReplaced; ++k) {
        std::string before;
        earlierChanged += !ReadFileBytes(earlier + "\\" + names[k], &before) ||
                          before != set.originals[index[k]];
    }
    EXPECT_EQ(earlierChanged, 0) << "an earlier original changed";
    PressExit(main);
    EXPECT_EQ(app.WaitExit(), 0);
}

}  // namespace
