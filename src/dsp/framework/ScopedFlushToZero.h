#pragma once

#include <cstdint>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#define VELTO_FTZ_X86 1
#elif defined(__aarch64__)
#define VELTO_FTZ_ARM64 1
#endif

namespace Korvel::DSP
{
// Every audio entry holds one for its whole call: while it lives, float results too small to be normal
// become zero and such inputs are read as zero, so a decaying tail ends in silence instead of
// subnormals, which are slow on most processors and reach the host as such. The caller's mode is
// restored when it ends. Any thread; does nothing on a processor without these modes.
class ScopedFlushToZero
{
public:
    // A host that flushes already is left alone: the control register is written only to change it.
    ScopedFlushToZero() : saved(read())
    {
        if ((saved & kFlushBits) != kFlushBits) write(saved | kFlushBits);
    }
    ~ScopedFlushToZero()
    {
        if ((saved & kFlushBits) != kFlushBits) write(saved);
    }
    ScopedFlushToZero(const ScopedFlushToZero&) = delete;
    ScopedFlushToZero& operator=(const ScopedFlushToZero&) = delete;

    // Whether the calling thread flushes now.
    static bool isOn() { return kFlushBits != 0 && (read() & kFlushBits) == kFlushBits; }
    // Tests: the calling thread's mode as a host might leave it.
    static void setOn(bool on) { write(on ? (read() | kFlushBits) : (read() & ~kFlushBits)); }

private:
#if VELTO_FTZ_X86
    // MXCSR: flush to zero (bit 15) and denormals are zero (bit 6).
    static constexpr std::uint64_t kFlushBits = 0x8040;
    static std::uint64_t read() { return _mm_getcsr(); }
    static void write(std::uint64_t mode) { _mm_setcsr(static_cast<unsigned int>(mode)); }
#elif VELTO_FTZ_ARM64
    // FPCR: flush to zero (bit 24), which covers inputs as well.
    static constexpr std::uint64_t kFlushBits = 1ull << 24;
    static std::uint64_t read()
    {
        std::uint64_t mode;
        asm volatile("mrs %0, fpcr" : "=r"(mode));
        return mode;
    }
    static void write(std::uint64_t mode) { asm volatile("msr fpcr, %0" : : "r"(mode)); }
#else
    static constexpr std::uint64_t kFlushBits = 0;
    static std::uint64_t read() { return 0; }
    static void write(std::uint64_t) {}
#endif

    std::uint64_t saved;
};
} // namespace Korvel::DSP
