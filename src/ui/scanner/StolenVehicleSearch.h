#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The plate search and the chassis search: one field whose text is searched in the stolen-vehicle
// archive once it is long enough (a plate of more than 3 characters, a chassis number of more
// than 9, after trimming). The search opens the result screen with the text upper-cased.
class StolenVehicleSearch : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StolenVehicleSearchModel)
    // true: the chassis search; false: the plate search.
    Q_PROPERTY(bool chassis READ chassis WRITE setChassis NOTIFY chassisChanged)
    Q_PROPERTY(QString title READ title NOTIFY chassisChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY chassisChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY chassisChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool canSearch READ canSearch NOTIFY textChanged)
    // The field's font: the plate font for plates (or its fallback), the system font otherwise.
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY chassisChanged)
    Q_PROPERTY(int fontPointSize READ fontPointSize NOTIFY chassisChanged)
public:
    explicit StolenVehicleSearch(QObject *parent = nullptr);

    bool chassis() const { return m_chassis; }
    void setChassis(bool chassis);
    QString title() const;
    QString placeholder() const;
    QString hint() const;
    QString text() const { return m_text; }
    // Letters turn upper case as they are typed.
    void setText(const QString &text);
    bool canSearch() const;
    QString fontFamily() const { return m_fontFamily; }
    int fontPointSize() const { return m_fontPointSize; }

    Q_INVOKABLE void viewWillAppear();
    // The search button or the return key: openResult when the text is long enough.
    Q_INVOKABLE void search();

signals:
    void chassisChanged();
    void textChanged();
    void openResult(const QVariantMap &properties);

private:
    QString searchedText() const;
    void chooseFont();

    bool m_chassis = false;
    QString m_text;
    QString m_fontFamily;
    int m_fontPointSize = 0;
};
