#pragma once
// Numbered jobs run on threads of their own while the calling thread waits, reports progress and
// can be asked to stop.

#include <atomic>
#include <functional>

// Runs job(0) to job(count - 1), each once, on up to `threads` threads started for it (jobs are
// taken in order by whichever thread is free), and returns once all have ended. Meanwhile the
// calling thread calls `waiting()` about every 20 ms. Once `stop` (when given) is set, jobs not yet
// begun are skipped; a job under way runs to its end. The first exception a job throws is thrown
// again here, after every thread has ended; the jobs not yet begun are then skipped too.
void runJobs(int count, int threads, const std::function<void(int job)>& job,
             const std::atomic<bool>* stop, const std::function<void()>& waiting);
