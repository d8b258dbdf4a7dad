#pragma once

#include <QObject>
#include <QString>

// The screen that opened the image-check screen: it hands the agency's answer page to the
// driver-data manager and hears how the lookup ended.
class CaptchaViewControllerDelegate
{
public:
    virtual ~CaptchaViewControllerDelegate() = default;
    // The HTML of the agency's answer page (web-form route), to be handed to the manager's
    // result handling; its outcome notifications arrive before this returns.
    virtual void captchaHTMLReceived(const QString &html) = 0;
    // The lookup stored a record: changed (true) or equal to the stored one (false).
    virtual void dataReceived(bool changed) = 0;
};

#define CaptchaViewControllerDelegate_iid "it.motorina.CaptchaViewControllerDelegate"
Q_DECLARE_INTERFACE(CaptchaViewControllerDelegate, CaptchaViewControllerDelegate_iid)
