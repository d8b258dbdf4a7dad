/*
 * Drives the plate check: targaObtained loads the scanner's result into the owned
 * ModifyTargaLayout editor, the key handlers edit its positions, and searchButtonPressed sends the
 * trimmed plate either to the caller object or out through openResult. Position 1 is selected on
 * construction and on each new result, and position 0 counts as no selection. charsChanged feeds
 * canSearchChanged, so canSearch and the search button share one rule: more than three characters.
 */
#include "ui/scanner/PlateSelectorViewController.h"

#include "core/Logging.h"
#include "core/PageViewReporter.h"
#include "ui/scanner/ScannerImage.h"

#include <QMetaMethod>

namespace {
const QString kCancelKey = QStringLiteral("_CANC");
const QString kFoundMessage =
    QStringLiteral("Verificare la corrispondenza della targa rilevata, quindi premere \"Conferma\"");
const QString kNotFoundMessage =
    QStringLiteral("Targa non identificata. Inserire manualmente la targa del veicolo, quindi premere \"Conferma\"");
}

PlateSelectorViewController::PlateSelectorViewController(QObject *parent)
    : QObject(parent)
{
    // An edit can cross the length threshold, so QML must re-read canSearch.
    connect(&m_editor, &ModifyTargaLayout::charsChanged, this, &PlateSelectorViewController::canSearchChanged);
    connect(&m_editor, &ModifyTargaLayout::targaBtnPressed, this, [this](int pos, int) { m_editor.selectBtn(pos); });
    m_editor.selectBtn(1);
    PageViewReporter::instance()->pageView(QStringLiteral("PlateSelectorViewController"));
}

void PlateSelectorViewController::setCaller(QObject *caller)
{
    if (caller == m_caller)
        return;
    m_caller = caller;
    emit callerChanged();
}

void PlateSelectorViewController::setIsExternalCall(bool external)
{
    if (external == m_isExternalCall)
        return;
    m_isExternalCall = external;
    emit isExternalCallChanged();
}

void PlateSelectorViewController::setGpsCoord(const QVariant &coord)
{
    // QML hands over a JavaScript object; keep it as a plain map (or nothing).
    QVariant value = coord;
    // Only a map with a latitude key is kept; anything else becomes an invalid QVariant, so
    // repeated empty assignments do not signal.
    if (value.canConvert<QVariantMap>() && !value.isNull() && value.toMap().contains(QStringLiteral("latitude")))
        value = value.toMap();
    else
        value = QVariant();
    if (value == m_gpsCoord)
        return;
    m_gpsCoord = value;
    emit gpsCoordChanged();
}

bool PlateSelectorViewController::canSearch() const
{
    // The trimmed text is counted: "AB12" gives 4, so true; "AB1" gives false.
    return getCurrentTarga().size() > 3;
}

void PlateSelectorViewController::targaObtained(const QString &plate, int shape, const QVariant &plateImage,
                                                const QVariant &fallbackPlateImage, const QVariant &vehicleImage,
                                                const QVariant &fallbackVehicleImage)
{
    // Only exactly kPositions characters count as recognised; any other reading is dropped and the
    // fallback images are shown.
    const bool recognised = plate.size() == ModifyTargaLayout::kPositions;
    m_plateImage = ScannerImage::toImage(recognised ? plateImage : fallbackPlateImage);
    // The scanner hands frames already upright: they are kept as given.
    m_vehicleImage = ScannerImage::toImage(recognised ? vehicleImage : fallbackVehicleImage);
    emit imagesChanged();

    m_editor.setShape(shape);
    m_editor.setTargaImg(m_plateImage);
    m_editor.selectBtn(1);
    m_editor.setTarga(recognised ? plate : QString());
    m_editor.setScrollingText(recognised ? kFoundMessage : kNotFoundMessage);
}

QString PlateSelectorViewController::getCurrentTarga() const
{
    return m_editor.getTarga().trimmed();
}

void PlateSelectorViewController::kbButtonPressed(const QString &key)
{
    if (key == kCancelKey || key.isEmpty())
        return;
    // Position 0 means no selection, so the key is dropped.
    const int pos = m_editor.getSelectBtn();
    if (pos == 0)
        return;
    m_editor.setChar(key, pos);
    m_editor.selectBtn(pos + 1); // past the last position nothing changes
}

bool PlateSelectorViewController::physicalKeyPressed(int key, const QString &text)
{
    const int pos = m_editor.getSelectBtn();
    switch (key) {
    case Qt::Key_Left:
        m_editor.selectBtn(pos - 1);
        return true;
    case Qt::Key_Right:
        m_editor.selectBtn(pos + 1);
        return true;
    case Qt::Key_Backspace: {
        int target = pos;
        // When the selected position is empty and is not the first, Backspace clears the previous
        // one instead: at 3 with chars() entry 2 empty, position 2 is cleared and selected.
        if (target > 1 && m_editor.chars().value(target - 1).isEmpty())
            --target;
        m_editor.setChar(QString(), target);
        m_editor.selectBtn(target);
        return true;
    }
    default:
        break;
    }
    // Only a single ASCII letter or digit goes on, upper-cased; false lets the caller pass the
    // event on.
    if (text.size() == 1 && text.at(0).isLetterOrNumber() && text.at(0).unicode() < 128) {
        kbButtonPressed(text.toUpper());
        return true;
    }
    return false;
}

void PlateSelectorViewController::searchButtonPressed()
{
    const QString plate = getCurrentTarga();
    if (plate.size() <= 3)
        return;
    if (m_caller) {
        // The caller is reached by method name, so setScannedPlate(QString) must be a slot or
        // invokable; without it only the log line follows and no result screen opens.
        const int index = m_caller->metaObject()->indexOfMethod("setScannedPlate(QString)");
        if (index >= 0) {
            // DirectConnection runs the call synchronously, so the plate is set before
            // returnToCaller.
            m_caller->metaObject()->method(index).invoke(m_caller, Qt::DirectConnection, Q_ARG(QString, plate));
            emit returnToCaller();
        } else {
            qCInfo(lcUi, "The scanner's caller takes no plate");
        }
        return;
    }
    // With no caller, or a destroyed one (the QPointer then reads null), the result screen gets
    // the plate with an empty chassis.
    emit openResult(QVariantMap{{QStringLiteral("plate"), plate},
                                {QStringLiteral("telaio"), QString()},
                                {QStringLiteral("gpsCoord"), m_gpsCoord},
                                {QStringLiteral("vehiclePhoto"), QVariant::fromValue(m_vehicleImage)},
                                {QStringLiteral("platePhoto"), QVariant::fromValue(m_plateImage)}});
}
