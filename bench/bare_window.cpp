// The baseline of start-up: a window with a menu and five buttons, built with
// the same toolchain and flags as Stedlite.exe, and nothing else.
#include <windows.h>

namespace {

LRESULT CALLBACK BareProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        for (int i = 0; i < 5; ++i)
            CreateWindowExA(0, "BUTTON", "Button", WS_CHILD | WS_VISIBLE, 90, 25 + 55 * i, 180, 30,
                            wnd, (HMENU)(INT_PTR)(100 + i), GetModuleHandleA(NULL), NULL);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == 104)
            DestroyWindow(wnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_MENU + 1);
    wc.lpszMenuName = "BAREMENU";
    wc.lpszClassName = "BareWindow";
    if (!RegisterClassExA(&wc))
        return 1;
    HWND wnd = CreateWindowExA(0, "BareWindow", "Bare window",
                               WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU,
                               100, 100, 360, 360, NULL, NULL, instance, NULL);
    if (wnd == NULL)
        return 1;
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return (int)msg.wParam;
}
