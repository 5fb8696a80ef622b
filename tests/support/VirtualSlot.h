// The virtual-table slot of a member function, for tests that pin a class's slot order.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

// Under the Itanium C++ ABI (g++ on every target), a pointer to a member function is two words: the
// function's address or its slot, and the adjustment of `this`. Where a virtual function is marked differs by
// processor. The generic ABI (x86) puts 1 + the slot's byte offset in the first word. ARM's variant, whose
// code addresses may be odd, keeps the byte offset alone in the first word and marks a virtual function in
// the second, which holds 2 x the adjustment + 1. A virtual destructor takes two slots (complete, deleting).
template <class F>
size_t SlotOf(F f) {
    static_assert(sizeof(F) == 2 * sizeof(uintptr_t), "an Itanium pointer to member function");
    uintptr_t rep[2];
    std::memcpy(rep, &f, sizeof rep);
#if defined(__aarch64__) || defined(__arm__)
    EXPECT_EQ(rep[1] & 1u, 1u) << "not virtual";
    return rep[0] / sizeof(void*);
#else
    EXPECT_EQ(rep[0] & 1u, 1u) << "not virtual";
    return (rep[0] - 1) / sizeof(void*);
#endif
}
