#pragma once

// The error handling every user of libjpeg here needs. libjpeg reports a fatal error through
// error_exit, which must not return, and its default exit()s the process. Ours jumps back to the
// setjmp in the function that called libjpeg, with the message kept: a C++ exception must never
// unwind through libjpeg's C frames. Functions that call setjmp should hold only trivially
// destructible locals, since the jump skips destructors.

#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

namespace libjpeg {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

inline void jumpOnFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (damaged data that libjpeg repairs) and traces are nobody's business on stderr.
inline void stayQuiet(j_common_ptr) {}

// Sets err up as a standard error manager that jumps on fatal errors and prints nothing; the
// result goes into cinfo.err.
inline jpeg_error_mgr* jumpingErrors(ErrorManager& err) {
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnFatalError;
    err.pub.output_message = stayQuiet;
    return pub;
}

}  // namespace libjpeg
