// Kills the real program at spread moments of a conversion run over a few
// hundred textures. After every kill each original must still exist, in the
// texture folder or in the backup folder. Running again with nothing else
// done must then finish what the kill cut short: every texture converted,
// those the kill left missing or short rewritten from their backups and
// counted in the final message. A restore then brings every texture back
// byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <memory>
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

const int kExtra = 300;

// The textures every kill point starts from, made once.
const TextureSet& Textures()
{
    return DefaultsAndMore(kExtra);
}

struct Fixture {
    std::string install, textures, backup;
    const std::vector<std::string>& names = Textures().names;
    const std::vector<std::string>& originals = Textures().originals;
    const std::vector<std::string>& converted = Textures().converted;
};

void Build(const TempDir& tmp, Fixture* f)
{
    f->install = tmp / "FS98";
    f->textures = f->install + "\\Texture";
    f->backup = f->textures + "\\FlikBack";
    MakeDir(f->install);
    MakeDir(f->textures);
    for (size_t i = 0; i < f->names.size(); ++i)
        ASSERT_TRUE(WriteFileBytes(f->textures + "\\" + f->names[i], f->originals[i]));
}

size_t CountFiles(const std::string& folder)
{
    return ListFiles(folder).size();
}

// Where a kill landed for the texture it aimed at.
enum Landed { LANDED_NOWHERE, LANDED_MISSING, LANDED_SHORT, LANDED_DONE };
const char* const kLandedNames[] = { "nowhere", "missing", "short", "converted" };

// Watches one texture through its conversion and returns at the first
// moment it is seen moved away, being written, or written; LANDED_NOWHERE
// when the program ended or 60 s passed first.
Landed WaitForTexture(Stedlite& app, const std::string& texture, const std::string& backup)
{
    DWORD start = GetTickCount();
    while (WaitForSingleObject(app.process(), 0) == WAIT_TIMEOUT &&
           GetTickCount() - start < 60000) {
        WIN32_FILE_ATTRIBUTE_DATA t;
        if (!GetFileAttributesExA(texture.c_str(), GetFileExInfoStandard, &t))
            return LANDED_MISSING;
        if (t.nFileSizeLow < kTextureSize)
            return LANDED_SHORT;
        // Once the backup exists a whole texture is the converted one.
        if (GetFileAttributesA(backup.c_str()) != INVALID_FILE_ATTRIBUTES)
            return LANDED_DONE;
    }
    return LANDED_NOWHERE;
}

// What a kill left on disk.
struct KillState {
    int lost = 0;  // originals in neither folder
    std::string firstLost;
    int unfinished = 0;                     // backed up, texture missing or short
    int recoverable = 0;                    // backed up whole, texture missing or short
    std::vector<std::string> missingNames;  // backed up, no texture of that name
};

KillState Inspect(const Fixture& f)
{
    KillState s;
    for (size_t i = 0; i < f.names.size(); ++i) {
        std::string a, b;
        bool hasTexture = ReadFileBytes(f.textures + "\\" + f.names[i], &a);
        bool hasBackup = ReadFileBytes(f.backup + "\\" + f.names[i], &b);
        if (a != f.originals[i] && b != f.originals[i]) {
            if (s.lost++ == 0)
                s.firstLost = f.names[i];
        }
        if (!hasBackup)
            continue;
        if (!hasTexture)
            s.missingNames.push_back(f.names[i]);
        if (!hasTexture || a.size() < kTextureSize) {
            ++s.unfinished;
            if (b.size() >= kTextureSize)
                ++s.recoverable;
        }
    }
    return s;
}

// The box that ends a run in which every listed name was converted.
std::string CompletedText(int recovered)
{
    std::string text = "Night light flicker removed.";
    if (recovered == 1)
        text += " 1 texture left incomplete by an interrupted run was rewritten from the backup "
                "folder.";
    else if (recovered > 1)
        text += " " + std::to_string(recovered) +
                " textures left incomplete by an interrupted run were rewritten from the backup "
                "folder.";
    return text;
}

