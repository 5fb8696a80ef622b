// A picture of the browser view that zunta browse shows: one implementation a target, ViewPicture_gtk.cpp
// (WebKitGTK's snapshot, written as PNG by cairo) and ViewPicture_win32.cpp (none: the platform's control
// draws nothing that could be captured here).
//
// On Linux the GTK implementation is a module of its own in the module folder beside the library's file,
// which the tool (ViewPicture_linux.cpp) loads only when a picture is asked for: no other command loads GTK.
#pragma once

#include <string>

namespace zunta {

// Whether this target can write a picture of the view; false with the reason why not.
bool CanWriteViewPicture(std::string& reason);

// Writes a PNG of the visible part of the browser view in the tool's window, width x height pixels,
// waiting at most timeoutMs for the picture. The window thread only, once the page has loaded. False with
// the reason when it could not.
bool WriteViewPicture(const std::string& path, int width, int height, unsigned timeoutMs,
                      std::string& problem);

// The module's one export (ViewPicture_gtk.cpp): a function answering its WriteViewPicture.
typedef bool (*VIEW_PICTURE_WRITER)(const std::string& path, int width, int height, unsigned timeoutMs,
                                    std::string& problem);
#define ZUNTA_VIEW_PICTURE_ENTRY "ZuntaViewPictureWriter"

} // namespace zunta
