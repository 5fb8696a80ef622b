// A module loaded with dlopen into a program that does not link the layer: the C library comes before the
// layer in the global scope where the module's references are looked up first, and the module's rand must
// still be the layer's (its versioned definition, Random_linux.cpp).
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

TEST(LayerRandomBinding, AModuleLoadedWithDlopenDrawsFromTheLayer) {
    void* module = dlopen(QZ_RANDOM_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto* moduleRand = reinterpret_cast<void* (*)()>(dlsym(module, "QzModuleRand"));
    ASSERT_NE(moduleRand, nullptr);
    Dl_info info{};
    ASSERT_NE(dladdr(moduleRand(), &info), 0);
    ASSERT_NE(info.dli_fname, nullptr);
    EXPECT_NE(std::string(info.dli_fname).find("libQuorvel_Zunta_platform.so"), std::string::npos)
        << info.dli_fname;
    dlclose(module);
}

} // namespace
