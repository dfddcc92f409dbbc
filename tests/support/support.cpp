/*
 * Gives tests a known environment and a way to observe what a program does in it: registry roots
 * redirected to a scratch key, temporary folders, files under ordinary, very long or Unix-side
 * paths, caught message boxes, and generated texture bytes. RegistrySandbox, TempDir and
 * BoxCatcher set things up in their constructors and undo them in their destructors, so their
 * scope decides how long the setup holds. A box travels from the hook procedure through
 * IsMessageBox and ReadMessageBox into the catcher's list, which ExpectBoxes can then compare.
 * Helpers that need a Unix tool build a command and pass it to RunUnix with a predicate that tells
 * when the effect is visible.
 */
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace testsupport {

// The strings name no root: Clear uses the first two under HKEY_LOCAL_MACHINE and the settings key
// under HKEY_USERS.
const char kFs98Key[] = "SOFTWARE\\Microsoft\\Microsoft Games\\Flight Simulator\\6.1";
const char kFs95Key[] = "SOFTWARE\\Microsoft\\Games\\Flight Simulator\\6.0";
const char kSettingsKey[] = ".Default\\Software\\VB and VBA Program Settings\\Stedlite";
// Order matters: DefaultsAndMore puts these names first and seeds each texture from its index, so
// CITY.R8 at index 3 gets seed 3 * 7 + 3 = 24.
const char* const kDefaultTextures[9] = { "BURB.R8",    "BURB2.R8",  "BURB3.R8",
                                          "CITY.R8",    "HIRISE.R8", "MEDCITY.R8",
                                          "MEDRISE.R8", "URBAN.R8",  "URBBURB.R8" };

std::vector<std::string> DefaultTextures()
{
    return std::vector<std::string>(std::begin(kDefaultTextures), std::end(kDefaultTextures));
}

// Works through the predefined roots, so while a RegistrySandbox is alive these deletions land in
// its scratch keys; with none alive they hit the machine's own keys.
void RealRegistry::Clear()
{
    RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs98Key);
    RegistrySandbox::DeleteTree(HKEY_LOCAL_MACHINE, kFs95Key);
    RegistrySandbox::DeleteTree(HKEY_USERS, kSettingsKey);
}

const char* const kMainMenuPopups[4] = { "&File", "&Action", "&View", "&Help" };
// The first number in a row fits the indexes of kMainMenuPopups, so 3 goes with &Help. A
// thirteenth row would not compile, but a dropped row would leave a zero-filled one at the end.
const MenuEntry kMainMenu[12] = {
    { 0, "E&xit", 334, false },
    { 1, "Remove FS9&8 flicker ...", 335, true },
    { 1, "Remove FS9&5 flicker ...", 336, true },
    { 1, NULL, 0, false },
    { 1, "&Restore FS98 flicker", 337, true },
    { 1, "R&estore FS95 flicker", 338, true },
    { 2, "&Paths ...", 339, false },
    { 2, NULL, 0, false },
    { 2, "Manually Locate FS 95 Directory ...", 341, true },
    { 3, "&Conditions of use and redistribution terms", 355, false },
    { 3, NULL, 0, false },
    { 3, "&About ...", 340, false },
};

namespace {

// Keeps key names distinct when one process makes two sandboxes within the same clock tick.
LONG g_sandboxSerial = 0;

// The unsigned char cast matters for bytes above 127: toupper is undefined for negative values
// other than EOF.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = (char)toupper((unsigned char)c);
    return s;
}

}  // namespace

// ---- registry -------------------------------------------------------------

RegistrySandbox::RegistrySandbox()
{
    char buf[128];
    snprintf(buf, sizeof buf, "Software\\StedliteTests\\%lu-%lu-%ld", GetCurrentProcessId(),
             GetTickCount(), InterlockedIncrement(&g_sandboxSerial));
    base_ = buf;
    // Both scratch roots are made under HKEY_CURRENT_USER, which is not overridden, so they can
    // still be reached by their real path afterwards.
    RegCreateKeyExA(HKEY_CURRENT_USER, (base_ + "\\HKLM").c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                    &hklm_, NULL);
    RegCreateKeyExA(HKEY_CURRENT_USER, (base_ + "\\HKU").c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL,
                    &hku_, NULL);
    // The override holds for the whole process, including code under test that knows nothing of
    // it. Keep one sandbox alive at a time: a second would replace the mapping, and the first
    // destructor to run would drop it for both.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, hklm_);
    RegOverridePredefKey(HKEY_USERS, hku_);
}

