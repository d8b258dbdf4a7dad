#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

// The list of the maker's other apps, read from the list the app carries.
class OtherApplications : public QObject
{
    Q_OBJECT
    // In QML the page OtherApplications.qml carries the screen's name, and this view model the one below.
    QML_NAMED_ELEMENT(OtherApplicationsViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString sectionHeader READ sectionHeader CONSTANT)
    Q_PROPERTY(QString sectionFooter READ sectionFooter CONSTANT)
    Q_PROPERTY(QVariantList appCellArray READ appCellArray CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)
public:
    explicit OtherApplications(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Altre App"); }
    QString sectionHeader() const { return QStringLiteral("Altre App di Vomel s.r.l.:"); }
    QString sectionFooter() const { return QStringLiteral("Tocca per vedere le applicazioni\n nell'AppStore"); }
    QVariantList appCellArray() const { return m_cells; }
    int rowHeight() const;

    // Reads the apps from a JSON list ({"apps": [{name, description, icon, link, free}]}).
    static QVariantList cellsFromJson(const QByteArray &json);

    Q_INVOKABLE void viewWillAppear();
    // Opens the app's page in the browser.
    Q_INVOKABLE void selectRow(int index);

signals:
    // Something went wrong that the user must know (a link that nothing could open).
    void alert(const QString &title, const QString &message);

private:
    void openLink(const QUrl &url);
    QVariantList m_cells;
};
