/*
 * Formats engine diagnostics printf-style and hands each line to one process-wide sink. The sink
 * lives in a function-local static and starts empty, so nothing is formatted until a sink is
 * installed.
 */
#include "anpr/XDiagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

XDiagnostics::Sink &currentSink()
{
    static XDiagnostics::Sink sink;
    return sink;
}

} // namespace

void XDiagnostics::set_sink(Sink sink)
{
    currentSink() = std::move(sink);
}

void XDiagnostics::set_stdout(bool enabled)
{
    if (enabled) {
        set_sink([](const std::string &line) {
            // Flushing after every line keeps progress visible during long runs.
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fflush(stdout);
        });
    } else {
        set_sink({});
    }
}

bool XDiagnostics::enabled()
{
    return static_cast<bool>(currentSink());
}

void XDiagnostics::print(const char *format, ...)
{
    Sink &sink = currentSink();
    if (!sink)
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // A first pass with no buffer measures the length, and the copy is needed because that pass
    // uses up its va_list. A negative result drops the line.
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) {
        va_end(args);
        return;
    }
    std::vector<char> buffer(static_cast<size_t>(needed) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    sink(std::string(buffer.data(), static_cast<size_t>(needed)));
}
