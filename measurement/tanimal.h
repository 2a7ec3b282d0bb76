#pragma once
// One measured object ("animal"): start and end click, length in pixels, size in millimetres and
// the replicate label it was measured under; and, kept beside them, how and where it was measured
// (RecordDetail), which records that are copied for undo share.

#include <QString>
#include <cstdint>
#include <memory>
#include <ostream>

#include "measurement/record_detail.h"

struct tanimal {
    std::int32_t number = 0;
    std::int32_t s_x = 0;
    std::int32_t s_y = 0;
    std::int32_t e_x = 0;
    std::int32_t e_y = 0;
    std::int32_t length = 0;
    double size = 0;
    QString rep;
    // None for a record nothing has filled yet (and for one read back from elsewhere).
    std::shared_ptr<const RecordDetail> detail;

    // The record as the table and the measurement file show it: the detail is not compared.
    friend bool operator==(const tanimal& a, const tanimal& b) {
        return a.number == b.number && a.s_x == b.s_x && a.s_y == b.s_y && a.e_x == b.e_x &&
               a.e_y == b.e_y && a.length == b.length && a.size == b.size && a.rep == b.rep;
    }
};

std::ostream& operator<<(std::ostream& os, const tanimal& a);
