/*
 * Checks that searching a picture band by band yields the same objects as labelling it in one
 * piece. A generated picture of dark and light blobs is sampled into a background, which sorts
 * pixels into classes; OpenCV labels the classes of the whole picture to give the expected list,
 * and the finder must match it whatever the band height. Further tests cover the minimum size and
 * the classes read for part of a picture. The background has to be sampled and finished before
 * classes are read or a finder is built on it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "autolength/local_background.h"
#include "autolength/object_finder.h"
#include "support/body_picture.h"
#include "support/xorshift.h"
#include "tests/support/printers.h"

namespace {

// Dark and light blobs of all sizes on paper, some touching only at a corner, many crossing
// from one band of rows into the next.
QImage blobs() {
    QImage picture = paperPicture(900, 700, QImage::Format_RGB888, Ground::Light);
    // The fixed seed repeats the same picture on every run, which the minimum counts asserted in
    // the tests rely on.
    XorShift random(42);
    for (int i = 0; i < 160; ++i) {
        const QPointF at(random.next() % 900, random.next() % 700);
        const double length = 1 + random.next() % 120, width = 1 + random.next() % 12;
        // Every fourth blob is white, so 40 of the 160 are lighter than the paper and both classes
        // occur.
        const QRgb colour = i % 4 == 3 ? qRgb(255, 255, 255) : bodyColour(Ground::Light);
        paintBody(picture, BodyShape::rectangle(at, length, width, random.next() % 180), colour, 0);
    }
    // Pixels that touch at a corner only, across the boundaries of bands of 7 rows.
    for (int y : {6, 13, 62, 63}) {
        // RGB888 takes 3 bytes a pixel, so this darkens pixel 880 of row y and pixel 881 of the
        // row below. Rows 63 and 64 also lie either side of a seam between bands of 64.
        uchar* upper = picture.scanLine(y);
        uchar* lower = picture.scanLine(y + 1);
        std::fill_n(upper + 3 * 880, 3, uchar(20));
        std::fill_n(lower + 3 * 881, 3, uchar(20));
    }
    return picture;
}

LocalBackground backgroundOf(const QImage& picture) {
    LocalBackground background(picture);
    for (int row = 0; row < background.tileRows(); ++row)
        background.sampleTileRow(row);
    background.finish();
    return background;
}

using Object = std::tuple<int, int, int, int, long long, bool>;  // box, area, dark

// The objects as OpenCV's own labelling finds them in the classes of the whole picture.
std::vector<Object> labelledByOpenCv(const cv::Mat& classes) {
    std::vector<Object> objects;
    for (const bool dark : {true, false}) {
        // One mask per class keeps a dark and a light region that touch as two objects.
        const cv::Mat mask = classes == (dark ? LocalBackground::Darker : LocalBackground::Lighter);
        cv::Mat labels, stats, centroids;
        const int n = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
        // Label 0 is everything outside the mask, so objects start at 1.
        for (int i = 1; i < n; ++i)
            objects.emplace_back(
                stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT),
                stats.at<int>(i, cv::CC_STAT_AREA), dark);
    }
    // Labels and bands yield objects in different orders; sorting both lists lets them be
    // compared, and an object reported twice still shows.
    std::sort(objects.begin(), objects.end());
    return objects;
}

class BandRows : public ::testing::TestWithParam<int> {};

TEST_P(BandRows, ObjectsAreWhatALabellingOfTheWholePictureFinds) {
    const QImage picture = blobs();
    const LocalBackground background = backgroundOf(picture);
    const std::vector<Object> expected = labelledByOpenCv(background.classes(picture.rect()));
    ASSERT_GT(expected.size(), 100u);

    // With a minimum of 0 no object is too small, hence the small count of 0 expected below.
    ObjectFinder finder(background, picture.size(), 0, GetParam());
    // In any order, as threads would take them.
    for (int band = finder.bands() - 1; band >= 0; --band)
        finder.searchBand(band);
    std::vector<Object> found;
    for (const FoundObject& o : finder.objects()) {
        found.emplace_back(o.box.left(), o.box.top(), o.box.width(), o.box.height(), o.area,
                           o.dark);
        EXPECT_TRUE(o.box.contains(o.pixel));
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    EXPECT_EQ(finder.smallCount(), 0);
}

// The values are rows per band: 1 puts a seam between all rows, while 1000 exceeds the picture's
// 700 rows and leaves none.
INSTANTIATE_TEST_SUITE_P(Bands, BandRows, ::testing::Values(1, 2, 7, 64, 1000));

TEST(ObjectFinder, ObjectsWithABoxUnderTheMinimumAreOnlyCounted) {
    const QImage picture = blobs();
    const LocalBackground background = backgroundOf(picture);
    const std::vector<Object> all = labelledByOpenCv(background.classes(picture.rect()));
    const double minimum = 30;
    const auto small = std::count_if(all.begin(), all.end(), [&](const Object& o) {
        // The size is the box's diagonal: 18 x 24 gives exactly 30 and is kept, 17 x 24 gives
        // about 29.4 and is counted as small. A tall object cut into pieces by 7-row bands must be
        // judged by its whole box.
        return std::hypot(std::get<2>(o), std::get<3>(o)) < minimum;
    });
    ASSERT_GT(small, 10);
    ObjectFinder finder(background, picture.size(), minimum, 7);
    for (int band = 0; band < finder.bands(); ++band)
        finder.searchBand(band);
    EXPECT_EQ(finder.objects().size(), all.size() - static_cast<std::size_t>(small));
    EXPECT_EQ(finder.smallCount(), small);
}

TEST(LocalBackground, APixelsClassIsTheSameWhateverIsReadAroundIt) {
    const QImage picture = blobs();
    const LocalBackground background = backgroundOf(picture);
    const cv::Mat whole = background.classes(picture.rect());
    // A single pixel, an inner area, the bottom right corner and a column one pixel wide over the
    // full height.
    for (const QRect& rect : {QRect(0, 0, 1, 1), QRect(13, 27, 200, 90), QRect(850, 650, 50, 50),
                              QRect(400, 0, 1, 700)}) {
        const cv::Mat part = background.classes(rect);
        const cv::Mat same = whole(cv::Rect(rect.left(), rect.top(), rect.width(), rect.height()));
        EXPECT_EQ(cv::countNonZero(part != same), 0) << rect.x() << ", " << rect.y();
    }
}

}  // namespace
