/*
 * Threads draw job numbers from one shared counter until it reaches the count, so a slow job holds
 * up only its own thread. The mutex guards the running total and the first exception, and the
 * condition variable tells the caller when a thread leaves. The caller alternates short waits with
 * the callback, joins the crew, then rethrows.
 */
#include "autolength/parallel_jobs.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

void runJobs(int count, int threads, const std::function<void(int job)>& job,
             const std::atomic<bool>* stop, const std::function<void()>& waiting) {
    if (count <= 0)
        return;
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex mutex;
    std::condition_variable ended;
    // Holds the whole crew before any thread starts, so an early finisher cannot bring it to 0
    // while others are being started.
    int running = std::clamp(threads, 1, count);

    const auto work = [&] {
        for (;;) {
            if (failed.load() || (stop && stop->load()))
                break;
            const int i = next.fetch_add(1);
            if (i >= count)
                break;
            try {
                job(i);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
                failed.store(true);
            }
        }
        std::lock_guard lock(mutex);
        --running;
        ended.notify_all();
    };

    std::vector<std::thread> crew;
    crew.reserve(static_cast<std::size_t>(running));
    for (int t = 0, n = running; t < n; ++t) {
        try {
            crew.emplace_back(work);
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started do the work.
            std::lock_guard lock(mutex);
            // A thread that never started cannot count itself out.
            --running;
        }
    }
    if (crew.empty()) {
        // The calling thread does the jobs itself, without calling waiting(); work() brings this
        // back to 0, so the wait below ends at once.
        running = 1;
        work();
    }
    {
        std::unique_lock lock(mutex);
        while (running > 0) {
            if (ended.wait_for(lock, std::chrono::milliseconds(20), [&] { return running == 0; }))
                break;
            lock.unlock();
            if (waiting)
                waiting();
            lock.lock();
        }
    }
    for (std::thread& t : crew)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}
