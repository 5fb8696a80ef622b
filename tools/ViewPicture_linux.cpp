// The view's picture on Linux: the GTK module (ViewPicture_gtk.cpp) is loaded from the folder of the
// library's file the first time a picture is asked for. A build without the window back end has no such
// module (cmake/Targets.cmake): the picture is refused with that reason.
#include "tools/ViewPicture.h"

#include "tools/ToolPlatform.h"

#include <dlfcn.h>

namespace zunta {
namespace {

// The module's writer, or null with the reason it could not be loaded. The window thread only.
VIEW_PICTURE_WRITER Writer(std::string& reason) {
    static bool tried = false;
    static VIEW_PICTURE_WRITER writer = nullptr;
    static std::string problem;
    if (!tried) {
        tried = true;
#if !defined(QZ_VIEW_PICTURE_FILE)
        problem =
            "not available in this build: it was built without the window back end (GTK 3 and WebKitGTK)";
#else
        const std::string library = ModuleFilePath();
        const size_t slash = library.rfind('/');
        const std::string file = (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) +
                                 "/" + QZ_VIEW_PICTURE_FILE;
        // Never closed: the module's GTK cannot be unloaded.
        if (void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            auto entry = reinterpret_cast<VIEW_PICTURE_WRITER (*)()>(dlsym(module, ZUNTA_VIEW_PICTURE_ENTRY));
            writer = entry ? entry() : nullptr;
            if (!writer) {
                problem = "the picture module " + file + " has no entry point";
            }
        } else {
            const char* error = dlerror();
            problem = "cannot load the picture module: " + std::string(error ? error : file);
        }
#endif
    }
    reason = problem;
    return writer;
}

} // namespace

bool CanWriteViewPicture(std::string& reason) {
    return Writer(reason) != nullptr;
}

bool WriteViewPicture(const std::string& path, int width, int height, unsigned timeoutMs,
                      std::string& problem) {
    VIEW_PICTURE_WRITER writer = Writer(problem);
    return writer && writer(path, width, height, timeoutMs, problem);
}

} // namespace zunta
