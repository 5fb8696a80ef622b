// A module loaded with dlopen by RandomBinding_test: it is linked against the layer and tells which rand its
// own references reached.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void* QzModuleRand() {
    return reinterpret_cast<void*>(&rand);
}
