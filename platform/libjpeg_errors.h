#pragma once

// The error handling every user of libjpeg here needs. libjpeg reports a fatal error through
// error_exit, which must not return, and its default exit()s the process. Ours jumps back to the
// setjmp in the function that called libjpeg, with the message kept: a C++ exception must never
// unwind through libjpeg's C frames. Functions that call setjmp should hold only trivially
// destructible locals, since the jump skips destructors.

#include <csetjmp>
#include <cstdio>  // jpeglib.h uses FILE and size_t without including their headers

#include <jpeglib.h>

#include <jerror.h>

namespace libjpeg {

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // libjpeg warned that the data ended before the picture's end: a truncated file, whose
    // missing rows it made up.
    bool dataEndedEarly;
};

inline void jumpOnFatalError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings (damaged data that libjpeg repairs) and traces are nobody's business on stderr.
inline void stayQuiet(j_common_ptr) {}

// Counts warnings as libjpeg's own does, and notes the one for data that ended early.
inline void noteWarnings(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return;  // a trace message
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->dataEndedEarly = true;
}

// Sets err up as a standard error manager that jumps on fatal errors and prints nothing; the
// result goes into cinfo.err.
inline jpeg_error_mgr* jumpingErrors(ErrorManager& err) {
    jpeg_error_mgr* pub = jpeg_std_error(&err.pub);
    err.pub.error_exit = jumpOnFatalError;
    err.pub.output_message = stayQuiet;
    err.pub.emit_message = noteWarnings;
    err.dataEndedEarly = false;
    return pub;
}

}  // namespace libjpeg
