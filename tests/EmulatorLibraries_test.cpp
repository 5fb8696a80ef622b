// A program of the cross root, run as every test is (under the build's emulator), runs on the root's own
// libraries: each shared object it loads from outside the build tree comes from the root's library folder,
// never from a multiarch folder that a package of the build machine may fill with another build of them.
#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> LoadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (!name.empty()) {
                static_cast<std::vector<std::string>*>(data)->push_back(name);
            }
            return 0;
        },
        &names);
    return names;
}

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

TEST(EmulatorLibraries, TheCLibraryAndTheRuntimeComeFromTheRoot) {
    bool ran = false;
    std::thread worker([&ran] { ran = true; });
    worker.join();
    EXPECT_TRUE(ran);

    const std::string root_libraries = QZ_TARGET_LIBRARY_DIR;
    const std::string build_tree = QZ_BUILD_TREE "/";
    std::vector<std::string> system_objects;
    for (const std::string& name : LoadedObjects()) {
        const std::string base = name.substr(name.rfind('/') + 1);
        if (name.rfind(build_tree, 0) == 0) {
            continue;
        }
        // The loader is the program's interpreter, a path fixed at link time that the emulator maps to the
        // root.
        if (base.rfind("ld-linux", 0) == 0 || base.rfind("linux-vdso", 0) == 0) {
            continue;
        }
        system_objects.push_back(name);
        EXPECT_EQ(Folder(name), root_libraries) << name;
    }
    for (const char* needed : {"libc.so.6", "libstdc++.so.6"}) {
        bool found = false;
        for (const std::string& name : system_objects) {
            found = found || name.substr(name.rfind('/') + 1) == needed;
        }
        EXPECT_TRUE(found) << needed << " is not among the loaded objects";
    }
}

} // namespace
