#pragma once

#include <functional>
#include <string>

// The engine's progress and diagnostic lines. They go to one switchable sink that is silent
// until someone installs one (the command-line tools print them, the app does not).
// Install or remove the sink while no scan is running.
class XDiagnostics
{
public:
    using Sink = std::function<void(const std::string &line)>;

    // Replaces the sink; an empty function silences the engine again.
    static void set_sink(Sink sink);
    // Sends the lines to standard output (true) or silences them (false).
    static void set_stdout(bool enabled);
    static bool enabled();

    // printf-style formatting; nothing is formatted while the sink is silent.
    static void print(const char *format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
};
