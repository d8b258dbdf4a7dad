#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens web addresses in the system browser. Only http and https addresses are opened.
class UrlOpener
{
public:
    // True when the address was handed to the browser.
    static bool open(const QUrl &url);
    // Replaces the browser (tests); an empty handler restores it. `opens`: whether the replaced
    // browser manages to open what it gets (false plays a desktop without a browser).
    static void setHandler(std::function<void(const QUrl &)> handler, bool opens = true);

    // The alert shown when an address could not be opened.
    static QString failureTitle();
    static QString failureMessage(const QUrl &url);
};
