#pragma once
// One measured object ("animal"): start and end click, length in pixels, size in millimetres and
// the replicate label it was measured under.

#include <QString>
#include <cstdint>
#include <ostream>

struct tanimal {
    std::int32_t number = 0;
    std::int32_t s_x = 0;
    std::int32_t s_y = 0;
    std::int32_t e_x = 0;
    std::int32_t e_y = 0;
    std::int32_t length = 0;
    double size = 0;
    QString rep;

    friend bool operator==(const tanimal&, const tanimal&) = default;
};

std::ostream& operator<<(std::ostream& os, const tanimal& a);
