// While the real program converts a few thousand textures, and while it
// restores them, another process (this test) tries to rename each folder it
// works in: the restore's own working folder, the backup folder, the
// texture folder and the install folder, innermost first. Had a rename
// succeeded, a link to an outside folder of the same shape would at once
// take the freed name, as an attacker makes it, and the program's later
// paths would lead there. Every rename must fail with a sharing violation,
// the outside folder must stay as it was, every texture and backup must be
// where it belongs, and the boxes must be the usual ones. Once the job has
// ended, with the program still open, the install folder must be free to
// rename again. Each row starts from a fresh install, so that a swap that
// got through spoils no other row.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../../resources/resource.h"
#include "driver.h"
#include "program_support.h"
#include "support.h"

using namespace testsupport;
using e2e::Press;
using e2e::PressExit;
using e2e::StartRestore;
using e2e::StartRun;
using e2e::Stedlite;

namespace {

const int kExtra = 2000;
// The value that records the FS98 backup folder.
const char kBackupValue[] = "Path";

// The textures every row starts from, made once.
const TextureSet& Textures()
{
    return DefaultsAndMore(kExtra);
}

// Restored textures are told by their time of last change: a restore gives
// each the backup's, and the backups are made with this one.
FILETIME OldTime()
{
    SYSTEMTIME st = { 2001, 1, 1, 1, 12, 0, 0, 0 };
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

bool WriteDated(const std::string& path, const std::string& bytes, const FILETIME& changed)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    bool ok = WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, NULL) &&
              done == bytes.size() && SetFileTime(h, NULL, NULL, &changed);
    CloseHandle(h);
    return ok;
}

// Every name directly in a folder (files and folders), upper-cased, sorted.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..")) {
            std::string n = fd.cFileName;
            CharUpperA(&n[0]);
            names.push_back(n);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

// Everything under a folder: relative path to bytes, or to "<folder>" for a
// folder, "<link>" for a link.
void Snapshot(const std::string& folder, const std::string& rel,
              std::map<std::string, std::string>* into)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
            continue;
        std::string path = folder + "\\" + fd.cFileName;
        std::string key = rel + "\\" + fd.cFileName;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            (*into)[key] = "<link>";
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*into)[key] = "<folder>";
            Snapshot(path, key, into);
        } else {
            std::string bytes;
            ReadFileBytes(path, &bytes);
            (*into)[key] = bytes;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> all;
    Snapshot(folder, "", &all);
    return all;
}

size_t CountFiles(const std::string& folder)
{
    return ListFiles(folder).size();
}

// Textures already given back their backup's time of last change.
size_t CountRestored(const std::string& folder)
{
    const FILETIME old = OldTime();
    size_t n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*.R8").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    do {
        if (CompareFileTime(&fd.ftLastWriteTime, &old) == 0)
            ++n;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

// One row's folders, made fresh under its own temporary folder. The install
// folder is FS98 there, or below the folder STEDLITE_RACE_PARENT names (in a
// prefix of another code page, a name whose characters end in the byte of a
// backslash).
struct Install {
    std::string root, top, install, textures, backup, outside, app;
};

std::string RaceParent()
{
    // Read wide and turned into ANSI here: Wine's GetEnvironmentVariableA
    // cuts a text of two-byte characters to its number of characters.
    WCHAR wide[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"STEDLITE_RACE_PARENT", wide, MAX_PATH);
    char name[MAX_PATH];
    if (n == 0 || n >= MAX_PATH ||
        WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, NULL, NULL) == 0)
        return std::string();
    return name;
}

