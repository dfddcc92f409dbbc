// Shared test fixtures: scratch registry roots, temporary folders, message
// box catching and bounded waits. Everything runs inside the test process.
#ifndef STEDLITE_TEST_SUPPORT_H
#define STEDLITE_TEST_SUPPORT_H

#include <windows.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ids.h"

namespace testsupport {

// The registry keys and default texture names the program must use, written
// out here once for every test, apart from the program's own copies.
extern const char kFs98Key[];      // under HKEY_LOCAL_MACHINE
extern const char kFs95Key[];      // under HKEY_LOCAL_MACHINE
extern const char kSettingsKey[];  // under HKEY_USERS
extern const char* const kDefaultTextures[9];
// The same nine names, as a list (they are in sorted order).
std::vector<std::string> DefaultTextures();
// A whole texture's size, 65,536 bytes, written out here apart from the
// program's own constant.
const size_t kTextureSize = 65536;

// The main menu ("MAINM") as designed, for the test of the loaded menu and
// the test of the resource in the built exe: its popups, then every item in
// order, with the grey state it has before detection. A separator has no
// text (and ID 0).
struct MenuEntry {
    int popup;  // index into kMainMenuPopups
    const char* text;
    int id;
    bool grayed;
};
extern const char* const kMainMenuPopups[4];
extern const MenuEntry kMainMenu[12];

// The program's keys in the test prefix's real registry (both simulators'
// and the settings key), for the tests that start the real program as a
// process of its own, which no redirection of the test's reaches: cleared
// on construction and on destruction, and by Clear() in between.
class RealRegistry {
public:
    RealRegistry() { Clear(); }
    ~RealRegistry() { Clear(); }
    RealRegistry(const RealRegistry&) = delete;
    RealRegistry& operator=(const RealRegistry&) = delete;
    static void Clear();
};

// Redirects HKEY_LOCAL_MACHINE and HKEY_USERS of this process to fresh
// scratch keys under HKEY_CURRENT_USER\Software\StedliteTests, and removes
// them again on destruction.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // Sets a string value under the redirected root (subkey created as needed).
    // With terminator false the stored bytes leave out the terminating zero.
    static void SetString(HKEY root, const std::string& subkey, const std::string& name,
                          const std::string& value, bool terminator = true);
    static void SetRaw(HKEY root, const std::string& subkey, const std::string& name, DWORD type,
                       const void* data, DWORD size);
    static void CreateKey(HKEY root, const std::string& subkey);
    static void DeleteTree(HKEY root, const std::string& subkey);
    // Reads a value's raw bytes; false when absent.
    static bool GetRaw(HKEY root, const std::string& subkey, const std::string& name, DWORD* type,
                       std::string* data);

private:
    std::string base_;
    HKEY hklm_ = NULL;
    HKEY hku_ = NULL;
};

// A fresh empty folder under the temporary folder, removed with its contents
// on destruction (read-only attributes are cleared first).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "\\" + rel; }

private:
    std::string path_;
};

