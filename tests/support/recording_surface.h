#pragma once
// A DrawingSurface that keeps every call, and can replay the lines onto a set of coloured pixels
// with the line rule the program expects (first point coloured, last point not).

#include <QPoint>
#include <QString>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "measurement/drawing_surface.h"

class RecordingSurface : public DrawingSurface {
public:
    struct Line {
        QPoint from, to;
        friend bool operator==(const Line&, const Line&) = default;
    };
    struct Text {
        QPoint at;
        QString text;
        friend bool operator==(const Text&, const Text&) = default;
    };

    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;
    void textOut(int x, int y, const QString& text) override;

    // Every call in order, as "moveTo(1,2)", "lineTo(3,4)", "textOut(5,6,"1")".
    std::vector<std::string> calls;
    std::vector<Line> lines;
    std::vector<Text> texts;

    // Pixels the recorded lines colour (Bresenham, last point left out). For axis-parallel lines
    // this is exact; the tests use it for cross-hairs.
    std::set<std::pair<int, int>> colouredPixels() const;

    void clear();

private:
    QPoint pen_;
};

std::ostream& operator<<(std::ostream& os, const RecordingSurface::Line& l);
std::ostream& operator<<(std::ostream& os, const RecordingSurface::Text& t);
