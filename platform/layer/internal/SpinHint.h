// The pause inside the layer's spin loops.
#pragma once

namespace qz::layer_internal {

// The processor's hint inside a spin loop: the one place of the layer that asks which processor it is built
// for. On aarch64 an instruction barrier (isb) rather than `yield`: many cores execute `yield` as a no-op,
// while isb waits for the pipeline to drain, a short pause comparable to x86's. A processor without a hint
// here spins without one; its port adds it (platform/PORTING.md).
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("isb sy" ::: "memory");
#elif defined(__arm__) && defined(__ARM_ARCH) && __ARM_ARCH >= 7
    __asm__ __volatile__("yield" ::: "memory");
#endif
}

} // namespace qz::layer_internal
