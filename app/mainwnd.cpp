// The main window: five buttons, the menu, detection and the command table.
#include <windows.h>
#include <commdlg.h>

#include <strsafe.h>

#include "../dialogs/dialogs.h"
#include "../resources/resource.h"
#include "../textures/editions.h"
#include "../dialogs/instance.h"
#include "../dialogs/job.h"
#include "../textures/text.h"
#include "app.h"
#include "sysdll.h"

namespace {

const char kClassName[] = "Flicker";
const char kTitle[] = "Remove Flickering Night Lights Program - FREEWARE";
const int kWindowSize = 360;

// clang-format off
struct ButtonSpec { int id; const char* caption; int y; int width; int height; };

const ButtonSpec kButtons[] = {
    { IDC_REMOVE_FS98,  "Remove FS98 Flicker",  25,  180, 30 },
    { IDC_REMOVE_FS95,  "Remove FS95 Flicker",  80,  180, 30 },
    { IDC_RESTORE_FS98, "Restore FS98 Flicker", 140, 180, 30 },
    { IDC_RESTORE_FS95, "Restore FS95 Flicker", 190, 180, 30 },
    { IDC_EXIT,         "E&xit",                260, 90,  30 },
};
// clang-format on

// Each edition's buttons and menu commands, and for one whose setup may
// leave its key without a folder, the command that locates it by hand (0:
// none) with the file dialog's title and the file name it proposes.
struct EditionControls {
    EditionId edition;
    int removeButton;
    int restoreButton;
    int removeMenu;
    int restoreMenu;
    int locateMenu;
    const char* locateTitle;
    const char* locateFile;
};

const EditionControls kEditionControls[EDITION_COUNT] = {
    { EDITION_FS98, IDC_REMOVE_FS98, IDC_RESTORE_FS98, IDM_REMOVE_FS98, IDM_RESTORE_FS98, 0, NULL,
      NULL },
    { EDITION_FS95, IDC_REMOVE_FS95, IDC_RESTORE_FS95, IDM_REMOVE_FS95, IDM_RESTORE_FS95,
      IDM_LOCATE_FS95, "Find FS95 Directory", "Fltsim95.cfg" },
};

// The screen's pixels per logical inch (96 when the screen cannot say).
int ScreenDpi()
{
    int dpi = 96;
    HDC screen = GetDC(NULL);
    if (screen != NULL) {
        int read = GetDeviceCaps(screen, LOGPIXELSY);
        if (read > 0)
            dpi = read;
        ReleaseDC(NULL, screen);
    }
    return dpi;
}

// A length of the 96-DPI layout at `dpi`, rounded to the nearest pixel; at
// 96 DPI it is the length itself. The program is DPI-aware (its manifest
// says so), so the system reports the real DPI and stretches nothing.
int Scaled(int length, int dpi)
{
    return MulDiv(length, dpi, 96);
}

// The buttons are the main window's children, found by their IDs.
void EnableButton(HWND wnd, int id, bool enable)
{
    HWND button = GetDlgItem(wnd, id);
    if (button != NULL)
        EnableWindow(button, enable);
}

void EnableMenuCommand(HWND wnd, int id, bool enable)
{
    EnableMenuItem(GetMenu(wnd), id, MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void EnableEditionButtons(HWND wnd, const EditionControls& c, bool enable)
{
    EnableButton(wnd, c.removeButton, enable);
    EnableButton(wnd, c.restoreButton, enable);
}

// The buttons and menu as detection found the edition. A key without a
// usable folder leaves the edition to be located by hand, where it can be;
// a missing key leaves nothing to locate.
void ShowDetected(HWND wnd, const EditionControls& c)
{
    Detected found = DetectEdition(GetEdition(c.edition));
    if (found == DETECTED_FOLDER) {
        EnableMenuCommand(wnd, c.removeMenu, true);
        EnableMenuCommand(wnd, c.restoreMenu, true);
    } else {
        EnableEditionButtons(wnd, c, false);
    }
    if (c.locateMenu != 0 && found != DETECTED_NO_KEY)
        EnableMenuCommand(wnd, c.locateMenu, found != DETECTED_FOLDER);
}

// `dpi` is the one the window's own size was scaled for.
void OnCreate(HWND wnd, int dpi)
{
    RECT client;
    GetClientRect(wnd, &client);
    int width = client.right - client.left;
    for (const ButtonSpec& b : kButtons) {
        int bw = Scaled(b.width, dpi);
        CreateWindowExA(0, "BUTTON", b.caption, WS_CHILD | WS_VISIBLE, (width - bw) / 2,
                        Scaled(b.y, dpi), bw, Scaled(b.height, dpi), wnd, (HMENU)(INT_PTR)b.id,
                        g_hInstance, NULL);
    }
    ResetEditions();
    for (const EditionControls& c : kEditionControls)
        ShowDetected(wnd, c);
}

// The user points at any file in the edition's folder; its folder is taken.
void LocateEdition(HWND wnd, const EditionControls& c)
{
    Edition* ed = GetEdition(c.edition);
    char file[260];
    ZeroMemory(file, sizeof file);
    StringCchCopyA(file, ARRAYSIZE(file), c.locateFile);

    OPENFILENAMEA ofn;
    ZeroMemory(&ofn, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = wnd;
    ofn.lpstrFilter = "All files {*.*}\0*.*\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = ARRAYSIZE(file);
    ofn.lpstrTitle = c.locateTitle;
    ofn.lpstrDefExt = "*";
    ofn.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!SystemGetOpenFileName(&ofn))
        return;

    char folder[FOLDER_CAP];
    // The file name starts at nFileOffset; the folder is what stands before
    // its backslash, whatever title the system would show for the file. At a
    // drive root this gives "C:", with no backslash, like every other folder.
    if (ofn.nFileOffset == 0 || ofn.nFileOffset >= ARRAYSIZE(file))
        return;
    file[ofn.nFileOffset - 1] = '\0';
    if (!CopyText(folder, sizeof folder, file) || folder[0] == '\0')
        return;
    ed->installFolder[0] = '\0';
    CopyText(ed->installFolder, sizeof ed->installFolder, folder);
    EnableEditionButtons(wnd, c, true);
    ed->present = true;
}

// An edition's command, as its record names them; false for any other.
// A simulator that was not found has no folder to work in: its commands
// do nothing, whoever sends them (a posted WM_COMMAND reaches a greyed
// button's ID as well).
bool OnEditionCommand(HWND wnd, WPARAM id)
{
    for (const EditionControls& c : kEditionControls) {
        Edition* ed = GetEdition(c.edition);
        if (id == (WPARAM)c.removeButton || id == (WPARAM)c.removeMenu) {
            if (ed->present)
                OpenConversionDialog(ed, wnd);
            return true;
        }
        if (id == (WPARAM)c.restoreButton || id == (WPARAM)c.restoreMenu) {
            if (ed->present)
                RestoreAndShow(ed, wnd);
            return true;
        }
        if (c.locateMenu != 0 && id == (WPARAM)c.locateMenu) {
            LocateEdition(wnd, c);
            return true;
        }
    }
    return false;
}

void OnCommand(HWND wnd, WPARAM id)
{
    // Mid-job (a restore, or a run in its dialog) no command starts
    // anything, and the window is not destroyed under the job.
    if (JobRunning())
        return;
    if (OnEditionCommand(wnd, id))
        return;
    switch (id) {
    case IDC_EXIT:
    case IDM_EXIT: DestroyWindow(wnd); break;
    case IDM_PATHS: OpenPathsDialog(wnd); break;
    case IDM_ABOUT: OpenAboutDialog(wnd); break;
    case IDM_CONDITIONS: OpenConditionsDialog(wnd); break;
    default: break;
    }
}

LRESULT CALLBACK MainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        // The DPI CreateMainWindow sized the window for; read afresh for a
        // window made without it.
        int dpi = (int)(INT_PTR)((const CREATESTRUCTA*)lParam)->lpCreateParams;
        OnCreate(wnd, dpi > 0 ? dpi : ScreenDpi());
        return 0;
    }
    case WM_PAINT: {
        // The class background and the buttons are the whole picture.
        PAINTSTRUCT ps;
        BeginPaint(wnd, &ps);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_COMMAND: OnCommand(wnd, wParam); return 0;
    case WM_CLOSE:
        // The close box stops a job instead, and the window stays.
        if (JobRunning()) {
            StopJob();
            return 0;
        }
        return DefWindowProcA(wnd, msg, wParam, lParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
    }
}

}  // namespace

bool RegisterMainClass(HINSTANCE instance)
{
    g_hInstance = instance;
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "VANTO");
    // The caption's icon at the size the system draws it there.
    wc.hIconSm = (HICON)LoadImageA(instance, "VANTO", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                   GetSystemMetrics(SM_CYSMICON), 0);
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
    wc.lpszMenuName = "MAINM";
    wc.lpszClassName = kClassName;
    // A class left registered by an earlier window of this process is fine.
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// Centred on the primary screen as it is now; the window and its buttons
// are scaled for one DPI, read once here and handed to WM_CREATE.
HWND CreateMainWindow(HINSTANCE instance)
{
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int dpi = ScreenDpi();
    int size = Scaled(kWindowSize, dpi);
    return CreateWindowExA(0, kClassName, kTitle,
                           WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                           (screenWidth - size) / 2, (screenHeight - size) / 2, size, size, NULL,
                           NULL, instance, (LPVOID)(INT_PTR)dpi);
}

int RunMessageLoop()
{
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
