#pragma once

#include <QUrl>

#include <functional>

// Opens web addresses in the system browser. Only http and https addresses are opened.
class UrlOpener
{
public:
    // True when the address was handed to the browser.
    static bool open(const QUrl &url);
    // Replaces the browser (tests); an empty handler restores it.
    static void setHandler(std::function<void(const QUrl &)> handler);
};
