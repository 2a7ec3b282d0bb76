/*
 * Writes a record's compared fields as one line of text, leaving out the shared detail.
 */
#include "measurement/tanimal.h"

std::ostream& operator<<(std::ostream& os, const tanimal& a) {
    return os << "tanimal{number " << a.number << ", (" << a.s_x << ", " << a.s_y << ")-(" << a.e_x
              << ", " << a.e_y << "), length " << a.length << ", size " << a.size << ", rep \""
              << a.rep.toStdString() << "\"}";
}
