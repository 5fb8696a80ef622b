// The virtual-table slot of a member function, for tests that pin a class's slot order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Under the Itanium C++ ABI (g++ on both targets), a pointer to a virtual member function holds 1 + the
// byte offset of its slot, and a virtual destructor takes two slots (complete, deleting).
template <class F>
size_t SlotOf(F f) {
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "an Itanium pointer to member function");
    uintptr_t rep[2];
    std::memcpy(rep, &f, sizeof rep);
    EXPECT_EQ(rep[0] & 1u, 1u) << "not virtual";
    return (rep[0] - 1) / sizeof(void*);
}
