// The layer's per-thread pseudo-random generator (Random_linux.cpp).
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace {

// Draws from the calling thread's generator and leaves it advanced by `count`, so the caller
// decides the seed and the thread.
std::vector<int> Draws(int count) {
    std::vector<int> draws;
    for (int i = 0; i < count; ++i) {
        draws.push_back(rand());
    }
    return draws;
}

// On a fresh thread, so that nothing drawn before on the test's thread counts.
template <class Body>
std::vector<int> OnFreshThread(Body body) {
    std::vector<int> draws;
    // The join comes before the return, so `draws` is fully written when it is read.
    std::thread([&] { draws = body(); }).join();
    return draws;
}

TEST(LayerRandom, DrawsAreTheCLibrarysForTheSameSeed) {
    // RTLD_NOLOAD only gives a handle to the C library already in the process. Looking the names
    // up through that handle, not by plain reference, reaches its own srand and rand.
    void* libc = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(libc, nullptr);
    auto* librarySrand = reinterpret_cast<void (*)(unsigned)>(dlsym(libc, "srand"));
    auto* libraryRand = reinterpret_cast<int (*)()>(dlsym(libc, "rand"));
    ASSERT_NE(librarySrand, nullptr);
    ASSERT_NE(libraryRand, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(libraryRand), reinterpret_cast<void*>(&rand)); // not the layer's
    for (const unsigned seed : {0u, 1u, 20261222u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        srand(seed);
        const std::vector<int> layer = Draws(50);
        librarySrand(seed);
        std::vector<int> library;
        for (int i = 0; i < 50; ++i) {
            library.push_back(libraryRand());
        }
        EXPECT_EQ(layer, library);
    }
    dlclose(libc);
}

TEST(LayerRandom, EachThreadHasItsOwnGenerator) {
    const std::vector<int> afterSeedOne = OnFreshThread([] {
        srand(1);
        return Draws(5);
    });
    EXPECT_EQ(OnFreshThread([] { return Draws(5); }), afterSeedOne); // unseeded: as after srand(1)

    srand(77);
    // Reference values for the rest of the test: after reseeding with 77, one draw matches
    // first[0] before the other thread runs. With one shared generator, that thread's srand(12345)
    // and 1000 draws would break the match with first[1] and first[2].
    const std::vector<int> first = Draws(3);
    srand(77);
    EXPECT_EQ(rand(), first[0]);
    // Another thread's seeding and draws change nothing here.
    OnFreshThread([] {
        srand(12345);
        return Draws(1000);
    });
    EXPECT_EQ(rand(), first[1]);
    EXPECT_EQ(rand(), first[2]);
}

} // namespace
