#pragma once
// How OpenCV runs its parallel loops in this program: on the thread that calls them.

// Makes OpenCV work on the thread that calls it, process-wide, once (cv::setNumThreads(1)): the
// windows Auto Length reads are too small for its worker threads to pay. Called at start-up,
// before a press and before Measure All starts its threads: changing it while another thread is
// inside one of OpenCV's parallel loops crashes its thread pool.
void workOnCallingThreads();