RegistrySandbox::~RegistrySandbox()
{
    // The real roots come back before the handles behind the overrides are closed and the scratch
    // tree is deleted.
    RegOverridePredefKey(HKEY_LOCAL_MACHINE, NULL);
    RegOverridePredefKey(HKEY_USERS, NULL);
    if (hklm_)
        RegCloseKey(hklm_);
    if (hku_)
        RegCloseKey(hku_);
    RegDeleteTreeA(HKEY_CURRENT_USER, base_.c_str());
}

// Missing parent keys are created too, and an existing key keeps its contents. A failure is not
// reported.
void RegistrySandbox::CreateKey(HKEY root, const std::string& subkey)
{
    HKEY key;
    if (RegCreateKeyExA(root, subkey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) ==
        ERROR_SUCCESS)
        RegCloseKey(key);
}

// Here size counts bytes, and for strings it must include the terminator if one is to be stored.
// The key is created when missing; if that fails, nothing is written and the caller is not told.
void RegistrySandbox::SetRaw(HKEY root, const std::string& subkey, const std::string& name,
                             DWORD type, const void* data, DWORD size)
{
    HKEY key;
    if (RegCreateKeyExA(root, subkey.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name.c_str(), 0, type, (const BYTE*)data, size);
    RegCloseKey(key);
}

void RegistrySandbox::SetString(HKEY root, const std::string& subkey, const std::string& name,
                                const std::string& value, bool terminator)
{
    if (terminator) {
        // c_str() guarantees the zero that the extra byte takes in: "abc" is stored as 4 bytes.
        SetRaw(root, subkey, name, REG_SZ, value.c_str(), (DWORD)value.size() + 1);
        return;
    }
    // The byte after the data is not a zero, so nothing can add a terminator.
    std::string data = value + "X";
    // Passing value.size() leaves the X out of the stored data: for "abc" the buffer is "abcX" and
    // the size is 3.
    SetRaw(root, subkey, name, REG_SZ, data.data(), (DWORD)value.size());
}

void RegistrySandbox::DeleteTree(HKEY root, const std::string& subkey)
{
    RegDeleteTreeA(root, subkey.c_str());
    // Covers the case where the tree deletion leaves the key itself behind. If the key is already
    // gone this call just fails, and the ignored result makes deleting a missing key harmless.
    RegDeleteKeyA(root, subkey.c_str());
}

// Queries twice, first for the size and then for the bytes. Either output pointer may be NULL, and
// neither is written when the key or value cannot be found. Data comes back as stored, so a REG_SZ
// "abc" with its terminator gives 4 bytes.
bool RegistrySandbox::GetRaw(HKEY root, const std::string& subkey, const std::string& name,
                             DWORD* type, std::string* data)
{
    HKEY key;
    if (RegOpenKeyExA(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    DWORD t = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), NULL, &t, NULL, &size);
    if (rc == ERROR_SUCCESS) {
        std::string buf(size, '\0');
        rc = RegQueryValueExA(key, name.c_str(), NULL, &t, (BYTE*)&buf[0], &size);
        // The second query has put the number of bytes it delivered into size, so the buffer is
        // fitted to that.
        buf.resize(size);
        if (data)
            *data = buf;
        if (type)
            *type = t;
    }
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// ---- files ----------------------------------------------------------------

TempDir::TempDir()
{
    char tmp[MAX_PATH];
    GetTempPathA(MAX_PATH, tmp);
    static LONG serial = 0;
    // CreateDirectoryA fails when the name exists, so success means this object made the folder
    // itself. Each retry takes a new serial and therefore a new name.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char name[MAX_PATH];
        // GetTempPathA returns a path ending in a backslash, so the format adds no separator after
        // it.
        snprintf(name, sizeof name, "%sstedlite-%lu-%lu-%ld", tmp, GetCurrentProcessId(),
                 GetTickCount(), InterlockedIncrement(&serial));
        if (CreateDirectoryA(name, NULL)) {
            path_ = name;
            return;
        }
    }
}

TempDir::~TempDir()
{
    // Without this test an empty path would make RemoveTree search "\*", the root of the current
    // drive.
    if (!path_.empty())
        RemoveTree(path_);
}

// Deletes depth first, because a folder must be empty before it can be removed. The path may also
// name a single file: the search then finds nothing and the DeleteFileA at the end does the work.
void RemoveTree(const std::string& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!strcmp(fd.cFileName, ".") || !strcmp(fd.cFileName, ".."))
                continue;
            std::string child = path + "\\" + fd.cFileName;
            // A read-only attribute would block the deletion. The folder test below uses the
            // attributes already held in fd, so resetting them here does not affect it.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(h, &fd));
        // The search handle has to be closed before the folder is removed, since an open one can
        // keep it in place.
        FindClose(h);
    }
    // From here on the path is treated as either kind: the call that does not fit a folder or a
    // file simply fails.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
    DeleteFileA(path.c_str());
}

