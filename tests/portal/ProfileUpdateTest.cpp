// A profile download as the new-profile screen and the profile overview follow it: the outcome of
// each portal answer with the texts each screen shows, progress, other users' notifications and
// cancelling.

#include "LocalPortal.h"

#include "core/NotificationCenter.h"
#include "portal/DriverInfoManager.h"
#include "portal/HttpGetter.h"
#include "portal/ProfileUpdate.h"
#include "store/CredentialStore.h"
#include "store/DbManager.h"

#include <QSignalSpy>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kUser = QStringLiteral("mario.rossi");
// The password the local portal accepts; cases pass a different one to provoke a login error.
const QString kPassword = QStringLiteral("segreta");

// The data-error text both screens show when the overview has no statement link. The overview
// screen's version ends with one extra space.
const QString kDataError = QStringLiteral(
    "I dati forniti dal portale contengono uno o più errori, controllare il proprio account eseguendo un login dal PC. "
    "Assicurarsi di aver immesso il numero di patente durante la registrazione sul portale. Se il problema non viene "
    "risolto contattare il supporto.");

// The overview page whose power texts read back from the store unchanged.
QByteArray roundTripOverview()
{
    QByteArray page = readFixture("overview_full.html");
    // The comma decimal and the integer powers are rewritten in dotted form, so the stored text
    // equals the page text and a repeated download compares as unchanged.
    page.replace("<td>55,5</td>", "<td>55.5</td>");
    page.replace("<td>11</td>", "<td>11.0</td>");
    page.replace("<td>75</td>", "<td>75.0</td>");
    return page;
}

// Holds the arguments of one finished emission.
struct Finished {
    ProfileUpdate::Outcome outcome;
    QString title;
    QString message;
};

class ProfileUpdateTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // An in-memory credential store replaces the system one for each test and is reset in
        // TearDown.
        CredentialStore::setCurrent(std::make_unique<MemoryCredentialStore>(true));
        loadTestConfig(dir.filePath(QStringLiteral("config.ini")), portal.configEntries());
        portal.setOverview(roundTripOverview());
        portal.setStatement(readFixture("history_full.html"));
        ASSERT_TRUE(DbManager::instance()->isOpen());
    }
    void TearDown() override
    {
        CredentialStore::setCurrent(nullptr);
        loadTestConfig(dir.filePath(QStringLiteral("config.ini")), {});
    }

    // Runs one download to its end; `progress` gets the progress texts.
    std::optional<Finished> run(ProfileUpdate::Screen screen, const QString &password = kPassword,
                                QStringList *progress = nullptr)
    {
        // Each call builds a new update object, so repeated runs share only the store and the
        // portal.
        ProfileUpdate update(kUser, password, screen);
        std::optional<Finished> finished;
        int emitted = 0;
        QObject::connect(&update, &ProfileUpdate::finished,
                         [&](ProfileUpdate::Outcome outcome, const QString &title, const QString &message) {
                             finished = Finished{outcome, title, message};
                             ++emitted;
                         });
        if (progress)
            QObject::connect(&update, &ProfileUpdate::progress, [progress](const QString &text) { *progress << text; });
        update.start();
        // waitUntil fails the test if finished never arrives within its limit.
        EXPECT_TRUE(waitUntil([&] { return finished.has_value(); }));
        EXPECT_FALSE(update.isRunning());
        if (finished) {
            // outcome() must report the same value the signal carried.
            EXPECT_EQ(update.outcome(), finished->outcome);
        }
        // Pending events are processed once more so that a second, late finished emission is
        // counted before the check below.
        QCoreApplication::processEvents();
        EXPECT_EQ(emitted, 1);
        return finished;
    }

    TestDataDir dir;
    ShortTimeouts timeouts{std::chrono::milliseconds(2000), std::chrono::milliseconds(2000),
                           std::chrono::milliseconds(4000)};
    // Both the portal and every run use kUser, so a run passing another password is refused by the
    // portal.
    LocalPortal portal{kUser, kPassword};
};

} // namespace

