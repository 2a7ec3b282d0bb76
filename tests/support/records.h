#pragma once
// Measurement records made in a line, for tests of what is written from them.

#include <QString>
#include <cstdint>

#include "measurement/tanimal.h"

inline tanimal record(const QString& rep, std::int32_t length, double size) {
    tanimal a;
    a.rep = rep;
    a.length = length;
    a.size = size;
    return a;
}
