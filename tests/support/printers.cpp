/*
 * Writes Qt values and a RecordDetail as readable text for GoogleTest, which finds a PrintTo
 * overload through the namespace of its argument, so these stand in the global namespace beside
 * the types they print. The RecordDetail overload calls the QPointF and QRect ones for its parts.
 */
#include "tests/support/printers.h"

#include <iomanip>

#include "measurement/record_detail.h"

void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"';
    // Taking each byte as unsigned keeps int(c) within 0..255: 0xF6 prints as \xf6, where a
    // negative char would print as \xfffffff6.
    for (unsigned char c : b) {
        if (c >= 0x20 && c < 0x7f && c != '\\' && c != '"') {
            *os << c;
        } else {
            *os << "\\x" << std::hex << std::setw(2) << std::setfill('0') << int(c) << std::dec;
        }
    }
    *os << '"';
}

void PrintTo(const QPoint& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}

void PrintTo(const QRect& r, std::ostream* os) {
    *os << "QRect(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ')';
}

void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << " x " << s.height();
}

void PrintTo(const QPointF& p, std::ostream* os) {
    *os << '(' << p.x() << ", " << p.y() << ')';
}

void PrintTo(const RecordDetail& d, std::ostream* os) {
    *os << "RecordDetail{method " << int(d.method) << ", path";
    // The inner << returns the same stream, so each point is printed with a space before it.
    for (const QPointF& p : d.path)
        PrintTo(p, &(*os << ' '));
    *os << ", press ";
    PrintTo(d.press, os);
    *os << ", length " << d.length << ", outline of " << d.outline.size() << " points, area "
        << d.area << ", feret " << d.feret << ", bounds ";
    PrintTo(d.bounds, os);
    *os << '}';
}
