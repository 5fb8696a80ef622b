// The one door to the operating system.
//
// Code of the project includes this header for every Win32 name it uses. On Windows it is the system's own
// <windows.h>; elsewhere it declares the project's own layer (the headers of win32api/ beside this one,
// implemented in platform/layer/ of the source tree), which reproduces the behaviour of each call that the
// library relies on. What the layer reproduces, call by call, and where it differs, is in platform/README.md.
#pragma once

#include "Quorvel_Zunta/Export.h"

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// <windows.h> comes first: the other system headers build on it.
#include <windows.h>

#include <ocidl.h>
#include <ole2.h>
#include <olectl.h>
#include <process.h>

#else

// types.h first; the rest in the order in which they build on one another.
#include "Quorvel_Zunta/platform/win32api/Types.h"

#include "Quorvel_Zunta/platform/win32api/Kernel.h"
#include "Quorvel_Zunta/platform/win32api/Threads.h"
#include "Quorvel_Zunta/platform/win32api/Version.h"

#include "Quorvel_Zunta/platform/win32api/Ole.h"
#include "Quorvel_Zunta/platform/win32api/Window.h"

#endif
