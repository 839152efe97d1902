// The one error path for script errors: every subsystem reports a violated
// rule here with a caption and a message (both Shift-JIS). It never returns.
#pragma once

[[noreturn]] void ReportError(const char* caption, const char* message);
