// Window types and constants of the Linux layer, with their Windows values.
//
// A window handle (HWND) is a 32-bit number as on Windows, not a pointer: the class library's window layer
// (classlib/, over GTK 3) hands out handles from a table and resolves them there, so a handle that outlived
// its window is recognised as dead rather than followed. Handles therefore round-trip through a LONG, as the
// Web Browser control's HWND property needs.
#pragma once

#include "Quorvel_Zunta/platform/win32api/Types.h"

struct HWND__;
typedef HWND__* HWND;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;

struct POINT {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

#define LOWORD(l) static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xFFFF)
#define HIWORD(l) static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xFFFF)
#define MAKELONG(a, b)                                                                                       \
    static_cast<LONG>((static_cast<DWORD>(static_cast<WORD>(a))) |                                           \
                      (static_cast<DWORD>(static_cast<WORD>(b)) << 16))
// The pair of words as an unsigned 32-bit value, widened without its sign where LPARAM is 64-bit.
#define MAKELPARAM(l, h) static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h)))

// Window styles.
#define WS_OVERLAPPED 0x00000000u
#define WS_CHILD 0x40000000u
#define WS_VISIBLE 0x10000000u
#define WS_DISABLED 0x08000000u
#define WS_CLIPSIBLINGS 0x04000000u
#define WS_CLIPCHILDREN 0x02000000u
#define WS_BORDER 0x00800000u
#define WS_CAPTION 0x00C00000u
#define WS_SYSMENU 0x00080000u
#define WS_THICKFRAME 0x00040000u
#define WS_MINIMIZEBOX 0x00020000u
#define WS_MAXIMIZEBOX 0x00010000u
#define WS_OVERLAPPEDWINDOW 0x00CF0000u

// Messages the class library's windows receive.
// WM_NULL and WM_USER come with the thread messages (Quorvel_Zunta/platform/win32api/Threads.h).
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ENABLE 0x000A
#define WM_CLOSE 0x0010
#define WM_SHOWWINDOW 0x0018
#define WM_NCDESTROY 0x0082
#define WM_COMMAND 0x0111

#define SW_HIDE 0
#define SW_SHOW 5
#define SIZE_RESTORED 0
