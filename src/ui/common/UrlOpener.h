#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// Opens web addresses in the system browser, addresses on the map service and telephone
// numbers in the desktop's dialler. Only http and https addresses (and the tel: links that
// call() builds) are opened.
class UrlOpener
{
public:
    // True when the address was handed to the browser.
    static bool open(const QUrl &url);

    // The map service's search page (links/map_search_url) with the free text in the query key
    // "q"; empty for a text without anything but blanks.
    static QUrl mapSearchUrl(const QString &address);
    // Opens the map search of `address`; false when nothing opened it (mapFailure* is the alert).
    static bool openMapSearch(const QString &address);
    static QString mapFailureTitle();
    static QString mapFailureMessage(const QString &address);

    // "tel:" with the dialable part of `number`: digits, a leading "+", and "*" and "#"; the
    // blanks, dots, dashes, slashes and brackets people write between them dropped. Empty when
    // no digit is left or the text holds anything else (letters, other signs).
    static QUrl telUrl(const QString &number);
    // Hands the tel: link of `number` to the desktop; false when nothing took it (callFailure*
    // is the alert).
    static bool call(const QString &number);
    static QString callFailureTitle();
    static QString callFailureMessage(const QString &number);
    // Replaces the browser (tests); an empty handler restores it. `opens`: whether the replaced
    // browser manages to open what it gets (false plays a desktop without a browser).
    static void setHandler(std::function<void(const QUrl &)> handler, bool opens = true);

    // The alert shown when an address could not be opened.
    static QString failureTitle();
    static QString failureMessage(const QUrl &url);
};