void MakeInstall(const TempDir& tmp, Install* f)
{
    f->root = tmp.path();
    const std::string parent = RaceParent();
    f->top = parent.empty() ? "FS98" : parent;
    if (!parent.empty())
        MakeDir(tmp / parent);
    f->install = tmp / (parent.empty() ? "FS98" : parent + "\\FS98");
    f->textures = f->install + "\\Texture";
    f->backup = f->textures + "\\FlikBack";
    f->outside = tmp / "Outside";
    f->app = tmp / "app";
    MakeDir(f->install);
    MakeDir(f->textures);
    MakeDir(f->app);
    // The outside folder has the install's shape, so that paths built below
    // any swapped folder would find their way into it; the restore's folder
    // for its copies too, whose first name is known ahead.
    MakeDir(f->outside);
    MakeDir(f->outside + "\\Texture");
    MakeDir(f->outside + "\\Texture\\FlikBack");
    MakeDir(f->outside + "\\Texture\\Stedlite.tmp");
    WriteFileBytes(f->outside + "\\KEEP.TXT", "outside");
    WriteFileBytes(f->outside + "\\Texture\\KEEP.R8", MakeTexture(kTextureSize, 90001));
    WriteFileBytes(f->outside + "\\Texture\\FlikBack\\KEEP.R8", MakeTexture(kTextureSize, 90002));
}

// One folder as the attacker goes for it.
struct Swap {
    const char* what;
    std::string folder, moved, outside;
    bool tried = false;
    bool renamed = false;
    bool linked = false;
    DWORD error = 0;
};

std::vector<Swap> Swaps(const Install& f, bool restore)
{
    std::vector<Swap> s(3);
    s[0].what = "backup";
    s[0].folder = f.backup;
    s[0].outside = f.outside + "\\Texture\\FlikBack";
    s[1].what = "Texture";
    s[1].folder = f.textures;
    s[1].outside = f.outside + "\\Texture";
    s[2].what = "install";
    s[2].folder = f.install;
    s[2].outside = f.outside;
    if (restore) {
        // The folder every copy of a restore passes through, innermost.
        Swap working;
        working.what = "working";
        working.folder = f.textures + "\\Stedlite.tmp";
        working.outside = f.outside + "\\Texture\\Stedlite.tmp";
        s.insert(s.begin(), working);
    }
    for (Swap& one : s)
        one.moved = one.folder + ".moved";
    return s;
}

// Puts a link at each freed name the moment its folder, once seen, is
// renamed away, as an attacker's waiting program would. Links can only be
// made on the Linux side under Wine, and a program started for each one
// would come too late: the program goes on by a file or more a millisecond.
// So one Unix watcher is started before the program works, for all the
// folders, and stops when told to (or after a minute).
const char kWatcher[] = "import os, sys, time\n"
                        "ready, stop, gone = sys.argv[1:4]\n"
                        "pairs = list(zip(sys.argv[4::2], sys.argv[5::2]))\n"
                        "seen = set(p[0] for p in pairs if os.path.lexists(p[0]))\n"
                        "open(ready, 'w').close()\n"
                        "end = time.time() + 60\n"
                        "while pairs and not os.path.exists(stop) and time.time() < end:\n"
                        "    for p in list(pairs):\n"
                        "        if os.path.lexists(p[0]):\n"
                        "            seen.add(p[0])\n"
                        "        elif p[0] in seen:\n"
                        "            try:\n"
                        "                os.symlink(p[1], p[0])\n"
                        "                pairs.remove(p)\n"
                        "            except OSError:\n"
                        "                pass\n"
                        "    time.sleep(0.0005)\n"
                        "open(gone, 'w').close()\n";

class Watcher {
public:
    Watcher(const std::string& folder, const std::vector<Swap>& swaps) : folder_(folder)
    {
        std::string script = folder_ + "\\watch.py";
        WriteFileBytes(script, kWatcher);
        std::string cmd = "/usr/bin/python3 \"" + UnixPath(script) + "\"";
        for (const char* f : { "ready", "stop", "gone" })
            cmd += " \"" + UnixPath(folder_ + "\\" + f) + "\"";
        // Outermost first: a name below a folder renamed away is not gone,
        // it waits for its folder's link.
        for (auto s = swaps.rbegin(); s != swaps.rend(); ++s)
            cmd += " \"" + UnixPath(s->folder) + "\" \"" + UnixPath(s->outside) + "\"";
        const std::string ready = folder_ + "\\ready";
        started_ = RunUnix(cmd, [&] { return FileExists(ready); });
    }
    ~Watcher() { Stop(); }
    bool started() const { return started_; }
    // Ends it, and waits until it has.
    void Stop()
    {
        if (!started_)
            return;
        started_ = false;
        WriteFileBytes(folder_ + "\\stop", "");
        const std::string gone = folder_ + "\\gone";
        PumpUntil([&] { return FileExists(gone); }, 5000);
    }

private:
    std::string folder_;
    bool started_ = false;
};

