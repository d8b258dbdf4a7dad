/*
 * Shared base of the record list screens: reload() reads the profile summary for the user name and
 * fills the model from the subclass's rows(), and the mail sender's alert and openPage signals are
 * passed on unchanged as this object's own.
 */
#include "ui/portal/RecordListViewController.h"

RecordListViewController::RecordListViewController(const QString &mailFailureTitle, QObject *parent)
    : QObject(parent)
    , m_mail(mailFailureTitle)
{
    connect(&m_mail, &RecordsMailSender::alert, this, &RecordListViewController::alert);
    connect(&m_mail, &RecordsMailSender::openPage, this, &RecordListViewController::openPage);
}

void RecordListViewController::setUserName(const QString &userName)
{
    if (m_userName == userName)
        return;
    m_userName = userName;
    emit userNameChanged();
    reload();
}

void RecordListViewController::viewWillAppear()
{
    reportPageView();
    reload();
}

void RecordListViewController::reload()
{
    // m_summary is replaced first so that rows(), called next, can read the fresh records through
    // summary().
    m_summary = ProfileSummary::load(m_userName);
    m_rowModel.setRows(rows());
}

void RecordListViewController::mailList()
{
    m_mail.send(mail());
}
