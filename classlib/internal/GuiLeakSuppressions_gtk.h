// LeakSanitizer's suppressions for a program that makes GTK windows: allocations that the system's GUI
// libraries keep for the life of the process (font configuration, the script engine's caches, the session
// bus). None of them is reachable from the project's code. A program built with LeakSanitizer hands these
// over from its own __lsan_default_suppressions(), which each program defines once.
#pragma once

namespace qz::gui_internal {

inline constexpr const char kGuiLibraryLeakSuppressions[] = "leak:atk_bridge_adaptor_init\n"
                                                            "leak:libatk-bridge-2.0.so\n"
                                                            "leak:libfontconfig.so\n"
                                                            "leak:libjavascriptcoregtk-4.1.so\n"
                                                            "leak:libdbus-1.so\n";

} // namespace qz::gui_internal
