#pragma once
// Runs a command or event handler and hands any failure that leaves it to the default error
// handler, so that the event loop carries on. What the handler changed before it failed stays
// changed.

#include <QString>
#include <exception>
#include <new>

#include "platform/error.h"
#include "ui/message_boxes.h"

template <typename F>
void guarded(F&& handler) {
    try {
        handler();
    } catch (const Error& e) {
        reportError(e.message());
    } catch (const std::bad_alloc&) {
        reportError(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        reportError(QString::fromLocal8Bit(e.what()));
    }
}