// Replaces an existing file. A short write counts as failure, even if WriteFile itself reports
// success.
bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD done = 0;
    // Empty input skips the write; CREATE_ALWAYS has already left a zero-length file, and done
    // stays 0, which equals the size.
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &done, NULL);
    CloseHandle(h);
    return ok && done == bytes.size();
}

// The output string is assigned only after a full read, so on failure it keeps its former value.
// Sharing for write lets a file be read while another handle has it open for writing.
bool ReadFileBytes(const std::string& path, std::string* bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD size = GetFileSize(h, NULL);
    std::string buf(size, '\0');
    DWORD done = 0;
    BOOL ok = size == 0 || ReadFile(h, &buf[0], size, &done, NULL);
    CloseHandle(h);
    if (!ok || done != size)
        return false;
    *bytes = buf;
    return true;
}

bool FileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit among them, so without the first
    // test a missing path would pass as a folder.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

void MakeDir(const std::string& path)
{
    CreateDirectoryA(path.c_str(), NULL);
}

namespace {

// Adds entries under their path relative to the top folder, with a mark for the kind: folders end
// in a backslash, links in "@", and both hold an empty value. A folder A holding b.txt gives the
// keys "A\" and "A\b.txt".
void AddTree(const std::string& folder, const std::string& rel,
             std::map<std::string, std::string>* out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        // Must be tested before the directory flag, which a link to a folder carries as well.
        // Links are recorded but not entered, so a link back to a parent cannot cause endless
        // recursion.
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            (*out)[rel + name + "@"] = "";
        } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            (*out)[rel + name + "\\"] = "";
            AddTree(folder + "\\" + name, rel + name + "\\", out);
        } else {
            std::string bytes;
            // The result is not checked: a file that cannot be read appears with empty contents,
            // just like an empty file.
            ReadFileBytes(folder + "\\" + name, &bytes);
            (*out)[rel + name] = bytes;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

}  // namespace

// A folder that cannot be searched gives an empty map, the same as an empty folder. Since a map is
// ordered by key, two snapshots can be compared directly, whatever order the file system lists
// entries in.
std::map<std::string, std::string> FolderTree(const std::string& folder)
{
    std::map<std::string, std::string> files;
    AddTree(folder, "", &files);
    return files;
}

// Names are put in upper case before sorting, so the result depends neither on the case on disk
// nor on the search order. Subfolders are left out.
std::vector<std::string> ListFiles(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Upper(fd.cFileName));
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

std::wstring Wide(const std::string& s)
{
    std::wstring w;
    for (unsigned char ch : s)
        w += (wchar_t)ch;
    return L"\\\\?\\" + w;
}

// Keeps the low byte of each unit, which reverses Wide for characters up to 0xFF.
std::string Narrow(const wchar_t* w)
{
    std::string s;
    for (; *w; ++w)
        s += (char)*w;
    return s;
}

}  // namespace

// An existing folder counts as success, which lets DeepFolder start from a base that is already
// there.
bool MakeDirLong(const std::string& path)
{
    return CreateDirectoryW(Wide(path).c_str(), NULL) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool WriteLong(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, NULL);
    CloseHandle(h);
    return ok && n == bytes.size();
}

// Any failure to open gives the marker "<absent>", so it can be told apart from an empty file,
// which gives an empty string.
std::string ReadLong(const std::string& path)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           0, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return "<absent>";
    std::string bytes;
    char buf[8192];
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n at 0, so the count, not the return value,
    // ends the loop normally.
    while (ReadFile(h, buf, sizeof buf, &n, NULL) && n > 0)
        bytes.append(buf, n);
    CloseHandle(h);
    return bytes;
}

// Unlike ListFiles, names keep their case and the order of the search, so sort them before
// comparing with a fixed list.
std::vector<std::string> ListLong(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE s = FindFirstFileW((Wide(folder) + L"\\*").c_str(), &fd);
    if (s == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(Narrow(fd.cFileName));
    } while (FindNextFileW(s, &fd));
    FindClose(s);
    return names;
}

