#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Hands a file of the data folder (a mail draft, a calendar file) to the desktop program
// registered for its type.
class DesktopOpener
{
public:
    // True when the desktop accepted the file. Without a GUI application (the CLI, tests) and
    // for a file that does not exist, false.
    static bool openFile(const QString &path);
    // Replaces the desktop (tests); an empty handler restores it. The handler gets the file's
    // local URL and answers whether it was opened.
    static void setHandler(std::function<bool(const QUrl &)> handler);
};