void RemoveTree(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool ReadFileBytes(const std::string& path, std::string* bytes);
bool FileExists(const std::string& path);
bool DirExists(const std::string& path);
void MakeDir(const std::string& path);
// Names of the files (not folders) directly inside a folder, upper-cased, sorted.
std::vector<std::string> ListFiles(const std::string& folder);
// Every file and folder below a folder, by its path there (folders end in
// "\\", links in "@"), with the files' bytes; links are listed, not followed.
std::map<std::string, std::string> FolderTree(const std::string& folder);

// The same for paths of any length: plain ANSI calls refuse paths of 260
// characters or more, so these go through wide paths with the long-path
// prefix (test paths are plain ASCII).
bool MakeDirLong(const std::string& path);
bool WriteLong(const std::string& path, const std::string& bytes);
// The file's bytes, or "<absent>".
std::string ReadLong(const std::string& path);
// Names of the files directly in a folder, as stored.
std::vector<std::string> ListLong(const std::string& folder);
void RemoveLong(const std::string& path);
// A folder under base whose full path is exactly `length` characters, made
// of nested components of at most 100 characters, created with its parents.
std::string DeepFolder(const std::string& base, size_t length);

// Wine's Unix path of a Windows path; empty outside Wine.
std::string UnixPath(const std::string& path);
// Starts a Unix program (a command line of double-quoted arguments, in the
// Unix file names' own encoding, as UnixPath gives them), as another program
// would; true once `done` holds (polled for up to 5 s).
bool RunUnix(const std::string& command, const std::function<bool()>& done);
// A file or folder made from the Unix side in `folder`, under a name the
// Windows calls would take for a device ("aux.r8", plain ASCII), as an
// attacker would make it; true once the folder lists it. PlantedGone
// removes it again.
bool PlantFile(const std::string& folder, const std::string& name, const std::string& bytes);
bool PlantFolder(const std::string& folder, const std::string& name);
bool PlantedGone(const std::string& folder, const std::string& name);
// A symbolic link at `link` to `target` (Windows paths), made by the
// system's own ln, as another program would make it.
bool MakeLink(const std::string& link, const std::string& target);
// A second name `link` for the existing file `target` (a hard link), made by
// the system's own ln; under Wine the file then counts two names.
bool MakeHardLink(const std::string& link, const std::string& target);

// The Windows path of a Unix path held in an environment setting (Wine
// maps the Unix root to drive Z:); a Windows path is given back as it is;
// empty when the setting is not set.
std::string WindowsPathFromEnv(const char* name);
// The built Stedlite.exe as a Windows path (from the STEDLITE_EXE setting);
// empty when it is not set.
std::string StedliteExe();

// A message box seen by BoxCatcher.
struct CaughtBox {
    std::string caption;
    std::string text;
    UINT icon;  // MB_ICONINFORMATION, MB_ICONWARNING, MB_ICONERROR, MB_ICONQUESTION or 0
    HWND owner;
};

// Catches every message box (and dialog) activated on this thread through a
// WH_CBT hook. A message box is recorded and its OK button pressed; any other
// dialog is handed to onDialog, and when there is none it is cancelled, so
// that nothing can hang a test.
class BoxCatcher {
public:
    BoxCatcher();
    ~BoxCatcher();
    BoxCatcher(const BoxCatcher&) = delete;
    BoxCatcher& operator=(const BoxCatcher&) = delete;

    std::vector<CaughtBox> boxes;
    std::function<void(HWND)> onDialog;
    // Called for each message box before OK is pressed (after it is recorded).
    std::function<void(HWND, const CaughtBox&)> onBox;

    void Clear() { boxes.clear(); }
};

// Expects every field of a caught box (owner included) to be as wanted.
void ExpectBox(const CaughtBox& got, const CaughtBox& want);
// Expects exactly the wanted boxes in order, each field as wanted and each
// owned by `owner`.
void ExpectBoxes(const std::vector<CaughtBox>& got, const std::vector<CaughtBox>& want, HWND owner);
// The boxes one per line, for failure messages.
std::string ShowBoxes(const std::vector<CaughtBox>& boxes);

// Is hwnd a system message box (a #32770 window with the static 0xFFFF)?
bool IsMessageBox(HWND hwnd);
CaughtBox ReadMessageBox(HWND hwnd);

std::string WindowText(HWND hwnd);

// Keys as a keyboard makes them, to whatever has the focus (in any
// process): each pressed in turn, then let go in reverse.
void PressKeys(const std::vector<WORD>& keys);
// The clipboard's text (CF_TEXT), "" when it holds none; EmptyClipboardNow
// clears it.
std::string ClipboardText();
void EmptyClipboardNow();

// Pumps this thread's messages until pred() holds or timeoutMs pass.
bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs = 5000);

// Listbox helpers (work for any list box in this process).
std::vector<std::string> ListItems(HWND list);
// The items of a list box in another process, in order: only the wide form
// of LB_GETTEXT crosses processes under Wine. An item that cannot be read
// is "".
std::vector<std::string> RemoteListItems(HWND list);

// Icon constant to readable text, for test failure messages.
const char* IconName(UINT icon);

// Bytes of a generated R8 texture: every value 0..255 in turn, shifted by seed,
// so that all eight night-light values occur.
std::string MakeTexture(size_t size, unsigned seed);
// The expected converted bytes of an original (first 65,536 remapped).
std::string Remapped(const std::string& original);

// The nine default names and `extra` more (T0000.R8, T0001.R8, ...), with
// a whole original texture and its converted bytes for each; made once for
// each count.
struct TextureSet {
    std::vector<std::string> names, originals, converted;
};
const TextureSet& DefaultsAndMore(int extra);

}  // namespace testsupport

#endif
