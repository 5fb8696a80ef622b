// A module loaded with dlopen into a program that does not link the layer: the C library comes before the
// layer in the global scope where the module's references are looked up first, and the module's references
// to the layer's versioned calls (Quorvel_Zunta_platform.map) must still reach the layer.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <string>

namespace {

// A sanitizer's runtime stands in front of every library and carries no symbol versions, so the loader
// binds a versioned reference to a call it intercepts (pthread_sigmask, not rand) to the sanitizer's.
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* kInterceptor = "libasan.so";
#elif defined(__SANITIZE_THREAD__)
constexpr const char* kInterceptor = "libtsan.so";
#else
constexpr const char* kInterceptor = "libQuorvel_Zunta_platform.so";
#endif

TEST(LayerBinding, AModuleLoadedWithDlopenReachesTheLayersVersionedCalls) {
    void* module = dlopen(QZ_BINDING_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const struct {
        const char* reference;
        const char* library;
    } cases[] = {{"QzModuleRand", "libQuorvel_Zunta_platform.so"}, {"QzModuleSigmask", kInterceptor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        auto* reached = reinterpret_cast<void* (*)()>(dlsym(module, c.reference));
        ASSERT_NE(reached, nullptr);
        Dl_info info{};
        ASSERT_NE(dladdr(reached(), &info), 0);
        ASSERT_NE(info.dli_fname, nullptr);
        EXPECT_NE(std::string(info.dli_fname).find(c.library), std::string::npos) << info.dli_fname;
    }
    dlclose(module);
}

} // namespace
