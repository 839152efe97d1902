// The captions of the engine's error boxes (written in core/texts.txt),
// shared by every subsystem, and a printf-style front to ReportError.
#pragma once

#include "core/report_error.h"
#include "core/texts.h"

// Formats the message (no length limit) and reports it.
[[noreturn]] void ReportErrorFormat(const char* caption, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