// Innermost first, up to the first rename that gets through: one swap is
// all an attacker needs, and one further out would lead the program's paths
// past the first one's link.
void Attack(std::vector<Swap>* swaps)
{
    for (Swap& s : *swaps) {
        s.tried = true;
        if (MoveFileA(s.folder.c_str(), s.moved.c_str())) {
            s.renamed = true;
            const std::string name = s.folder;
            s.linked = PumpUntil(
                [&] {
                    DWORD a = GetFileAttributesA(name.c_str());
                    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
                },
                2000);
            return;
        }
        s.error = GetLastError();
    }
}

// Puts back what got through, outermost first, once the program is gone.
void Undo(std::vector<Swap>* swaps)
{
    for (auto s = swaps->rbegin(); s != swaps->rend(); ++s) {
        if (!s->renamed)
            continue;
        if (s->linked) {
            const std::string link = s->folder;
            RunUnix("/bin/rm \"" + UnixPath(link) + "\"",
                    [&] { return GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES; });
        }
        MoveFileA(s->moved.c_str(), s->folder.c_str());
    }
}

std::string Outcome(const Swap& s)
{
    if (!s.tried)
        return std::string(s.what) + " not tried";
    if (s.renamed)
        return std::string(s.what) + " RENAMED" + (s.linked ? " and linked" : "");
    return std::string(s.what) + " refused (" + std::to_string(s.error) + ")";
}

// Waits until done() reaches target while the program works on, showing no
// box; false when it ended, showed a box, or did no more for 60 s (a busy
// machine slows it, but it goes on).
bool WaitFor(Stedlite& app, const std::function<size_t()>& done, size_t target, size_t* seen)
{
    DWORD start = GetTickCount();
    size_t last = 0;
    while (GetTickCount() - start < 60000) {
        *seen = done();
        if (*seen >= target)
            return true;
        if (*seen != last) {
            last = *seen;
            start = GetTickCount();
        }
        CaughtBox box;
        if (app.WaitMessageBox(&box, NULL, 0)) {
            fprintf(stderr, "a box came first: %s / %s\n", box.caption.c_str(), box.text.c_str());
            return false;
        }
        if (WaitForSingleObject(app.process(), 0) != WAIT_TIMEOUT)
            return false;
    }
    return false;
}

// Dismisses the program's boxes up to the one with the closing caption.
// A program that keeps reporting (as it would when its paths led nowhere)
// is ended after a dozen boxes.
std::vector<CaughtBox> Boxes(Stedlite& app, const std::string& closing, DWORD* closedAt)
{
    std::vector<CaughtBox> seen;
    while (seen.size() < 12) {
        CaughtBox box;
        if (!app.DismissMessageBox(&box, 60000))
            break;
        seen.push_back(box);
        if (box.caption == closing) {
            *closedAt = GetTickCount();
            return seen;
        }
    }
    app.Kill();
    return seen;
}

enum Operation { RUN, RESTORE };

struct Row {
    Operation op;
    const char* point;
    double fraction;  // of the operation's files done when the swaps are tried
};

