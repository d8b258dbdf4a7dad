#pragma once

#include "ui/common/RowListModel.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QUrl>
#include <QVariantList>

// The information tab: product name and version, links to the product and maker sites, support,
// sharing, and the maker's other apps.
class AboutVomelViewController : public QObject
{
    Q_OBJECT
    // In QML the page AboutVomelViewController.qml carries the screen's name, and this view model the one below.
    QML_NAMED_ELEMENT(AboutVomelViewModel)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString sectionHeader READ sectionHeader CONSTANT)
    // The rows as the list shows them: one model for the life of the screen.
    Q_PROPERTY(RowListModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(int footerHeight READ footerHeight CONSTANT)
public:
    enum Row { WebSite, Support, Faq, Share, Maker, OtherApps, MailSettings, Credits, RowCount };
    Q_ENUM(Row)

    explicit AboutVomelViewController(QObject *parent = nullptr);

    QString title() const { return QStringLiteral("Info"); }
    QString sectionHeader() const;
    QVariantList rows() const;
    RowListModel *rowModel();
    int footerHeight() const { return 60; }

    // The address a row opens (empty for the rows that open none).
    static QUrl urlForRow(int row);
    static QString pdfViewerCredits();
    // The mail account row's detail: the sender address, or that none is set up.
    static QString mailAccountText();

    Q_INVOKABLE void viewWillAppear();
    Q_INVOKABLE void selectRow(int row);
    // The maker's logo in the footer.
    Q_INVOKABLE void logoTapped();

signals:
    // Something went wrong that the user must know (a link that nothing could open).
    void alert(const QString &title, const QString &message);
    void openOtherApps();
    // Open the mail account screen.
    void openMailSettings();
private:
    RowListModel m_rowModel;
    void openLink(const QUrl &url);
};
