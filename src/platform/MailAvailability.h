#pragma once

#include "platform/MailAccount.h"

#include <functional>

// Whether the app can mail anything: through its own SMTP account, or by handing a draft to the
// desktop mail program.
namespace MailAvailability {

// Answers whether the desktop has a mail program.
using Probe = std::function<bool()>;

// True when the account is configured or a desktop mail program is registered.
bool canSendMail(const MailAccount &account);
// The current probe's answer (the xdg-mime one unless replaced).
bool desktopMailProgramRegistered();
// Asks xdg-mime for the default program of message/rfc822 and of mailto: addresses; true when
// either has one. False when xdg-mime is missing or does not answer within 3 s.
bool queryXdgMime();
// Replaces the probe (tests); an empty one restores queryXdgMime.
void setProbe(Probe probe);

} // namespace MailAvailability
