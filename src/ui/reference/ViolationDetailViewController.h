#pragma once

#include "reference/ViolationsDbManager.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QVariantList>

// The article screen: one section per paragraph, the filter footer and the traffic-code button.
class ViolationDetailViewController : public QObject
{
    Q_OBJECT
    // In QML the page ViolationDetailViewController.qml carries the screen's name, and this view model the one below.
    QML_NAMED_ELEMENT(ViolationDetailViewModel)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString articleTitle READ articleTitle WRITE setArticleTitle NOTIFY articleTitleChanged)
    Q_PROPERTY(int articleId READ articleId WRITE setArticleId NOTIFY articleIdChanged)
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(QString highlight READ highlight WRITE setHighlight NOTIFY highlightChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool trafficCodeAvailable READ trafficCodeAvailable NOTIFY pageChanged)
    Q_PROPERTY(QColor headerColor READ headerColor CONSTANT)
public:
    explicit ViolationDetailViewController(QObject *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &v);
    QString articleTitle() const { return m_articleTitle; }
    void setArticleTitle(const QString &v);
    int articleId() const { return m_articleId; }
    void setArticleId(int v);
    int page() const { return m_page; }
    void setPage(int v);
    QString highlight() const { return m_highlight; }
    void setHighlight(const QString &v);

    QVariantList sections() const { return m_sections; }
    const QList<ViolationParagraph> &paragraphs() const { return m_paragraphs; }
    bool trafficCodeAvailable() const { return m_page >= 1; }
    static QColor headerColor() { return QColor(76, 86, 108); }

    // Reads the article's paragraphs, keeping those that contain the highlight text when there is one.
    Q_INVOKABLE void load();
    Q_INVOKABLE void viewWillAppear();
    // The traffic-code button: opens "CodiceDellaStrada.pdf" at the article's page. Does nothing
    // (and returns false) for a page below 1.
    Q_INVOKABLE bool openTrafficCode();

signals:
    void titleChanged();
    void articleTitleChanged();
    void articleIdChanged();
    void pageChanged();
    void highlightChanged();
    void sectionsChanged();
    // Show the document at `path` (empty when it is missing) from the zero-based `pageIndex`.
    void openDocument(const QString &path, int pageIndex);

private:
    QString m_title;
    QString m_articleTitle;
    int m_articleId = 0;
    int m_page = 0;
    QString m_highlight;
    QList<ViolationParagraph> m_paragraphs;
    QVariantList m_sections;
};
