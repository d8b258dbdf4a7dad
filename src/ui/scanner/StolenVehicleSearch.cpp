/*
 * Holds the state of the plate or chassis search field and turns a long enough entry into the
 * properties of the result screen. The chassis flag chooses the title, placeholder, hint, font and
 * minimum length. The font is chosen on the first setChassis or viewWillAppear, so fontFamily
 * stays empty until one of them has run. Text is upper-cased as it is set, and search trims it
 * before emitting openResult with one of plate and telaio filled and the other empty.
 */
#include "ui/scanner/StolenVehicleSearch.h"

#include "core/PageViewReporter.h"
#include "ui/scanner/PlateFont.h"

#include <QFontDatabase>

StolenVehicleSearch::StolenVehicleSearch(QObject *parent)
    : QObject(parent)
{
}

void StolenVehicleSearch::setChassis(bool chassis)
{
    // The empty-family test lets the first call run even when the flag is unchanged, so the font
    // is chosen at least once.
    if (chassis == m_chassis && !m_fontFamily.isEmpty())
        return;
    m_chassis = chassis;
    chooseFont();
    emit chassisChanged();
    emit textChanged();
}

void StolenVehicleSearch::chooseFont()
{
    // Chassis numbers use the system font at a fixed 24 points; plates keep the point size of the
    // font PlateFont returns.
    const QFont font = m_chassis ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : PlateFont::font(48, 40);
    m_fontFamily = font.family();
    m_fontPointSize = m_chassis ? 24 : font.pointSize();
}

QString StolenVehicleSearch::title() const
{
    return m_chassis ? QStringLiteral("Verifica telaio") : QStringLiteral("Verifica targa");
}

QString StolenVehicleSearch::placeholder() const
{
    return m_chassis ? QStringLiteral("Numero di telaio") : QStringLiteral("Targa");
}

QString StolenVehicleSearch::hint() const
{
    return m_chassis ? QStringLiteral("Scrivere il numero di telaio (almeno 10 caratteri), quindi premere \"Cerca\"")
                     : QStringLiteral("Scrivere la targa (almeno 4 caratteri), quindi premere \"Cerca\"");
}

void StolenVehicleSearch::setText(const QString &text)
{
    // Comparing after upper-casing means that typing "ab" over "AB" changes nothing and emits no
    // signal.
    const QString upper = text.toUpper();
    if (upper == m_text)
        return;
    m_text = upper;
    emit textChanged();
}

QString StolenVehicleSearch::searchedText() const
{
    // Trimming drops surrounding spaces, so "  AB1 " counts as 3 characters.
    return m_text.trimmed().toUpper();
}

bool StolenVehicleSearch::canSearch() const
{
    // A plate needs at least 4 characters and a chassis number at least 10; for example "AB12"
    // gives 4 > 3 and can be searched.
    return searchedText().size() > (m_chassis ? 9 : 3);
}

void StolenVehicleSearch::viewWillAppear()
{
    // When setChassis has not run yet, this chooses the font for the default plate mode and
    // notifies the font properties.
    if (m_fontFamily.isEmpty()) {
        chooseFont();
        emit chassisChanged();
    }
    PageViewReporter::instance()->pageView(m_chassis ? QStringLiteral("StolenVehicleTelaioSearch")
                                                     : QStringLiteral("StolenVehiclePlateSearch"));
}

void StolenVehicleSearch::search()
{
    // Too short: nothing happens (the button is disabled meanwhile).
    if (!canSearch())
        return;
    const QString value = searchedText();
    // The field that is not searched goes out as an empty string.
    emit openResult(QVariantMap{{QStringLiteral("plate"), m_chassis ? QString() : value},
                                {QStringLiteral("telaio"), m_chassis ? value : QString()}});
}