// Long-path counterpart of RemoveTree, for folders only: given a file, the search and the final
// RemoveDirectoryW both fail and the file stays.
void RemoveLong(const std::string& path)
{
    WIN32_FIND_DATAW fd;
    HANDLE s = FindFirstFileW((Wide(path) + L"\\*").c_str(), &fd);
    if (s != INVALID_HANDLE_VALUE) {
        do {
            std::string name = Narrow(fd.cFileName);
            if (name == "." || name == "..")
                continue;
            // The child path stays narrow and without prefix, because Wide adds the prefix at each
            // call, including those in the recursion.
            std::string child = path + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveLong(child);
            } else {
                SetFileAttributesW(Wide(child).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(Wide(child).c_str());
            }
        } while (FindNextFileW(s, &fd));
        FindClose(s);
    }
    RemoveDirectoryW(Wide(path).c_str());
}

// Creates nested folders until the path has exactly the requested length, in steps of a backslash
// and up to 100 letters. From a base of 10 characters, a length of 212 takes two full steps: 111,
// then 212. The base must not be longer than length, and a gap of exactly 1 has no room for a
// name.
std::string DeepFolder(const std::string& base, size_t length)
{
    std::string path = base;
    EXPECT_TRUE(MakeDirLong(path));
    char letter = 'a';
    while (path.size() < length) {
        size_t left = length - path.size();
        size_t part = left > 101 ? 101 : left;
        // With 102 characters left, a step of 101 would leave 1, enough for a backslash but no
        // name. Taking 100 leaves 2, which the next round fills with a backslash and one letter.
        if (left - part == 1)
            part -= 1;  // leave room for a last component of two
        path += "\\" + std::string(part - 1, letter++);
        EXPECT_TRUE(MakeDirLong(path)) << path.size();
    }
    EXPECT_EQ(path.size(), length);
    return path;
}

// Wine's own path mapping, to hand a link to /bin/ln.
std::string UnixPath(const std::string& path)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    // Through the generic function type, which any function pointer may be
    // cast to and from.
    static ToUnix toUnix = (ToUnix)(void (*)(void))GetProcAddress(GetModuleHandleA("kernel32.dll"),
                                                                  "wine_get_unix_file_name");
    // The function is exported by Wine's kernel32 only, so on real Windows the result is an empty
    // string.
    if (toUnix == NULL)
        return "";
    WCHAR wide[MAX_PATH];
    // The length of -1 converts the terminator too. A path that does not fit in MAX_PATH units
    // makes the call fail and gives an empty string.
    if (MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) == 0)
        return "";
    char* unix = toUnix(wide);
    if (unix == NULL)
        return "";
    std::string result = unix;
    // Wine allocates the returned name on the process heap and leaves it to the caller to free.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Wine starts a Unix program without a handle to wait on: wait for what it
// makes.
bool RunUnix(const std::string& command, const std::function<bool()>& done)
{
    // Unix names are UTF-8 here; read in the ANSI code page, any other
    // character in them would come to the Unix program as another.
    std::vector<WCHAR> line(command.size() + 1);
    // UTF-8 text never needs more UTF-16 units than it has bytes, so one unit per byte plus the
    // terminator is enough. The vector also gives CreateProcessW the writable command line it
    // requires.
    if (MultiByteToWideChar(CP_UTF8, 0, command.c_str(), -1, line.data(), (int)line.size()) == 0)
        return false;
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);
    if (!CreateProcessW(NULL, line.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi))
        return false;
    // Wine starts a Unix program with no process handle, and the thread
    // handle it then gives back is not the child's: closing it closed some
    // other handle of this process (seen: a registry sandbox key).
    if (pi.hProcess != NULL) {
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    // Waits up to about five seconds, 500 rounds of 10 ms, plus the time done takes. The exit
    // status of the command is never seen, so done must be false beforehand and turn true only
    // through the command's effect.
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        Sleep(10);
    }
    return false;
}

