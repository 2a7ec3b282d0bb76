#pragma once
// Fast, deterministic grain for the pictures the tests and benchmarks draw: the same pixels on
// every machine and run.

#include <cstdint>

class XorShift {
public:
    explicit XorShift(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // -spread .. spread
    int around(int spread) {
        return static_cast<int>(next() % static_cast<std::uint32_t>(2 * spread + 1)) - spread;
    }

private:
    std::uint32_t state_;
};
