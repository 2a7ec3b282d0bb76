/*
 * Keeps drawing calls as a log of strings and, beside it, as line segments and placed texts that
 * tests can compare. The pen position links the calls: moveTo sets it, and lineTo starts from it
 * and moves it on.
 */
#include "tests/support/recording_surface.h"

#include <cstdlib>
#include <ostream>

void RecordingSurface::moveTo(int x, int y) {
    pen_ = QPoint(x, y);
    calls.push_back("moveTo(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingSurface::lineTo(int x, int y) {
    // The segment must be stored before pen_ moves, or it would start and end at the same point.
    lines.push_back({pen_, QPoint(x, y)});
    pen_ = QPoint(x, y);
    calls.push_back("lineTo(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingSurface::textOut(int x, int y, const QString& text) {
    texts.push_back({QPoint(x, y), text});
    calls.push_back("textOut(" + std::to_string(x) + "," + std::to_string(y) + ",\"" +
                    text.toStdString() + "\")");
}

std::set<std::pair<int, int>> RecordingSurface::colouredPixels() const {
    std::set<std::pair<int, int>> out;
    for (const Line& l : lines) {
        int x = l.from.x(), y = l.from.y();
        const int dx = std::abs(l.to.x() - x), dy = -std::abs(l.to.y() - y);
        const int sx = x < l.to.x() ? 1 : -1, sy = y < l.to.y() ? 1 : -1;
        int err = dx + dy;
        // The pixel goes in before the step, so the end point stays out and a line of no length
        // colours nothing. From (0,0) to (3,0), err stays 3 and x alone steps, giving x = 0, 1, 2.
        while (!(x == l.to.x() && y == l.to.y())) {
            out.insert({x, y});
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    }
    return out;
}

// The pen stays where it was, so a lineTo right after this still starts from the old position.
void RecordingSurface::clear() {
    calls.clear();
    lines.clear();
    texts.clear();
}

std::ostream& operator<<(std::ostream& os, const RecordingSurface::Line& l) {
    return os << "line (" << l.from.x() << ", " << l.from.y() << ")-(" << l.to.x() << ", "
              << l.to.y() << ")";
}

std::ostream& operator<<(std::ostream& os, const RecordingSurface::Text& t) {
    return os << "text \"" << t.text.toStdString() << "\" at (" << t.at.x() << ", " << t.at.y()
              << ")";
}