namespace {

// Is `name` listed in `folder` (found by the folder search, never opened)?
bool Listed(const std::string& folder, const std::string& name)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    // The comparison ignores case, so an entry that differs from the name only in case counts as
    // found.
    bool found = false;
    do
        found = found || lstrcmpiA(fd.cFileName, name.c_str()) == 0;
    while (!found && FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

}  // namespace

// Renaming on the Unix side allows names that Windows file calls would refuse. The name goes into
// a double-quoted argument as it is, so it must not contain a double quote.
bool PlantFile(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // Written under a plain name first, then renamed on the Unix side.
    const std::string source = folder + "\\planting.tmp";
    if (!WriteFileBytes(source, bytes))
        return false;
    std::string cmd = "/bin/mv \"" + UnixPath(source) + "\" \"" + UnixPath(folder) + "/" + name +
                      "\"";
    // Both halves are needed: if the name was already there, only the vanished source shows that
    // the move took place.
    return RunUnix(cmd, [&] { return Listed(folder, name) && !FileExists(source); });
}

bool PlantFolder(const std::string& folder, const std::string& name)
{
    std::string cmd = "/bin/mkdir \"" + UnixPath(folder) + "/" + name + "\"";
    return RunUnix(cmd, [&] { return Listed(folder, name); });
}

// Does the removal itself and then waits for the entry to vanish. The result is also true if the
// name was never there, or if the folder cannot be searched.
bool PlantedGone(const std::string& folder, const std::string& name)
{
    std::string cmd = "/bin/rm -rf \"" + UnixPath(folder) + "/" + name + "\"";
    return RunUnix(cmd, [&] { return !Listed(folder, name); });
}

// A symbolic link at `link` to `target`, made by the system's own ln.
bool MakeLink(const std::string& link, const std::string& target)
{
    std::string cmd = "/bin/ln -s \"" + UnixPath(target) + "\" \"" + UnixPath(link) + "\"";
    return RunUnix(cmd, [&] {
        // Asks the folder search for the link's entry instead of opening the link.
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(link.c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        FindClose(h);
        return true;
    });
}

bool MakeHardLink(const std::string& link, const std::string& target)
{
    std::string cmd = "/bin/ln \"" + UnixPath(target) + "\" \"" + UnixPath(link) + "\"";
    return RunUnix(cmd, [&] { return FileExists(link); });
}

// Turns a Unix path into one on Z:, the drive Wine maps to the root by default: "/opt/app.exe"
// becomes "Z:\opt\app.exe". A value not starting with a slash is returned unchanged, and an unset
// or empty variable gives an empty string.
std::string WindowsPathFromEnv(const char* name)
{
    const char* value = getenv(name);
    if (value == NULL || *value == '\0')
        return std::string();
    std::string path = value;
    if (path[0] != '/')
        return path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

std::string StedliteExe()
{
    return WindowsPathFromEnv("STEDLITE_EXE");
}

// ---- windows and message boxes ----------------------------------------------

std::string WindowText(HWND hwnd)
{
    // Text beyond 4095 characters is cut off.
    char buf[4096];
    buf[0] = '\0';
    GetWindowTextA(hwnd, buf, sizeof buf);
    return buf;
}

namespace {

// A message box holds its buttons (IDOK to IDCONTINUE, IDHELP), its icon
// (20 on Windows, 1088 under Wine) and its text (0xFFFF) and nothing else; a
// dialog's unnamed statics also carry 0xFFFF, but a dialog has other IDs too.
BOOL CALLBACK FindForeignChild(HWND child, LPARAM lp)
{
    // The text control's ID of -1 may arrive as 0xFFFF or sign-extended; the mask brings both to
    // 0xFFFF.
    int id = GetDlgCtrlID(child) & 0xFFFF;
    bool boxId = (id >= IDOK && id <= 11) || id == 20 || id == 1088 || id == 0xFFFF;
    if (!boxId) {
        *(bool*)lp = true;
        // One foreign child settles the question, so the enumeration stops.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Narrows down in three steps: the window class that dialogs and message boxes share, the presence
// of the text control, and finally the absence of any child a message box would not have.
bool IsMessageBox(HWND hwnd)
{
    char cls[32];
    if (!GetClassNameA(hwnd, cls, sizeof cls) || strcmp(cls, "#32770") != 0)
        return false;
    if (GetDlgItem(hwnd, 0xFFFF) == NULL)
        return false;
    bool foreign = false;
    EnumChildWindows(hwnd, FindForeignChild, (LPARAM)&foreign);
    return !foreign;
}

namespace {

BOOL CALLBACK FindIconChild(HWND child, LPARAM lp)
{
    // The static type is a number in the low style bits, not a set of flags, so it must be masked
    // out and compared as a whole.
    LONG style = GetWindowLongA(child, GWL_STYLE);
    char cls[32];
    GetClassNameA(child, cls, sizeof cls);
    if (!_stricmp(cls, "Static") && (style & SS_TYPEMASK) == SS_ICON) {
        *(HWND*)lp = child;
        return FALSE;
    }
    return TRUE;
}

// The system icons a message box may show, and the flag that asks for each.
struct IconKindOf {
    LPCSTR id;
    UINT kind;
};
const IconKindOf kIconKinds[] = {
    { IDI_ASTERISK, MB_ICONINFORMATION },
    { IDI_EXCLAMATION, MB_ICONWARNING },
    { IDI_HAND, MB_ICONERROR },
    { IDI_QUESTION, MB_ICONQUESTION },
};

// Comparing handles works because LoadIconA returns the same shared handle for a system icon
// within a process. No icon gives 0, and an icon outside the table gives 0xFFFFFFFF.
UINT IconKind(HICON icon)
{
    if (icon == NULL)
        return 0;
    for (const IconKindOf& k : kIconKinds)
        if (LoadIconA(NULL, k.id) == icon)
            return k.kind;
    return 0xFFFFFFFF;
}

// 32 x 32 pixels drawn by `draw` into a memory DC, as 32-bit values.
void Capture32(const std::function<void(HDC)>& draw, DWORD* out)
{
    HDC screen = GetDC(NULL);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    // A negative height stores the top row first, so pixel (x, y) ends up at out[y * 32 + x]: (3,
    // 2) is out[67].
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = NULL;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    draw(mem);
    // GDI may batch drawing calls; they must be finished before the bitmap memory is read
    // directly.
    GdiFlush();
    memcpy(out, bits, 32 * 32 * 4);
    // A bitmap cannot be deleted properly while it is still selected into a DC.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(NULL, screen);
}

// Renders an icon at 32 x 32 on a solid background.
void RenderIcon(HICON icon, COLORREF bg, DWORD* out)
{
    Capture32(
        [&](HDC mem) {
            HBRUSH brush = CreateSolidBrush(bg);
            RECT r = { 0, 0, 32, 32 };
            FillRect(mem, &r, brush);
            DeleteObject(brush);
            DrawIconEx(mem, 0, 0, icon, 32, 32, 0, NULL, DI_NORMAL);
        },
        out);
}

// The icon a static of another process shows, told from its pixels on the
// screen: icon handles do not cross processes.
UINT IconKindByPixels(HWND iconCtl)
{
    DWORD shown[32 * 32];
    // Another process's window surface is not readable through its own DC
    // under Wine; the screen is.
    RECT where;
    // These are screen coordinates, matching the screen DC used below, so the icon must be visible
    // and not covered by another window.
    GetWindowRect(iconCtl, &where);
    Capture32(
        [&](HDC mem) {
            HDC screen = GetDC(NULL);
            BitBlt(mem, 0, 0, 32, 32, screen, where.left, where.top, SRCCOPY);
            ReleaseDC(NULL, screen);
        },
        shown);
    UINT best = 0xFFFFFFFF;
    int bestMatch = -1;
    for (const IconKindOf& k : kIconKinds) {
        DWORD onBlack[32 * 32], onWhite[32 * 32];
        HICON icon = LoadIconA(NULL, k.id);
        RenderIcon(icon, RGB(0, 0, 0), onBlack);
        RenderIcon(icon, RGB(255, 255, 255), onWhite);
        // Opaque pixels are those that look the same on black and on white. With 800 of them at
        // least 760 must match the screen, as 760 * 100 equals 800 * 95. Among icons that pass,
        // the highest match count wins, and a tie keeps the earlier table row.
        int opaque = 0, match = 0;
        for (int i = 0; i < 32 * 32; ++i) {
            if ((onBlack[i] & 0xFFFFFF) != (onWhite[i] & 0xFFFFFF))
                continue;  // transparent there
            ++opaque;
            if ((onBlack[i] & 0xFFFFFF) == (shown[i] & 0xFFFFFF))
                ++match;
        }
        // Nearly every opaque pixel must agree.
        if (opaque > 0 && match * 100 >= opaque * 95 && match > bestMatch) {
            bestMatch = match;
            best = k.kind;
        }
    }
    return best;
}

}  // namespace

CaughtBox ReadMessageBox(HWND hwnd)
{
    CaughtBox box;
    box.caption = WindowText(hwnd);
    box.text = WindowText(GetDlgItem(hwnd, 0xFFFF));
    HWND iconCtl = NULL;
    EnumChildWindows(hwnd, FindIconChild, (LPARAM)&iconCtl);
    // For a box of this process the handle settles the kind; for another process this value is
    // replaced below.
    box.icon = iconCtl ? IconKind((HICON)SendMessageA(iconCtl, STM_GETICON, 0, 0)) : 0;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (iconCtl != NULL && pid != GetCurrentProcessId()) {
        // Its pixels are read once the box has been drawn: until then the
        // screen may still show an earlier box that stood at the same place
        // (a question, then the error that follows its answer). So the box
        // is made to paint itself first, and two reads must agree.
        DWORD start = GetTickCount();
        UINT last = 0xFFFFFFFF;
        for (;;) {
            RedrawWindow(hwnd, NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            box.icon = IconKindByPixels(iconCtl);
            // Unknown never counts as agreement: the reads unknown, error, error stop at the
            // third. After three seconds the latest reading is accepted, whatever it is. The
            // unsigned difference stays right when the tick count wraps.
            if ((box.icon != 0xFFFFFFFF && box.icon == last) || GetTickCount() - start >= 3000)
                break;
            last = box.icon;
            Sleep(20);
        }
    }
    box.owner = GetWindow(hwnd, GW_OWNER);
    return box;
}

void ExpectBox(const CaughtBox& got, const CaughtBox& want)
{
    EXPECT_EQ(got.caption, want.caption);
    EXPECT_EQ(got.text, want.text);
    // Comparing names makes a failure readable; it also means that two different unknown values
    // count as equal.
    EXPECT_STREQ(IconName(got.icon), IconName(want.icon));
    EXPECT_EQ(got.owner, want.owner);
}

void ExpectBoxes(const std::vector<CaughtBox>& got, const std::vector<CaughtBox>& want, HWND owner)
{
    // ASSERT leaves this function when the counts differ, so the loop never indexes past the end
    // of got. It does not stop the calling test.
    ASSERT_EQ(got.size(), want.size()) << ShowBoxes(got);
    for (size_t i = 0; i < want.size(); ++i) {
        CaughtBox w = want[i];
        // The owner argument replaces whatever owner the expected boxes carry.
        w.owner = owner;
        ExpectBox(got[i], w);
    }
}

std::string ShowBoxes(const std::vector<CaughtBox>& boxes)
{
    std::string s;
    for (const CaughtBox& b : boxes)
        s += "  [" + b.caption + "] " + b.text + " (" + IconName(b.icon) + ")\n";
    return s;
}

const char* IconName(UINT icon)
{
    switch (icon) {
    case 0: return "none";
    case MB_ICONINFORMATION: return "information";
    case MB_ICONWARNING: return "warning";
    case MB_ICONERROR: return "error";
    case MB_ICONQUESTION: return "question";
    default: return "unknown";
    }
}

namespace {

// A hook procedure gets no user pointer, so it finds its catcher through this global. Only one
// BoxCatcher may therefore be alive at a time.
BoxCatcher* g_catcher = NULL;
HHOOK g_hook = NULL;

// Pressing is deferred to a posted message: at activation time the box's
// modal loop has not started yet.
LRESULT CALLBACK CbtProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE && g_catcher != NULL) {
        HWND hwnd = (HWND)wParam;
        // Wine activates a NULL window after a dialog ends; ignore it, and
        // anything seen before.
        if (hwnd != NULL && GetPropA(hwnd, "StedliteTestSeen") == NULL) {
            char cls[32];
            if (GetClassNameA(hwnd, cls, sizeof cls) && !strcmp(cls, "#32770")) {
                // Marked before any callback runs, so that a further activation of the same
                // window, even during the callback, is not handled twice.
                SetPropA(hwnd, "StedliteTestSeen", (HANDLE)1);
                if (IsMessageBox(hwnd)) {
                    CaughtBox box = ReadMessageBox(hwnd);
                    g_catcher->boxes.push_back(box);
                    if (g_catcher->onBox)
                        g_catcher->onBox(hwnd, box);
                    // Posted after onBox returns, so an answer that onBox posted itself stands
                    // ahead of this one in the queue.
                    PostMessageA(hwnd, WM_COMMAND, IDOK, 0);
                } else if (g_catcher->onDialog) {
                    // A dialog with a handler gets no automatic cancel; the handler has to arrange
                    // for it to close.
                    g_catcher->onDialog(hwnd);
                } else {
                    PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
                }
            }
        }
    }
    // A nonzero result would prevent the activation, so the decision is left to the rest of the
    // hook chain.
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

}  // namespace

BoxCatcher::BoxCatcher()
{
    g_catcher = this;
    // The hook covers the constructing thread only; boxes opened by other threads or processes are
    // not caught.
    g_hook = SetWindowsHookExA(WH_CBT, CbtProc, NULL, GetCurrentThreadId());
}

BoxCatcher::~BoxCatcher()
{
    if (g_hook)
        UnhookWindowsHookEx(g_hook);
    g_hook = NULL;
    g_catcher = NULL;
}

// Presses the keys in the given order and releases them in reverse, as a hand would with a
// shortcut. For Ctrl and C the events are Ctrl down, C down, C up, Ctrl up: at i = 2 the index is
// 4 - 1 - 2 = 1, which is C.
void PressKeys(const std::vector<WORD>& keys)
{
    std::vector<INPUT> in;
    for (size_t i = 0; i < keys.size() * 2; ++i) {
        bool up = i >= keys.size();
        INPUT one = {};
        one.type = INPUT_KEYBOARD;
        one.ki.wVk = keys[up ? keys.size() * 2 - 1 - i : i];
        one.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(one);
    }
    // Sending all events in one call keeps other input from getting between them.
    SendInput((UINT)in.size(), in.data(), sizeof(INPUT));
}

std::string ClipboardText()
{
    std::string text;
    if (!OpenClipboard(NULL))
        return text;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* locked = data != NULL ? (const char*)GlobalLock(data) : NULL;
    if (locked != NULL) {
        // The block size bounds the scan in case the data has no terminator. The text is copied
        // before the clipboard closes, because the handle belongs to the clipboard.
        text.assign(locked, strnlen(locked, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

void EmptyClipboardNow()
{
    if (OpenClipboard(NULL)) {
        EmptyClipboard();
        CloseClipboard();
    }
}

bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // Checked before the timeout, so a condition that became true in the last round still
        // counts.
        if (pred())
            return true;
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Wakes on new input or after 10 ms, so a condition that changes without any message is
        // still noticed soon.
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

std::vector<std::string> ListItems(HWND list)
{
    std::vector<std::string> items;
    int n = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        int len = (int)SendMessageA(list, LB_GETTEXTLEN, i, 0);
        // LB_GETTEXT also writes a terminator, hence the extra byte. A negative length means an
        // error and yields an empty item, which keeps later items at their list positions.
        std::string s(len < 0 ? 0 : len + 1, '\0');
        if (len >= 0)
            SendMessageA(list, LB_GETTEXT, i, (LPARAM)&s[0]);
        // Drops the terminator, and any slack if the reported length was larger than the text.
        s.resize(strlen(s.c_str()));
        items.push_back(s);
    }
    return items;
}

std::vector<std::string> RemoteListItems(HWND list)
{
    std::vector<std::string> items;
    int n = (int)SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        std::string item;
        int len = (int)SendMessageW(list, LB_GETTEXTLEN, i, 0);
        if (len > 0) {
            std::vector<WCHAR> wide(len + 1, 0);
            if (SendMessageW(list, LB_GETTEXT, i, (LPARAM)wide.data()) > 0) {
                // An item whose converted text does not fit in 1024 bytes with its terminator
                // stays empty, but is still added so that positions match the list.
                char narrow[1024] = "";
                if (WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow, sizeof narrow, NULL,
                                        NULL) > 0)
                    item = narrow;
            }
        }
        items.push_back(item);
    }
    return items;
}

// ---- textures ---------------------------------------------------------------

std::string MakeTexture(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    // Unsigned arithmetic wraps by definition, so a given size and seed produce the same bytes on
    // each run.
    unsigned x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; ++i) {
        // Mostly the 0..255 cycle, so every night-light value occurs, with a
        // seeded twist so that two textures differ.
        x = x * 1103515245u + 12345u;
        // The twist adds 0 to 3: for i = 5 and seed 3 the byte lies between 8 and 11. The mask
        // makes the sequence start again after 255.
        bytes[i] = (char)((i + seed + ((x >> 24) & 3)) & 0xFF);
    }
    return bytes;
}

std::string Remapped(const std::string& original)
{
    // Written out again here, independently of the program's own table.
    static const unsigned char from[8] = { 127, 126, 125, 124, 123, 122, 120, 117 };
    static const unsigned char to[8] = { 28, 24, 21, 18, 15, 10, 76, 55 };
    // Anything beyond kTextureSize is dropped, while a shorter input keeps its length.
    std::string out = original.substr(0, kTextureSize);
    for (char& c : out)
        for (int k = 0; k < 8; ++k)
            if ((unsigned char)c == from[k]) {
                // For example 127 becomes 28 and 117 becomes 55, while 100 stays as it is. None of
                // the new values occurs in from, so mapping a result again changes nothing.
                c = (char)to[k];
                break;
            }
    return out;
}

const TextureSet& DefaultsAndMore(int extra)
{
    // Sets are built once per value of extra and kept until the program ends. Map elements do not
    // move when others are added, so returned references stay valid.
    static std::map<int, TextureSet> sets;
    TextureSet& set = sets[extra];
    if (set.names.empty()) {
        for (const char* n : kDefaultTextures)
            set.names.push_back(n);
        for (int i = 0; i < extra; ++i) {
            char n[32];
            snprintf(n, sizeof n, "T%04d.R8", i);
            set.names.push_back(n);
        }
        // Index i ties the three lists together. With extra = 2 there are 11 names; the last,
        // T0001.R8, has index 10 and seed 73.
        for (size_t i = 0; i < set.names.size(); ++i) {
            set.originals.push_back(MakeTexture(kTextureSize, (unsigned)i * 7 + 3));
            set.converted.push_back(Remapped(set.originals[i]));
        }
    }
    return set;
}

}  // namespace testsupport
