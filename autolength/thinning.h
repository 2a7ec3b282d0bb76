#pragma once
// Thinning of a binary picture to lines one pixel wide that keep its shape's connections, by
// Guo and Hall's two-step parallel algorithm ("Parallel thinning with two-subiteration
// algorithms", Communications of the ACM 32, 1989). OpenCV's core and imgproc have none (it is in
// the contrib module ximgproc, which may not be linked).

#include <opencv2/core.hpp>

// Thins `mask` (CV_8U, non-zero on the shape) in place to 255 on its skeleton, 0 elsewhere. The
// outermost rows and columns must be 0. Works on the shape's border only, so its cost grows with
// the shape's area, not with the picture's.
void thinToSkeleton(cv::Mat& mask);
