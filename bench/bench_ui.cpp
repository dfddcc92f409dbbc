// The conversion run, the restore and the add-textures dialog of the program,
// each timed in this process against the bare calls the same work needs,
// in interleaved repetitions; a job and its bare work both end when the box
// that tells of their end appears. Every converted and restored byte is checked
// before a time counts. Run under Wine in a throwaway prefix (bench.sh).
//
//     bench_ui.exe WORKFOLDER REPS RUNCOUNTS RESTORECOUNTS ADDCOUNT
// RUNCOUNTS and RESTORECOUNTS are comma lists (300,3000); a count of 0
// leaves that part out.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../dialogs/dialogs.h"
#include "../resources/resource.h"
#include "../textures/convert.h"
#include "../textures/editions.h"
#include "../dialogs/instance.h"
#include "../textures/restore.h"
#include "../textures/text.h"
#include "figure.h"

namespace {

const char kSettingsKey[] = ".Default\\Software\\VB and VBA Program Settings\\Stedlite";
const char kConvCaption[] = "Remove Flicker from FS98 Texture Files";
const char kAddCaption[] = "Add Textures to remove flicker from";

// The night-light values and what they become, written out apart from the
// program's table so that the checks do not take the remap's word.
uint8_t g_expect[256];

void InitExpect()
{
    const uint8_t from[8] = { 127, 126, 125, 124, 123, 122, 120, 117 };
    const uint8_t to[8] = { 28, 24, 21, 18, 15, 10, 76, 55 };
    for (int v = 0; v < 256; ++v)
        g_expect[v] = (uint8_t)v;
    for (int i = 0; i < 8; ++i)
        g_expect[from[i]] = to[i];
}

double Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    fprintf(stderr, "bench_ui: %s: %s\n", what, detail.c_str());
    exit(1);
}

void Original(int seed, std::vector<uint8_t>* block)
{
    block->resize(TEXTURE_SIZE);
    for (int i = 0; i < TEXTURE_SIZE; ++i)
        (*block)[i] = (uint8_t)(i * 7 + (i >> 8) * 3 + seed * 11);
    for (int i = seed % 13; i < TEXTURE_SIZE; i += 13)
        (*block)[i] = (uint8_t)(117 + i % 11);
}

std::string Name(int i)
{
    char name[32];
    snprintf(name, sizeof name, "T%05d.R8", i);
    return name;
}

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    if (f == INVALID_HANDLE_VALUE || !WriteFile(f, bytes.data(), (DWORD)bytes.size(), &n, NULL) ||
        n != bytes.size())
        Fail("cannot write", path);
    CloseHandle(f);
}

std::vector<uint8_t> Read(const std::string& path)
{
    std::vector<uint8_t> out;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                           NULL);
    if (f == INVALID_HANDLE_VALUE)
        Fail("missing", path);
    out.resize(TEXTURE_SIZE + 1);
    DWORD n = 0;
    ReadFile(f, out.data(), (DWORD)out.size(), &n, NULL);
    CloseHandle(f);
    out.resize(n);
    return out;
}

