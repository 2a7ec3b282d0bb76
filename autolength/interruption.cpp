/*
 * Holds each thread's current cancel check, which scopes set and restore like a stack.
 */
#include "autolength/interruption.h"

namespace {

thread_local const std::function<bool()>* current = nullptr;

}  // namespace

CancelScope::CancelScope(const std::function<bool()>& cancelled) : previous_(current) {
    // An empty check also suspends an outer scope's.
    current = cancelled ? &cancelled : nullptr;
}

CancelScope::~CancelScope() {
    current = previous_;
}

void checkCancelled() {
    if (current && (*current)())
        throw MeasurementCancelled{};
}
