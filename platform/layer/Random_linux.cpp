// The runtime library's pseudo-random generator, one per thread, as the platform's runtime keeps it: srand
// seeds the calling thread's generator and rand draws from it, with no lock shared between threads, so a
// thread's seeding or its end by force changes nothing of another thread's draws. For one seed the draws are
// those of the C library's own rand (the same additive generator, random_r over a state of 128 bytes), and a
// thread that draws before it seeds draws as after srand(1), as there.
//
// The two definitions carry a version of the layer's own (Quorvel_Zunta_platform.map): an object linked
// against the layer records that version in its references, and the loader binds such a reference to that
// definition only, wherever the C library stands in the object's search order (a module loaded with dlopen
// looks in the global scope first, where the C library may come before the layer).
#include "Quorvel_Zunta/platform/win32.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Zero until the thread's first srand or rand; trivially destructible, so that nothing of it is registered
// per thread.
struct Generator {
    random_data data;
    char state[128];
    bool seeded;
};
__attribute__((tls_model("initial-exec"))) thread_local Generator t_generator;

} // namespace

extern "C" PLATFORM_API void srand(unsigned int seed) noexcept {
    Generator& generator = t_generator;
    generator.data = random_data{};
    initstate_r(seed, generator.state, sizeof generator.state, &generator.data);
    generator.seeded = true;
}

extern "C" PLATFORM_API int rand() noexcept {
    Generator& generator = t_generator;
    if (!generator.seeded) {
        srand(1);
    }
    int32_t value = 0;
    random_r(&generator.data, &value);
    return value;
}