void RemoveAll(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string n = fd.cFileName;
            if (n == "." || n == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveAll(folder + "\\" + n);
            else
                DeleteFileA((folder + "\\" + n).c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// One install: install\Texture with `count` originals and the empty backup
// folder install\Texture\FlikBack.
struct Install {
    std::string root, texture, backup;
};

Install MakeInstall(const std::string& root, int count, bool converted)
{
    Install in;
    in.root = root;
    in.texture = root + "\\Texture";
    in.backup = in.texture + "\\FlikBack";
    CreateDirectoryA(root.c_str(), NULL);
    CreateDirectoryA(in.texture.c_str(), NULL);
    CreateDirectoryA(in.backup.c_str(), NULL);
    std::vector<uint8_t> block;
    for (int i = 0; i < count; ++i) {
        Original(i, &block);
        if (converted) {
            // A converted install: originals in the backup folder, the
            // remapped forms in the texture folder.
            Write(in.backup + "\\" + Name(i), block);
            for (uint8_t& b : block)
                b = g_expect[b];
        }
        Write(in.texture + "\\" + Name(i), block);
    }
    return in;
}

// Each texture converted, each backup the original.
void CheckConverted(const Install& in, int count)
{
    std::vector<uint8_t> block;
    for (int i = 0; i < count; ++i) {
        Original(i, &block);
        if (Read(in.backup + "\\" + Name(i)) != block)
            Fail("backup differs", in.backup + "\\" + Name(i));
        for (uint8_t& b : block)
            b = g_expect[b];
        if (Read(in.texture + "\\" + Name(i)) != block)
            Fail("texture not converted", in.texture + "\\" + Name(i));
    }
}

void CheckRestored(const Install& in, int count)
{
    std::vector<uint8_t> block;
    for (int i = 0; i < count; ++i) {
        Original(i, &block);
        if (Read(in.texture + "\\" + Name(i)) != block)
            Fail("texture not restored", in.texture + "\\" + Name(i));
    }
}

// --- Message boxes and dialogs, caught as they are activated -------------

HWND g_host, g_list;

double g_boxAt;
std::string g_boxText, g_boxCaption;
double g_addCreatedAt, g_addShownAt, g_addClosedAt;
int g_addCount;  // names to select in the add dialog
int g_listedAfterAdd;
bool g_addAsked;  // conversion list count when the add dialog closed

std::string TextOf(HWND w)
{
    char buf[1024];
    buf[0] = '\0';
    GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        CBT_CREATEWNDA* cw = (CBT_CREATEWNDA*)lParam;
        if (cw->lpcs->lpszName != NULL && HIWORD((UINT_PTR)cw->lpcs->lpszName) != 0 &&
            strcmp(cw->lpcs->lpszName, kAddCaption) == 0)
            g_addCreatedAt = Now();
    } else if (code == HCBT_DESTROYWND) {
        HWND w = (HWND)wParam;
        if (TextOf(w) == kAddCaption) {
            g_addClosedAt = Now();
            HWND conv = GetWindow(w, GW_OWNER);
            g_listedAfterAdd = (int)SendDlgItemMessageA(conv, IDC_CONVERT_LIST, LB_GETCOUNT, 0, 0);
            PostMessageA(conv, WM_COMMAND, IDCANCEL, 0);
        }
    } else if (code == HCBT_ACTIVATE && wParam != 0) {
        HWND w = (HWND)wParam;
        std::string caption = TextOf(w);
        if (w == g_host) {
            // Reactivated after a box.
        } else if (caption == kConvCaption) {
            // Once: it is activated again when the add dialog closes.
            if (!g_addAsked)
                PostMessageA(w, WM_COMMAND, IDC_ADD_TEXTURES, 0);
            g_addAsked = true;
        } else if (caption == kAddCaption) {
            g_addShownAt = Now();
            HWND list = GetDlgItem(w, IDC_ADD_LIST);
            if ((int)SendMessageA(list, LB_GETCOUNT, 0, 0) != g_addCount)
                Fail("add dialog", "lists the wrong number of names");
            SendMessageA(list, LB_SETSEL, TRUE, -1);
            PostMessageA(w, WM_COMMAND, IDOK, 0);
        } else {
            g_boxAt = Now();
            g_boxCaption = caption;
            g_boxText = TextOf(GetDlgItem(w, 0xFFFF));
            PostMessageA(w, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

// The window a run reports to, as the conversion dialog: a visible owner
// with the conversion list and the tick.

void MakeHost()
{
    g_host = CreateWindowExA(0, "#32770", "bench host", WS_POPUP | WS_CAPTION | WS_VISIBLE, 50, 50,
                             400, 400, NULL, NULL, g_hInstance, NULL);
    g_list = CreateWindowExA(0, "ListBox", "",
                             WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY |
                                 LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER,
                             10, 10, 200, 300, g_host, (HMENU)(INT_PTR)IDC_CONVERT_LIST,
                             g_hInstance, NULL);
    CreateWindowExA(0, "Static", "TICK", WS_CHILD | SS_ICON, 250, 40, 18, 20, g_host,
                    (HMENU)(INT_PTR)IDC_TICK, g_hInstance, NULL);
    if (g_host == NULL || g_list == NULL)
        Fail("host", "cannot make the window");
}

void SetBackupValue(const std::string& folder)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_USERS, kSettingsKey, 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        Fail("registry", kSettingsKey);
    RegSetValueExA(key, "Path", 0, REG_SZ, (const BYTE*)folder.c_str(), (DWORD)folder.size() + 1);
    RegCloseKey(key);
}

Edition* Fs98At(const Install& in)
{
    ResetEditions();
    Edition* ed = GetEdition(EDITION_FS98);
    strcpy(ed->installFolder, in.root.c_str());
    strcpy(ed->backupFolder, in.backup.c_str());
    ed->present = true;
    SetBackupValue(in.backup);
    return ed;
}

// --- The program's work and the bare work ---------------------------------

// Before each timed job the host is as a user finds a dialog when they
// press its button: painted, nothing waiting in its queue. The list just
// filled would otherwise be painted on the job's clock.
void Settle()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    RedrawWindow(g_host, NULL, NULL, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// The bare work ends as the program's does, with one box that says so:
// both clocks stop when their box appears. Under Wine a message box takes
// about 30 ms to appear, near a tenth of a 300-texture run, and it is no part
// of the work the program adds.
double ShowBareEnd(double t0, const char* text, UINT captionId)
{
    char caption[128];
    if (LoadStringA(g_hInstance, captionId, caption, sizeof caption) <= 0)
        Fail("bare box", "no caption");
    MessageBoxA(g_host, text, caption, MB_OK | MB_ICONINFORMATION);
    if (g_boxAt == 0 || g_boxText != text)
        Fail("bare box", "was not seen");
    return g_boxAt - t0;
}

std::string RestoredText(int count)
{
    char number[COUNT_CAP];
    char text[96];
    FormatCount(number, sizeof number, count);
    snprintf(text, sizeof text, "Restore operation completed: %s files copied back.", number);
    return text;
}

double OursConvert(const Install& in, int count)
{
    Edition* ed = Fs98At(in);
    SendMessageA(g_list, LB_RESETCONTENT, 0, 0);
    SendMessageA(g_list, WM_SETREDRAW, FALSE, 0);
    for (int i = 0; i < count; ++i)
        SendMessageA(g_list, LB_ADDSTRING, 0, (LPARAM)Name(i).c_str());
    SendMessageA(g_list, WM_SETREDRAW, TRUE, 0);
    Settle();
    g_boxAt = 0;
    double t0 = Now();
    ConvertListed(ed, g_host);
    // Until the final box appears: the box itself waits for the user.
    if (g_boxCaption != "Task Completed" || g_boxText != "Night light flicker removed.")
        Fail("run ended with", g_boxCaption + ": " + g_boxText);
    return g_boxAt - t0;
}

double BareConvert(const Install& in, int count)
{
    static uint8_t block[TEXTURE_SIZE];
    Settle();
    g_boxAt = 0;
    double t0 = Now();
    for (int i = 0; i < count; ++i) {
        char tex[MAX_PATH], bak[MAX_PATH];
        snprintf(tex, sizeof tex, "%s\\Texture\\%s", in.root.c_str(), Name(i).c_str());
        snprintf(bak, sizeof bak, "%s\\%s", in.backup.c_str(), Name(i).c_str());
        HANDLE f = CreateFileA(tex, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
        DWORD n = 0;
        ReadFile(f, block, TEXTURE_SIZE, &n, NULL);
        CloseHandle(f);
        MoveFileA(tex, bak);
        for (uint8_t& b : block)
            b = g_expect[b];
        f = CreateFileA(tex, GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        WriteFile(f, block, TEXTURE_SIZE, &n, NULL);
        CloseHandle(f);
    }
    return ShowBareEnd(t0, "Night light flicker removed.", IDS_CAPTION_TASK_COMPLETED);
}

double OursRestore(const Install& in, int count)
{
    Edition* ed = Fs98At(in);
    Settle();
    g_boxAt = 0;
    double t0 = Now();
    RestoreAndShow(ed, g_host);
    if (g_boxText != RestoredText(count))
        Fail("restore ended with", g_boxCaption + ": " + g_boxText);
    return g_boxAt - t0;
}

// The same proof and copy with the fewest calls: each texture read and
// checked to be the converted backup, then the backup copied over it.
double BareRestore(const Install& in, int count)
{
    static uint8_t backup[TEXTURE_SIZE];
    static uint8_t texture[TEXTURE_SIZE + 1];
    Settle();
    g_boxAt = 0;
    double t0 = Now();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((in.backup + "\\*.r8").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string from = in.backup + "\\" + fd.cFileName;
            std::string to = in.texture + "\\" + fd.cFileName;
            HANDLE f = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                                   0, NULL);
            DWORD got = 0, have = 0;
            ReadFile(f, backup, TEXTURE_SIZE, &got, NULL);
            CloseHandle(f);
            f = CreateFileA(to.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0,
                            NULL);
            ReadFile(f, texture, sizeof texture, &have, NULL);
            CloseHandle(f);
            bool converted = have == got;
            for (DWORD i = 0; i < have && converted; ++i)
                converted = texture[i] == g_expect[backup[i]];
            if (!converted)
                Fail("bare restore", "a texture is not the converted backup");
            CopyFileA(from.c_str(), to.c_str(), FALSE);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return ShowBareEnd(t0, RestoredText(count).c_str(), IDS_CAPTION_RESTORE);
}

// The add dialog over the real conversion dialog: the time to list, and the
// time from Accept with every name selected to the dialog gone.
void OursAdd(const Install& in, int count, double* list, double* add)
{
    Edition* ed = Fs98At(in);
    g_addCount = count;
    g_listedAfterAdd = -1;
    g_addAsked = false;
    OpenConversionDialog(ed, g_host);
    if (g_listedAfterAdd != 9 + count)
        Fail("add", "the conversion list has " + std::to_string(g_listedAfterAdd) + " names");
    *list = g_addShownAt - g_addCreatedAt;
    *add = g_addClosedAt - g_addShownAt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        fprintf(stderr, "usage: bench_ui WORKFOLDER REPS RUNCOUNTS RESTORECOUNTS ADDCOUNT\n");
        return 2;
    }
    g_hInstance = GetModuleHandleA(NULL);
    InitExpect();
    std::string work = argv[1];
    int reps = atoi(argv[2]);
    CreateDirectoryA(work.c_str(), NULL);
    SetWindowsHookExA(WH_CBT, CbtProc, NULL, GetCurrentThreadId());
    MakeHost();

    bench::PrintHeader();
    // Runs at each count of the comma list.
    for (const char* p = argv[3]; *p != '\0';) {
        int count = atoi(p);
        std::vector<double> ours, bare;
        // The first pair is not counted: it warms the caches.
        for (int r = -1; r < reps && count > 0; ++r) {
            // Alternate which goes first, so that neither always finds the
            // disk cache warmer.
            for (int k = 0; k < 2; ++k) {
                bool ourTurn = (r + 1 + k) % 2 == 0;
                Install in = MakeInstall(work + (ourTurn ? "\\ours" : "\\bare"), count, false);
                double t = ourTurn ? OursConvert(in, count) : BareConvert(in, count);
                CheckConverted(in, count);
                if (getenv("BENCH_VERBOSE"))
                    fprintf(stderr, "%s %d: %.1f\n", ourTurn ? "ours" : "bare", count, t);
                if (r >= 0)
                    (ourTurn ? ours : bare).push_back(t);
                RemoveAll(in.root);
            }
        }
        if (count > 0) {
            char name[96];
            snprintf(name, sizeof name, "conversion run, %d textures, vs bare file ops", count);
            bench::PrintFigure(name, ours, bare);
        }
        while (*p != '\0' && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    // Restores at each count of the comma list.
    for (const char* p = argv[4]; *p != '\0';) {
        int count = atoi(p);
        std::vector<double> ours, bare;
        for (int r = -1; r < reps && count > 0; ++r) {
            for (int k = 0; k < 2; ++k) {
                bool ourTurn = (r + 1 + k) % 2 == 0;
                Install in = MakeInstall(work + (ourTurn ? "\\oursR" : "\\bareR"), count, true);
                double t = ourTurn ? OursRestore(in, count) : BareRestore(in, count);
                CheckRestored(in, count);
                if (getenv("BENCH_VERBOSE"))
                    fprintf(stderr, "%s restore %d: %.1f\n", ourTurn ? "ours" : "bare", count, t);
                if (r >= 0)
                    (ourTurn ? ours : bare).push_back(t);
                RemoveAll(in.root);
            }
        }
        if (count > 0) {
            char name[96];
            snprintf(name, sizeof name, "restore, %d backups, vs bare proof and copy", count);
            bench::PrintFigure(name, ours, bare);
        }
        while (*p != '\0' && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    int addCount = atoi(argv[5]);
    if (addCount > 0) {
        std::vector<double> add, list;
        Install in = MakeInstall(work + "\\add", addCount, false);
        for (int r = 0; r < reps; ++r) {
            double l = 0, d = 0;
            OursAdd(in, addCount, &l, &d);
            list.push_back(l);
            add.push_back(d);
        }
        RemoveAll(in.root);
        char name[96];
        snprintf(name, sizeof name, "add %d selected names vs listing them", addCount);
        bench::PrintFigure(name, add, list);
    }
    return 0;
}