// Lets a started run go to its end, dismissing what it reports; returns the
// boxes seen.
std::vector<CaughtBox> FinishRun(Stedlite& app)
{
    std::vector<CaughtBox> seen;
    for (;;) {
        CaughtBox box;
        if (!app.DismissMessageBox(&box, 60000)) {
            fprintf(stderr, "no message box came; program %s\n",
                    WaitForSingleObject(app.process(), 0) == WAIT_OBJECT_0 ? "ended" : "running");
            break;
        }
        seen.push_back(box);
        if (box.caption == kRunEndCaption)
            break;
    }
    return seen;
}

TEST(KilledRun, NextRunFinishesItAndNoOriginalIsEverLost)
{
    RealRegistry registry;
    const size_t total = 9 + kExtra;
    const size_t listed = total;

    // Kill points: list entries spread over the whole run, the first one
    // included. Each kill comes at the first moment its entry's texture is
    // seen moved away, being written, or written.
    std::vector<size_t> points;
    for (size_t k = 0; k < listed; k += listed / 16)
        points.push_back(k);

    int tried = 0, broken = 0, landed[4] = {}, recoveredTotal = 0, missingTotal = 0, again = 0;
    const size_t spread = points.size();
    for (size_t p = 0; p < points.size(); ++p) {
        const size_t aimed = points[p];
        // A busy machine can hold the watcher back while the run goes on, so
        // that the kill lands only after the run has backed up everything and
        // proves nothing about a cut-short run. Such a point is tried again
        // aimed earlier, on a fresh folder, so that every point still kills a
        // run in the middle of its work.
        const size_t earlier = listed / 8;
        std::unique_ptr<TempDir> tmp;
        std::unique_ptr<Fixture> fp;
        std::string target;
        size_t point = aimed;
        size_t backedUp = 0;
        Landed where = LANDED_NOWHERE;
        for (int attempt = 0;; ++attempt) {
            tmp.reset(new TempDir);
            fp.reset(new Fixture);
            Build(*tmp, fp.get());
            RealRegistry::Clear();
            RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", fp->install);
            MakeDir(*tmp / "app");

            // The kill must land inside the run, on a live program that this
            // kill ends: anything else fails here instead of proving nothing.
            size_t movedBefore = 0;  // names the run moves before the entry aimed at
            {
                Stedlite app;
                ASSERT_TRUE(app.Start(*tmp / "app"));
                HWND dlg = ListAll(app, listed, {});
                ASSERT_NE(dlg, (HWND)NULL);
                // The run goes down the list in order; a name listed twice is
                // moved at its first entry only, so aim at that one.
                std::vector<std::string> order = RemoteListItems(GetDlgItem(dlg, kConvertList));
                ASSERT_EQ(order.size(), listed);
                while (point > 0 && order[point] == order[point - 1])
                    ++point;
                target = order[point];
                for (size_t i = 0; i < point; ++i)
                    movedBefore += i == 0 || order[i] != order[i - 1];
                StartRun(dlg);
                where = WaitForTexture(app, fp->textures + "\\" + target,
                                       fp->backup + "\\" + target);
                ASSERT_NE(where, LANDED_NOWHERE)
                    << "the program ended, or " << target << " was not reached in 60 s";
                ASSERT_TRUE(app.Kill()) << "the program was no longer running at the kill, or "
                                           "ended with its own exit code";
            }
            // Everything before the entry aimed at was backed up, and that
            // entry too, since it was seen moved.
            backedUp = CountFiles(fp->backup);
            ASSERT_GE(backedUp, movedBefore + 1)
                << "the kill came before the run reached its entry";
            if (backedUp < total)
                break;
            // Aimed too late for this machine's pace: never more than a few
            // times, since the first points lie far from the end.
            ASSERT_LT(attempt, 6) << "the kill came after the run had backed up everything, "
                                     "aimed at entry "
                                  << point << " and earlier";
            printf("kill aimed at entry %zu came after the run had backed up everything; "
                   "aimed again earlier\n",
                   point);
            ++again;
            point = point > earlier ? point - earlier : 0;
        }
        const Fixture& f = *fp;
        SCOPED_TRACE("kill at entry " + std::to_string(point) + " (" + target + "), " +
                     kLandedNames[where]);
        ++tried;
        ++landed[where];
        KillState s = Inspect(f);
        if (s.lost)
            ++broken;
        EXPECT_EQ(s.lost, 0) << "first lost: " << s.firstLost;
        // One file is worked on at a time: at most one is left unfinished.
        EXPECT_LE(s.unfinished, 1);
        recoveredTotal += s.recoverable;
        missingTotal += (int)s.missingNames.size();
        printf("kill point %d: entry %zu (%s) seen %s; %zu of %zu backed up, %d to recover "
               "(%d missing), %d originals lost\n",
               tried, point, target.c_str(), kLandedNames[where], backedUp, total, s.recoverable,
               (int)s.missingNames.size(), s.lost);

        // Run again with nothing else done, over the same list: every name
        // converts, the unfinished texture is rewritten from its backup and
        // said to be.
        {
            Stedlite app;
            ASSERT_TRUE(app.Start(*tmp / "app"));
            HWND dlg = ListAll(app, listed, s.missingNames);
            ASSERT_NE(dlg, (HWND)NULL);
            StartRun(dlg);
            std::vector<CaughtBox> seen = FinishRun(app);
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.size(), 1u) << ShowBoxes(seen);
            EXPECT_EQ(seen.back().caption, kRunEndCaption);
            EXPECT_EQ(seen.back().text, CompletedText(s.recoverable));
            EXPECT_EQ(seen.back().icon, (UINT)MB_ICONINFORMATION) << IconName(seen.back().icon);
            int unconverted = 0;
            std::string first;
            for (size_t i = 0; i < f.names.size(); ++i) {
                std::string now;
                if ((!ReadFileBytes(f.textures + "\\" + f.names[i], &now) ||
                     now != f.converted[i]) &&
                    unconverted++ == 0)
                    first = f.names[i];
            }
            EXPECT_EQ(unconverted, 0)
                << "textures missing, short or not converted, first " << first;

            Press(dlg, IDCANCEL);
            HWND main = app.WaitMainWindow();
            StartRestore(main);
            CaughtBox box;
            ASSERT_TRUE(app.DismissMessageBox(&box));
            EXPECT_EQ(box.caption, kRestoreCaption);
            EXPECT_EQ(box.text, Restored((int)f.names.size()).text);
            PressExit(main);
            EXPECT_EQ(app.WaitExit(), 0);
        }
        int differ = 0;
        for (size_t i = 0; i < f.names.size(); ++i) {
            std::string now;
            if (!ReadFileBytes(f.textures + "\\" + f.names[i], &now) || now != f.originals[i])
                ++differ;
        }
        EXPECT_EQ(differ, 0) << "textures not back to their originals after run and restore";
        // A kill most often lands with a texture moved and not yet written;
        // on a busy machine every one may land between two textures, which
        // shows nothing of the recovery. Then more points are tried, a
        // texture later each round, until one leaves a texture to recover.
        if (p + 1 == points.size() && recoveredTotal == 0 && points.size() < 3 * spread)
            points.push_back(points[points.size() - spread] + 1);
    }
    printf("kill points tried: %d (texture seen missing %d, short %d, converted %d), "
           "textures recovered %d (%d of them missing, the others short), points that lost an "
           "original: %d, aimed again earlier: %d\n",
           tried, landed[LANDED_MISSING], landed[LANDED_SHORT], landed[LANDED_DONE], recoveredTotal,
           missingTotal, broken, again);
    // Kills land a moment after they are asked for, most often with a
    // texture moved and not yet written: with none at all the runs after
    // them would have shown nothing of the recovery.
    EXPECT_GT(recoveredTotal, 0) << "no kill left a texture missing or short";
}

}  // namespace
