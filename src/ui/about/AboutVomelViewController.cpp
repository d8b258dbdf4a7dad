/*
 * Backs the information screen: it builds the list rows, maps a tapped row to a link or a
 * navigation signal, and opens links, emitting an alert when that fails. The row model is filled
 * on the first rowModel() call and rebuilt by viewWillAppear() only after that, so the mail
 * account row follows changes made on its own screen. rows(), urlForRow() and selectRow() share
 * row indexes through the Row enum.
 */
#include "ui/about/AboutVomelViewController.h"

#include "core/PageViewReporter.h"
#include "platform/MailAccount.h"
#include "ui/common/AppLinks.h"
#include "ui/common/EmailHelper.h"
#include "ui/common/UrlOpener.h"

AboutVomelViewController::AboutVomelViewController(QObject *parent)
    : QObject(parent)
{
}

QString AboutVomelViewController::sectionHeader() const
{
    return QStringLiteral("Motorina %1").arg(EmailHelper::productVersion());
}

QString AboutVomelViewController::pdfViewerCredits()
{
    return QStringLiteral("Visualizzazione dei documenti PDF con Qt PDF, basato su PDFium (licenza BSD)");
}

// Loads the account on every call, so each rebuild of the rows reads the current setting.
QString AboutVomelViewController::mailAccountText()
{
    const MailAccount account = MailAccount::load();
    return account.isConfigured() ? account.senderAddress : QStringLiteral("Non configurato");
}

// The rows are listed in the order of the Row enum, so a list index equals its Row value, and
// adding or moving a row means changing the enum too. The last row, the credits, is shorter,
// cannot be selected and uses smaller detail text.
QVariantList AboutVomelViewController::rows() const
{
    const QString site = QStringLiteral("qrc:/images/Internet.png");
    const QString facebook = QStringLiteral("qrc:/images/facebook.png");
    const QString disclosure = QStringLiteral("qrc:/images/cell_disclosure.png");
    auto row = [](const QString &title, const QString &detail, const QString &accessory, int height, bool selectable,
                  int detailSize) {
        return QVariantMap{{"title", title},     {"detail", detail},         {"accessory", accessory},
                           {"height", height},   {"selectable", selectable}, {"detailSize", detailSize}};
    };
    return {
        row(QStringLiteral("Sito Web"), AppLinks::productSite().host(), site, 40, true, 12),
        row(QStringLiteral("Supporto"), QString(), site, 40, true, 12),
        row(QStringLiteral("FAQs / Tutorials"), QString(), site, 40, true, 12),
        row(QStringLiteral("Share on Facebook"), QString(), facebook, 40, true, 12),
        row(QStringLiteral("Sviluppo & Design"), AppLinks::makerSite().host(), site, 40, true, 12),
        row(QStringLiteral("Altre App di Vomel"), QString(), disclosure, 40, true, 12),
        row(QStringLiteral("Account di posta"), mailAccountText(), disclosure, 40, true, 12),
        row(QString(), pdfViewerCredits(), QString(), 25, false, 10),
    };
}

QUrl AboutVomelViewController::urlForRow(int row)
{
    // OtherApps, MailSettings, Credits and any index outside the enum fall to the default and get
    // an empty address.
    switch (row) {
    case WebSite: return AppLinks::productSite();
    case Support: return AppLinks::supportPage();
    case Faq: return AppLinks::faqPage();
    case Share: return AppLinks::sharePage();
    case Maker: return AppLinks::makerSite();
    default: return QUrl();
    }
}

void AboutVomelViewController::viewWillAppear()
{
    PageViewReporter::instance()->pageView(QStringLiteral("AboutVomelViewController"));
    // The mail account may have changed on its screen.
    if (m_rowModel.count() > 0)
        m_rowModel.setRows(rows());
}

void AboutVomelViewController::selectRow(int row)
{
    // These two rows navigate instead of opening a link, so they are handled before the address
    // lookup.
    if (row == OtherApps) {
        emit openOtherApps();
        return;
    }
    if (row == MailSettings) {
        emit openMailSettings();
        return;
    }
    const QUrl url = urlForRow(row);
    // An empty address means there is nothing to open, as for the credits row.
    if (!url.isEmpty())
        openLink(url);
}

void AboutVomelViewController::logoTapped()
{
    openLink(AppLinks::makerSite());
}

void AboutVomelViewController::openLink(const QUrl &url)
{
    if (!UrlOpener::open(url))
        emit alert(UrlOpener::failureTitle(), UrlOpener::failureMessage(url));
}

RowListModel *AboutVomelViewController::rowModel()
{
    // The rows do not change while the screen lives: filled on first use.
    if (m_rowModel.count() == 0)
        m_rowModel.setRows(rows());
    return &m_rowModel;
}
