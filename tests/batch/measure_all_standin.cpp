// `lengthmeasure measure-all` as the program runs it, with a stand-in for Measure All that the
// read-back tests can check by hand: every region of dark pixels (grey below 128, 8-connected)
// is an object, numbered in reading order; its length runs between the centres of its leftmost
// and rightmost columns at its centre of mass's height, its Feret diameter is the diagonal
// between the centres of its box's corner pixels, its area its pixel count. The replicate holds
// a comma and quotes, so that the readers must unquote it.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/command_line.h"
#include "app/measure_all.h"

namespace {

std::vector<ObjectRow> darkRegions(const QImage& picture, const QString&, const MeasureAllOptions&,
                                   const RunCalibration& calibration) {
    const int w = picture.width();
    const int h = picture.height();
    std::vector<char> seen(std::size_t(w) * h, 0);
    const auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    std::vector<ObjectRow> rows;
    std::vector<QPoint> stack;
    for (int y0 = 0; y0 < h; ++y0) {
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0) * w + x0] || !dark(x0, y0))
                continue;
            QRect box(x0, y0, 1, 1);
            double count = 0, sumX = 0, sumY = 0;
            stack.assign(1, QPoint(x0, y0));
            seen[std::size_t(y0) * w + x0] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                sumX += p.x();
                sumY += p.y();
                box = box.united(QRect(p, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = p.x() + dx, y = p.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[std::size_t(y) * w + x] ||
                            !dark(x, y))
                            continue;
                        seen[std::size_t(y) * w + x] = 1;
                        stack.emplace_back(x, y);
                    }
                }
            }
            ObjectRow row;
            row.replicate = QStringLiteral("R1, \"left\"");
            row.method = ObjectMethod::MeasureAll;
            const QPointF centroid(sumX / count, sumY / count);
            row.start = QPointF(box.left(), centroid.y());
            row.end = QPointF(box.right(), centroid.y());
            row.lengthPx = box.right() - box.left();
            row.pxPerMm = calibration.pxPerMm;
            row.calibration = calibration.text;
            row.outline = ObjectOutline{count, std::hypot(box.width() - 1.0, box.height() - 1.0),
                                        box, centroid};
            rows.push_back(row);
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const ObjectRow& a, const ObjectRow& b) {
        return std::pair(a.outline->bbox.top(), a.outline->bbox.left()) <
               std::pair(b.outline->bbox.top(), b.outline->bbox.left());
    });
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].number = int(i) + 1;
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    const CommandLine command =
        parseCommandLine(QCoreApplication::arguments(), QDir::currentPath());
    if (command.action != CommandLine::Action::MeasureAll) {
        std::fputs(command.text.toLocal8Bit().constData(),
                   command.action == CommandLine::Action::UsageError ? stderr : stdout);
        return command.exitCode();
    }
    MeasureAllStreams streams;
    streams.errorLine = [](const QString& line) {
        std::fputs((line + u'\n').toLocal8Bit().constData(), stderr);
    };
    streams.output = [](const QByteArray& bytes) {
        std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    };
    return runMeasureAll(command.measureAll, darkRegions, streams);
}
