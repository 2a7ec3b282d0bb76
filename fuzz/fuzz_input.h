#pragma once
// A fuzz target's input read from the front, a few bytes at a time.

#include <cstddef>
#include <cstdint>

struct FuzzInput {
    const std::uint8_t* data;
    std::size_t size;

    // The next `n` bytes in `out`, or false (and nothing taken) when fewer are left.
    bool take(std::size_t n, const std::uint8_t*& out) {
        if (size < n)
            return false;
        out = data;
        data += n;
        size -= n;
        return true;
    }
};