TEST_F(ProfileUpdateTest, EachPortalAnswerWithTheTextsOfEachScreen)
{
    using PU = ProfileUpdate;
    // The cases run in order against one store. The second case gets NotChanged only because the
    // first case stored the same pages, so reordering the rows changes their outcomes.
    const struct {
        const char *label;
        std::function<void(ProfileUpdateTest *)> setUp;
        QString password;
        PU::Screen screen;
        PU::Outcome outcome;
        QString title;
        QString message;
        QString footer; // the overview's footer message
    } cases[] = {
        {"first download, new profile", {}, kPassword, PU::NewProfileScreen, PU::Changed, {}, {},
         "Alcuni dati modificati dall'ultimo aggiornamento"},
        {"same pages again, overview", {}, kPassword, PU::ProfileScreen, PU::NotChanged, {}, {},
         "Nessuna modifica dall'ultimo aggiornamento"},
        {"changed pages, overview",
         [](ProfileUpdateTest *t) {
             QByteArray page = roundTripOverview();
             page.replace("<td> 18 </td>", "<td> 12 </td>");
             t->portal.setOverview(page);
         },
         kPassword, PU::ProfileScreen, PU::Changed, "Dati modificati",
         "Alcuni dati sono stati modificati dall'ultimo aggiornamento.",
         "Alcuni dati modificati dall'ultimo aggiornamento"},
        {"wrong password, new profile", {}, "sbagliata", PU::NewProfileScreen, PU::LoginError, "Attenzione",
         "Impossibile eseguire il login sul portale dell'automobilista.\n Controllare i campi Nome Utente e Password e "
         "riprovare.",
         "Al momento non è possibile aggiornare i dati \n(nome utente/password errati o errore server)"},
        {"wrong password, overview", {}, "sbagliata", PU::ProfileScreen, PU::LoginError, {}, {},
         "Al momento non è possibile aggiornare i dati \n(nome utente/password errati o errore server)"},
        {"no points-statement link, new profile",
         [](ProfileUpdateTest *t) {
             QByteArray page = roundTripOverview();
             page.replace("linkEstrattoConto", "altroLink");
             t->portal.setOverview(page);
         },
         kPassword, PU::NewProfileScreen, PU::DataError, "Attenzione", kDataError, {}},
        {"no points-statement link, overview",
         [](ProfileUpdateTest *t) {
             QByteArray page = roundTripOverview();
             page.replace("linkEstrattoConto", "altroLink");
             t->portal.setOverview(page);
         },
         kPassword, PU::ProfileScreen, PU::DataError, "Attenzione", kDataError + " ", {}},
        {"unreachable portal, new profile",
         [](ProfileUpdateTest *t) {
             // Port 1 on the local address refuses connections, which gives ConnectionError.
             loadTestConfig(t->dir.filePath(QStringLiteral("config.ini")),
                            {QStringLiteral("portal/base_url=http://127.0.0.1:1")});
         },
         kPassword, PU::NewProfileScreen, PU::ConnectionError, "Attenzione",
         "Impossibile ottenere le informazioni, a causa di un problema di rete. Controllare lo stato della connessione "
         "e riprovare.",
         "Errore di rete, impossibile aggiornare i dati"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        if (c.setUp)
            c.setUp(this);
        const std::optional<Finished> finished = run(c.screen, c.password);
        ASSERT_TRUE(finished);
        EXPECT_EQ(finished->outcome, c.outcome);
        EXPECT_EQ(finished->title, c.title);
        EXPECT_EQ(finished->message, c.message);
        // footerMessage depends only on the outcome; DataError has an empty footer.
        EXPECT_EQ(ProfileUpdate::footerMessage(c.outcome), c.footer);
        // Back to the portal's usual pages.
        loadTestConfig(dir.filePath(QStringLiteral("config.ini")), portal.configEntries());
        portal.setOverview(roundTripOverview());
    }
}

// The session may announce a step more than once (a step per response it receives).
static QStringList steps(const QStringList &progress)
{
    // Only consecutive repeats are collapsed: A, A, B, A gives A, B, A.
    QStringList distinct;
    for (const QString &text : progress) {
        if (distinct.isEmpty() || distinct.last() != text)
            distinct << text;
    }
    return distinct;
}

TEST_F(ProfileUpdateTest, ProgressTextsFollowTheScreen)
{
    QStringList progress;
    ASSERT_TRUE(run(ProfileUpdate::NewProfileScreen, kPassword, &progress));
    // The new-profile screen shows only the first three steps, each prefixed with the download
    // heading.
    EXPECT_EQ(steps(progress), QStringList({"Download informazioni in corso:\n1/6 - Connessione stabilita...",
                                     "Download informazioni in corso:\n2/6 - Login effettuato...",
                                     "Download informazioni in corso:\n3/6 - Recupero informazioni generali..."}));
    progress.clear();
    ASSERT_TRUE(run(ProfileUpdate::ProfileScreen, kPassword, &progress));
    // The overview screen shows the same step texts that DriverInfoManager lists.
    EXPECT_EQ(steps(progress), DriverInfoManager::progressNotificationNames());
}

TEST_F(ProfileUpdateTest, OtherUsersOutcomesAndCancelling)
{
    ProfileUpdate update(kUser, kPassword);
    QSignalSpy finished(&update, &ProfileUpdate::finished);
    QSignalSpy progress(&update, &ProfileUpdate::progress);

    // Another profile's outcome does not end this download.
    update.start();
    ASSERT_TRUE(update.isRunning());
    // The loginError posted for another user name must be ignored, because the update filters
    // notifications by the user name key.
    NotificationCenter::defaultCenter().post(DriverNotifications::loginError, DriverInfoManager::instance(),
                                             {{PortalKeys::userNameDataKey, QStringLiteral("altro.utente")}});
    EXPECT_TRUE(update.isRunning());
    EXPECT_EQ(finished.count(), 0);
    // The real download then ends on its own, as Changed because this is the first download for
    // the user in this fixture.
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.first().first().value<ProfileUpdate::Outcome>(), ProfileUpdate::Changed);

    // Cancelled at its first progress step: nothing more is emitted, and the portal's answers
    // that follow are not taken up.
    finished.clear();
    progress.clear();
    const int logins = portal.logins();
    // Cancels on the first progress emission. The connection stays in place, but no further
    // progress is expected.
    QObject::connect(&update, &ProfileUpdate::progress, &update, [&] { update.cancel(); });
    update.start();
    ASSERT_TRUE(waitUntil([&] { return progress.count() > 0; }));
    EXPECT_FALSE(update.isRunning());
    // Waits the full 500 ms and expects it to time out, with neither finished nor a second
    // progress arriving.
    EXPECT_FALSE(waitUntil([&] { return finished.count() > 0 || progress.count() > 1; },
                           std::chrono::milliseconds(500)));
    EXPECT_FALSE(update.outcome().has_value());
    // The cancelled run may still have sent its login before cancelling, so at most one extra
    // login is allowed.
    EXPECT_LE(portal.logins(), logins + 1);
}
