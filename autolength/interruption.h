#pragma once
// How a measurement is abandoned part way: the caller's check, asked at points along the work on
// the thread that measures, and an exception that unwinds to measureBodyLength.

#include <functional>

// Thrown by checkCancelled() when the caller's check says so.
struct MeasurementCancelled {};

// For as long as it lives, checkCancelled() on this thread asks `cancelled` (may be empty).
class CancelScope {
public:
    explicit CancelScope(const std::function<bool()>& cancelled);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const std::function<bool()>* previous_;
};

// Throws MeasurementCancelled when the check of the innermost CancelScope says so.
void checkCancelled();
