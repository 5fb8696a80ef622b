// A module loaded with dlopen by Binding_test: it is linked against the layer and tells which definitions
// its own references to the layer's versioned calls reached.
#include <csignal>
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void* QzModuleRand() {
    return reinterpret_cast<void*>(&rand);
}

extern "C" __attribute__((visibility("default"))) void* QzModuleSigmask() {
    return reinterpret_cast<void*>(&pthread_sigmask);
}
