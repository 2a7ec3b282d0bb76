/*
 * Sets OpenCV's process-wide thread count a single time, however often called.
 */
#include "autolength/opencv_threads.h"

#include <mutex>

#include <opencv2/core.hpp>

void workOnCallingThreads() {
    static std::once_flag oneThread;
    std::call_once(oneThread, [] { cv::setNumThreads(1); });
}
