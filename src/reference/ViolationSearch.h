#pragma once

#include "reference/ViolationsDbManager.h"

#include <QList>
#include <QString>

// The free-text search over the violations reference: case- and diacritic-insensitive.
namespace ViolationSearch {

// The text reduced for comparison: accents and other combining marks removed, case folded.
QString fold(const QString &text);
// Whether `haystack` contains `needle`, ignoring case and diacritics.
bool containsIgnoringCaseAndDiacritics(const QString &haystack, const QString &needle);

struct Result {
    QList<ViolationArticle> articles; // the articles whose full text contains the search text, in list order
    QString highlight;                // the search text, or empty when it matched some article's code or title
};

// Filters the article list for the search text `text`. The highlight survives only when the text
// matches no article's number or heading.
Result filterArticles(const QList<ViolationArticle> &articles, const QString &text);

// The paragraphs to show for a highlight text: all of them without one, else those whose
// description contains it.
QList<ViolationParagraph> filterParagraphs(const QList<ViolationParagraph> &paragraphs, const QString &highlight);

} // namespace ViolationSearch
