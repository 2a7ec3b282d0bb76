// `measure-all --ruler` and `--resolution`: each picture measured under its own calibration, the
// pitch of the ruler drawn on it or the resolution its file states, and a picture without one
// reported by name with its reason while the others go on.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <map>
#include <mutex>

#include "app/measure_all.h"
#include "support/body_picture.h"
#include "support/ruler_picture.h"
#include "tests/support/jpeg_fixtures.h"
#include "tests/support/printers.h"
#include "tests/support/test_files.h"

namespace {

// A sheet of paper, with a ruler of `pitch` pixels a division where one is asked for, written
// as a JPEG that states `unit` (JFIF: 1 dots per inch, 2 per cm) and `density`.
QByteArray sheet(int width, int height, std::optional<RulerDrawing> ruler, int unit = 0,
                 int density = 1) {
    QImage picture = paperPicture(width, height, QImage::Format_RGB888, Ground::Light, 7);
    if (ruler)
        paintRuler(picture, *ruler);
    // QImage::pixel returns alpha in its top byte; the mask leaves the 24 bits of colour. The
    // default unit 0 means in JFIF that the density is just the ratio of a pixel's sides, so such
    // a file states no resolution.
    return encodeRgbJpegStating(
        width, height, [&](int x, int y) { return picture.pixel(x, y) & 0xffffffu; }, unit,
        density);
}

RulerDrawing ruler(double pitch, int divisions, RulerScale scale = RulerScale::Millimetres) {
    RulerDrawing r;
    r.origin = QPointF(60, 300);
    r.pitch = pitch;
    r.divisions = divisions;
    r.scale = scale;
    // Ticks are 12 % of the pitch but at least one pixel wide: 1.2 pixels at a pitch of 10, 3.6 at
    // 30.
    r.tickWidth = std::max(1.0, 0.12 * pitch);
    return r;
}

struct Outcome {
    int status = 0;
    std::vector<QString> lines;
    // Filled by the engine, so a picture that failed before being measured has no entry.
    std::map<QString, RunCalibration> seen;  // by file name
};

class MeasureAllCalibration : public ::testing::Test {
protected:
    // Returns the bare name, since run() adds the directory itself and the messages name files in
    // this form.
    QString file(const QString& name, const QByteArray& bytes) {
        writeFile(dir.filePath(name), bytes);
        return name;
    }
    Outcome run(MeasureAllOptions::Calibration kind, const QStringList& files) {
        MeasureAllOptions options;
        options.calibration = kind;
        options.jobs = 3;
        options.workingDirectory = dir.path();
        options.files = files;
        for (const QString& f : files)
            options.paths << dir.filePath(f);
        Outcome r;
        // Shared by the engine and errorLine, which both write to r and may be called from
        // different workers.
        std::mutex mutex;
        const MeasureAllEngine engine = [&](const QImage&, const QString& path,
                                            const MeasureAllOptions&, const RunCalibration& c) {
            std::lock_guard lock(mutex);
            r.seen[QFileInfo(path).fileName()] = c;
            ObjectRow row;
            row.number = 1;
            row.lengthPx = 100;
            row.pxPerMm = c.pxPerMm;
            row.calibration = c.text;
            return std::vector<ObjectRow>{row};
        };
        MeasureAllStreams streams;
        streams.errorLine = [&](const QString& line) {
            std::lock_guard lock(mutex);
            r.lines.push_back(line);
        };
        // The output is dropped; the tests look at the messages and at what the engine was given.
        streams.output = [](const QByteArray&) {};
        r.status = runMeasureAll(options, engine, streams, [] { return qint64(-1); });
        return r;
    }
    // Looks for one whole progress line, such as "lengthmeasure: [2/5] plain.jpg: failed: no ruler
    // found". The position is left open, as files finish in no fixed order; each \d takes one
    // digit, so a run must have fewer than ten files. Name and reason are escaped because their
    // dots would otherwise match any character.
    static bool reported(const Outcome& r, const QString& file, const QString& reason) {
        const QRegularExpression line(QStringLiteral("^lengthmeasure: \\[\\d/\\d\\] ") +
                                      QRegularExpression::escape(file + QStringLiteral(": ")) +
                                      QRegularExpression::escape(reason) + QStringLiteral("$"));
        for (const QString& l : r.lines) {
            if (line.match(l).hasMatch())
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
};

TEST_F(MeasureAllCalibration, EachPictureByItsOwnRuler) {
    // Tenths of an inch at 300 dpi, 30 pixels a division, look like millimetres at 30 px/mm:
    // the stated 300 dpi makes them 11.811 px/mm.
    const QStringList files = {
        file("mm10.jpg", sheet(1300, 500, ruler(10, 110))),
        file("plain.jpg", sheet(900, 500, std::nullopt)),
        file("tenths.jpg", sheet(2100, 500, ruler(30, 60, RulerScale::TenthsOfAnInch), 1, 300)),
        file("tenths unstated.jpg", sheet(2100, 500, ruler(30, 60, RulerScale::TenthsOfAnInch))),
    };
    // Copied in under a plain name, because run() looks for its files in the temporary directory.
    QFile::copy(QStringLiteral(LM_EXAMPLE_SCAN), dir.filePath(QStringLiteral("scan.jpg")));
    const Outcome r =
        run(MeasureAllOptions::Calibration::Ruler, files + QStringList{QStringLiteral("scan.jpg")});
    EXPECT_EQ(r.status, 1) << "one file failed";
    // The pixels per millimetre expected. 30 pixels per tenth of an inch are 300 per inch, or 300
    // / 25.4 = 11.811; the same drawing without a stated density is taken as 30 to the millimetre.
    const std::map<QString, double> truth = {{"mm10.jpg", 10},
                                             {"tenths.jpg", 300 / 25.4},
                                             {"tenths unstated.jpg", 30},
                                             {"scan.jpg", 12}};
    // Equal sizes, and each name then found by at(), together mean that plain.jpg did not reach
    // the engine.
    ASSERT_EQ(r.seen.size(), truth.size());
    for (const auto& [name, pxPerMm] : truth) {
        const RunCalibration& c = r.seen.at(name);
        ASSERT_TRUE(c.pxPerMm.has_value()) << name.toStdString();
        // Within 0.05 %: 0.005 at 10 pixels per millimetre, 0.015 at 30.
        EXPECT_NEAR(*c.pxPerMm, pxPerMm, pxPerMm * 0.0005) << name.toStdString();
        EXPECT_EQ(c.text, QStringLiteral("ruler"));
        EXPECT_EQ(c.kind, MeasureAllOptions::Calibration::Ruler);
    }
    EXPECT_TRUE(reported(r, "plain.jpg", "failed: no ruler found"));
    EXPECT_EQ(r.lines.back(), QStringLiteral("lengthmeasure: 4 of 5 files measured, 4 objects; "
                                             "1 failed"));
}

TEST_F(MeasureAllCalibration, EachPictureByTheResolutionItsFileStates) {
    // Dots per inch, no unit, dots per centimetre, and a density per inch that is refused although
    // the file states it.
    const QStringList files = {
        file("300dpi.jpg", sheet(300, 200, std::nullopt, 1, 300)),
        file("none.jpg", sheet(300, 200, std::nullopt)),
        file("120 per cm.jpg", sheet(300, 200, std::nullopt, 2, 120)),
        file("camera.jpg", sheet(300, 200, std::nullopt, 1, 72)),
    };
    const Outcome r = run(MeasureAllOptions::Calibration::Resolution, files);
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen.at("300dpi.jpg").pxPerMm, 300 / 25.4);
    EXPECT_EQ(r.seen.at("300dpi.jpg").text, QStringLiteral("resolution"));
    // 120 pixels per centimetre are 12 per millimetre, with no inch in the sum.
    EXPECT_EQ(r.seen.at("120 per cm.jpg").pxPerMm, 12.0);
    EXPECT_TRUE(reported(r, "none.jpg", "failed: the picture states no resolution"));
    EXPECT_TRUE(reported(r, "camera.jpg",
                         "failed: the picture's 72 dpi is what cameras and programs write, not a "
                         "scan's"));
    EXPECT_EQ(r.lines.back(),
              QStringLiteral("lengthmeasure: 2 of 4 files measured, 2 objects; 2 failed"));
}

TEST_F(MeasureAllCalibration, ARunsOwnCalibrationIsEveryPicturesAlike) {
    // --px-per-mm: the picture's resolution and ruler say nothing.
    const RunCalibration fixed{MeasureAllOptions::Calibration::PxPerMm, 23.5,
                               QStringLiteral("px-per-mm")};
    // Its 300 dpi would give 11.811 pixels per millimetre, so the 23.5 checked below must come
    // from the run's own calibration.
    const PictureResolution stated{PictureResolution::Verdict::Offered,
                                   PictureResolution::Source::Jfif, PictureResolution::Unit::Inch,
                                   300, 300};
    const RunCalibration c = pictureCalibration(fixed, QImage(), stated);
    EXPECT_EQ(c.pxPerMm, 23.5);
    EXPECT_EQ(c.text, QStringLiteral("px-per-mm"));
    // A run without a calibration stays without one, even though the picture offers 300 dpi.
    const RunCalibration none = pictureCalibration(RunCalibration{}, QImage(), stated);
    EXPECT_FALSE(none.pxPerMm.has_value());
    EXPECT_TRUE(none.text.isEmpty());
}

}  // namespace
