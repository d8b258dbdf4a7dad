#pragma once

#include <QString>

// The HTML header and footer around every mail the app composes. Every value placed into the
// HTML is escaped.
class EmailHelper
{
public:
    static QString getHeader();
    static QString getFooter();

    // The operating system as the header names it ("Debian GNU/Linux 12 (bookworm)").
    static QString operatingSystemText();
    // Replaces the operating-system text (tests); empty restores the real one.
    static void setOperatingSystemTextForTesting(const QString &text);

    // The product's short version text, from the build.
    static QString productVersion();
};
