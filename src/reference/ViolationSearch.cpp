/*
 * Implements the violations search by folding both sides to a case- and accent-free form and
 * testing containment.
 */
#include "reference/ViolationSearch.h"

namespace ViolationSearch {

QString fold(const QString &text)
{
    // NFKD splits a letter such as "à" into "a" plus a combining mark, which the loop drops, so
    // "Città" folds to "citta".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

bool containsIgnoringCaseAndDiacritics(const QString &haystack, const QString &needle)
{
    return fold(haystack).contains(fold(needle));
}

Result filterArticles(const QList<ViolationArticle> &articles, const QString &text)
{
    Result result;
    result.highlight = text;
    // An empty search folds to an empty needle, which every text contains, so all articles are
    // kept and the highlight is cleared.
    const QString needle = fold(text);
    for (const ViolationArticle &article : articles) {
        if (fold(article.fullText).contains(needle))
            result.articles.append(article);
        if (fold(article.code).contains(needle) || fold(article.title).contains(needle))
            result.highlight.clear();
    }
    return result;
}

QList<ViolationParagraph> filterParagraphs(const QList<ViolationParagraph> &paragraphs, const QString &highlight)
{
    // An empty highlight, as left by a code or title match, shows every paragraph.
    if (highlight.isEmpty())
        return paragraphs;
    const QString needle = fold(highlight);
    QList<ViolationParagraph> kept;
    for (const ViolationParagraph &p : paragraphs) {
        if (fold(p.description).contains(needle))
            kept.append(p);
    }
    return kept;
}

} // namespace ViolationSearch