TEST(SwappedFolders, NoRenameDuringARunOrARestoreGetsThrough)
{
    RealRegistry registry;
    // A parent named to show a double-byte code page holds there, in its
    // ANSI form, the byte of a backslash inside a character.
    const std::string parent = RaceParent();
    if (!parent.empty()) {
        ASSERT_NE(parent.find('\\'), std::string::npos)
            << "not a double-byte code page: " << GetACP();
        printf("install folders below %s (code page %u)\n", parent.c_str(), GetACP());
    }
    const TextureSet& set = Textures();
    const size_t total = set.names.size();
    std::vector<std::string> sortedNames = set.names;
    std::sort(sortedNames.begin(), sortedNames.end());
    const Row rows[] = {
        { RUN, "early", 0.05 },     { RUN, "middle", 0.5 },     { RUN, "late", 0.85 },
        { RESTORE, "early", 0.05 }, { RESTORE, "middle", 0.5 }, { RESTORE, "late", 0.85 },
    };
    std::vector<std::string> table;
    for (const Row& row : rows) {
        const char* opName = row.op == RUN ? "run" : "restore";
        SCOPED_TRACE(std::string(opName) + ", " + row.point);
        RealRegistry::Clear();
        TempDir tmp;
        Install f;
        MakeInstall(tmp, &f);
        RegistrySandbox::SetString(HKEY_LOCAL_MACHINE, kFs98Key, "Path", f.install);
        if (row.op == RUN) {
            for (size_t i = 0; i < total; ++i)
                ASSERT_TRUE(WriteFileBytes(f.textures + "\\" + set.names[i], set.originals[i]));
        } else {
            // What a finished run leaves: converted textures, their originals
            // in the backup folder, that folder on record.
            MakeDir(f.backup);
            const FILETIME old = OldTime();
            for (size_t i = 0; i < total; ++i) {
                ASSERT_TRUE(WriteFileBytes(f.textures + "\\" + set.names[i], set.converted[i]));
                ASSERT_TRUE(WriteDated(f.backup + "\\" + set.names[i], set.originals[i], old));
            }
            RegistrySandbox::SetString(HKEY_USERS, kSettingsKey, kBackupValue, f.backup);
        }
        const std::map<std::string, std::string> outsideBefore = Snapshot(f.outside);

        std::vector<Swap> swaps = Swaps(f, row.op == RESTORE);
        const size_t target = (size_t)(row.fraction * total);
        size_t atAttack = 0, afterAttack = 0;
        DWORD started = 0, attacked = 0, closed = 0;
        std::vector<CaughtBox> boxes;
        bool movedAfter = false;
        DWORD afterError = 0;
        TempDir watchDir;
        Watcher watcher(watchDir.path(), swaps);
        ASSERT_TRUE(watcher.started()) << "the Unix watcher did not start";
        {
            Stedlite app;
            ASSERT_TRUE(app.Start(f.app));
            HWND dlg = NULL;
            std::function<size_t()> done;
            if (row.op == RUN) {
                // Every texture once: names already listed are not added again.
                dlg = e2e::ListAll(app, total, {});
                ASSERT_NE(dlg, (HWND)NULL);
                done = [&] { return CountFiles(f.backup); };
                StartRun(dlg);
            } else {
                HWND main = app.WaitMainWindow();
                ASSERT_NE(main, (HWND)NULL);
                done = [&] { return CountRestored(f.textures); };
                StartRestore(main);
            }
            started = GetTickCount();
            ASSERT_TRUE(WaitFor(app, done, target, &atAttack))
                << "the " << opName << " did not reach " << target << " files (" << atAttack
                << " seen)";
            attacked = GetTickCount();
            Attack(&swaps);
            watcher.Stop();
            // Still at work after every try: the tries came in the middle of it.
            afterAttack = done();
            boxes = Boxes(app, row.op == RUN ? kRunEndCaption : kRestoreCaption, &closed);
            // Once the job has ended, nothing of it is held: while the
            // program stays open (the dialog of a run too), the user may
            // rename or move the simulator's folder.
            if (WaitForSingleObject(app.process(), 0) == WAIT_TIMEOUT && !boxes.empty() &&
                closed != 0) {
                // The box is gone a moment before the program lets go.
                const std::string away = f.install + ".after";
                PumpUntil(
                    [&] {
                        movedAfter = MoveFileA(f.install.c_str(), away.c_str()) != FALSE;
                        afterError = movedAfter ? 0 : GetLastError();
                        return movedAfter;
                    },
                    5000);
                if (movedAfter)
                    MoveFileA(away.c_str(), f.install.c_str());
            }
            if (WaitForSingleObject(app.process(), 0) == WAIT_TIMEOUT) {
                if (dlg != NULL)
                    Press(dlg, IDCANCEL);
                HWND main = app.WaitMainWindow();
                if (main != NULL)
                    PressExit(main);
                EXPECT_EQ(app.WaitExit(), 0);
            }
        }
        Undo(&swaps);

        char line[512];
        std::string outcomes;
        for (const Swap& s : swaps)
            outcomes += (outcomes.empty() ? "" : ", ") + Outcome(s);
        snprintf(line, sizeof line,
                 "%-7s %-6s: tried at %4zu of %zu files, %5lu ms in, %5lu ms "
                 "before the end; %s",
                 opName, row.point, atAttack, total, (unsigned long)(attacked - started),
                 closed ? (unsigned long)(closed - attacked) : 0ul, outcomes.c_str());
        table.push_back(line);
        printf("%s\n", line);

        EXPECT_LT(afterAttack, total) << "the " << opName << " had ended before the last try";
        for (const Swap& s : swaps)
            EXPECT_TRUE(s.tried && !s.renamed && s.error == ERROR_SHARING_VIOLATION) << Outcome(s);
        EXPECT_TRUE(movedAfter) << "the install folder could not be renamed once the " << opName
                                << " had ended (error " << afterError << ")";
        const std::map<std::string, std::string> outsideAfter = Snapshot(f.outside);
        EXPECT_TRUE(outsideAfter == outsideBefore)
            << "the outside folder was changed: " << outsideAfter.size() << " entries, "
            << outsideBefore.size() << " before";

        // Every texture and backup where it belongs, nothing else left behind.
        std::string top = f.top;
        CharUpperA(&top[0]);
        std::vector<std::string> inRoot = { "APP", top, "OUTSIDE" };
        std::sort(inRoot.begin(), inRoot.end());
        EXPECT_TRUE(Entries(f.root) == inRoot) << "the row's folder holds other names";
        if (f.top != "FS98") {
            EXPECT_EQ(Entries(f.root + "\\" + f.top), std::vector<std::string>{ "FS98" });
        }
        EXPECT_EQ(Entries(f.install), (std::vector<std::string>{ "TEXTURE" }));
        std::vector<std::string> inTexture = sortedNames;
        inTexture.push_back("FLIKBACK");
        std::sort(inTexture.begin(), inTexture.end());
        EXPECT_TRUE(Entries(f.textures) == inTexture) << "the texture folder holds other names";
        EXPECT_TRUE(Entries(f.backup) == sortedNames) << "the backup folder holds other names";
        const std::vector<std::string>& want = row.op == RUN ? set.converted : set.originals;
        int wrongTexture = 0, wrongBackup = 0;
        std::string firstTexture, firstBackup;
        for (size_t i = 0; i < total; ++i) {
            std::string t, b;
            if ((!ReadFileBytes(f.textures + "\\" + set.names[i], &t) || t != want[i]) &&
                wrongTexture++ == 0)
                firstTexture = set.names[i];
            if ((!ReadFileBytes(f.backup + "\\" + set.names[i], &b) || b != set.originals[i]) &&
                wrongBackup++ == 0)
                firstBackup = set.names[i];
        }
        EXPECT_EQ(wrongTexture, 0) << "textures not " << (row.op == RUN ? "converted" : "restored")
                                   << ", first " << firstTexture;
        EXPECT_EQ(wrongBackup, 0) << "backups missing or changed, first " << firstBackup;

        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes.size(), 1u) << ShowBoxes(boxes);
        if (row.op == RUN) {
            EXPECT_EQ(boxes.back().caption, kRunEndCaption);
            EXPECT_EQ(boxes.back().text, "Night light flicker removed.");
        } else {
            EXPECT_EQ(boxes.back().caption, kRestoreCaption);
            EXPECT_EQ(boxes.back().text, Restored((int)total).text);
        }
        EXPECT_EQ(boxes.back().icon, (UINT)MB_ICONINFORMATION) << IconName(boxes.back().icon);
    }
    printf("\n");
    for (const std::string& line : table)
        printf("%s\n", line.c_str());
}

}  // namespace
