// motorina-cli deadlines ... end to end, on a data folder of its own.

#include "TestSupport.h"

#include "store/DbManager.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Fixture for the command-line tests. gtest builds a new fixture object for each test, so every
// test gets its own empty data folder in `dir`, and every call goes through `run` so that it
// points at that folder.
class DeadlineCli : public ::testing::Test
{
protected:
    // Resets the in-process DbManager, then prepends the data folder. The path is prepended first
    // and the flag second, so the flag ends up ahead of its value, giving for example `--data-dir
    // <dir> deadlines list --json`.
    CliResult run(QStringList args)
    {
        DbManager::resetInstance(); // the CLI has the file to itself
        args.prepend(dir.path());
        args.prepend(QStringLiteral("--data-dir"));
        return runCli(args);
    }

    // Runs `deadlines list --json`, adding `--completed` when `completed` is true, and returns the
    // parsed array. A non-zero exit or output that is not an array is recorded as a failure, but
    // the call still returns, with an empty array if the output was not an array.
    QJsonArray list(bool completed = false)
    {
        QStringList args{"deadlines", "list", "--json"};
        if (completed)
            args << "--completed";
        const CliResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err.constData();
        EXPECT_TRUE(r.json().isArray()) << r.out.constData();
        return r.json().array();
    }

    // Writes a tax record straight into InfoBolloByPlate through the in-process store, replacing
    // any older row for the plate. A later `deadlines rebuild` (or another command that derives
    // deadlines) turns it into a deadline. A failed ASSERT here only leaves this helper, not the
    // calling test.
    void storeTax(const QString &plate, const QString &scadenza)
    {
        DbManager *db = DbManager::instance();
        ASSERT_TRUE(db->execBatch(QStringLiteral("DELETE FROM InfoBolloByPlate WHERE PlateNumber = ?"), {plate}));
        ASSERT_TRUE(db->execBatch(QStringLiteral("INSERT INTO InfoBolloByPlate(VehicleType, PlateNumber, Expiration, "
                                                 "ValidForMonths, LastUpdateDate) VALUES('01-autoveicolo', ?, ?, '12', 0)"),
                                  {plate, scadenza}));
    }

    TestDataDir dir;
};

} // namespace

// After `deadlines rebuild`, the record stored in the next line yields exactly one pending tax
// deadline, whose texts are built from the plate and the stored date.
TEST_F(DeadlineCli, TaxDeadlineCompletedBringsOneEstimate)
{
    storeTax("AB123CD", "31/01/2013");
    ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);

    QJsonArray pending = list();
    ASSERT_EQ(pending.size(), 1);
    QJsonObject tax = pending[0].toObject();
    EXPECT_EQ(tax.value("description").toString(), "Scadenza bollo per il veicolo targato AB123CD");
    EXPECT_EQ(tax.value("action").toString(), "Pagare il Bollo entro il 31/01/2013");
    EXPECT_EQ(tax.value("plate").toString(), "AB123CD");
    EXPECT_EQ(tax.value("when").toDouble(), 1359624600.0);
    // Only the prefix is compared, so whatever follows the seconds in the local form is left
    // unchecked.
    EXPECT_TRUE(tax.value("whenLocal").toString().startsWith("2013-01-31T10:30:00")) << qPrintable(tax.value("whenLocal").toString());
    EXPECT_EQ(tax.value("status").toInt(), 3);
    EXPECT_FALSE(tax.value("setByUser").toBool());
    // Kept so the completed list can later be matched against the same row, which shows that
    // completing a deadline keeps its identifier.
    const int id = tax.value("identifier").toInt();

    ASSERT_EQ(run({"deadlines", "complete", QString::number(id)}).exitCode, 0);
    // Two rebuilds in a row after completion: the second must not add a second estimate. The
    // single pending row is the estimate twelve months on, 31/01/2013 → 31/01/2014.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);
    pending = list();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("action").toString(), "Pagare il Bollo entro il 31/01/2014");
    const QJsonArray done = list(true);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].toObject().value("identifier").toInt(), id);
    EXPECT_EQ(done[0].toObject().value("status").toInt(), 4);

    // Reopened, it is pending again and the next rebuild derives it afresh (no estimate).
    ASSERT_EQ(run({"deadlines", "reopen", QString::number(id)}).exitCode, 0);
    // After reopening, the rebuild drops the estimate and the pending row again carries the stored
    // date, 31/01/2013.
    ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);
    pending = list();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("action").toString(), "Pagare il Bollo entro il 31/01/2013");

    // Automatic deadlines cannot be deleted.
    const CliResult refused = run({"deadlines", "delete", QString::number(pending[0].toObject().value("identifier").toInt())});
    // The refused delete must leave the automatic deadline in place, which the count of 1 checks.
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_EQ(list().size(), 1);
}

TEST_F(DeadlineCli, UserDeadlinesAddListDeleteAndExport)
{
    // The embedded quotes must come back unchanged, both in the JSON and in the calendar SUMMARY
    // line. The action text is generated from the date alone.
    const CliResult added = run({"deadlines", "add", "--date", "2099-03-31", "--description", "Tagliando \"grande\"", "--json"});
    ASSERT_EQ(added.exitCode, 0) << added.err.constData();
    const QJsonObject mine = added.json().object();
    EXPECT_EQ(mine.value("description").toString(), "Tagliando \"grande\"");
    EXPECT_EQ(mine.value("action").toString(), "Scadenza: martedì 31 marzo 2099");
    EXPECT_TRUE(mine.value("whenLocal").toString().startsWith("2099-03-31T10:30:00"));
    EXPECT_TRUE(mine.value("setByUser").toBool());
    EXPECT_EQ(mine.value("status").toInt(), 0);
    const int id = mine.value("identifier").toInt();
    ASSERT_GT(id, 0);

    // Bad input is refused with a non-zero status.
    EXPECT_NE(run({"deadlines", "add", "--date", "2099-02-30", "--description", "x"}).exitCode, 0);
    EXPECT_NE(run({"deadlines", "add", "--date", "2099-02-10"}).exitCode, 0);
    EXPECT_NE(run({"deadlines", "complete", "999"}).exitCode, 0);
    EXPECT_NE(run({"deadlines", "complete", "abc"}).exitCode, 0);

    ASSERT_EQ(run({"deadlines", "add", "--date", "2099-01-15", "--description", "Assicurazione"}).exitCode, 0);
    QJsonArray pending = list();
    ASSERT_EQ(pending.size(), 2);
    // The list is in date order, so the 15 January deadline comes first even though it was added
    // second.
    EXPECT_EQ(pending[0].toObject().value("description").toString(), "Assicurazione");

    // The user deadline survives a rebuild.
    ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);
    EXPECT_EQ(list().size(), 2);

    const QString ics = dir.filePath("scadenze.ics");
    const CliResult exported = run({"deadlines", "export-ics", ics});
    ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
    QFile file(ics);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // One VEVENT per pending deadline, so two events here.
    EXPECT_EQ(text.count("BEGIN:VEVENT"), 2);
    EXPECT_TRUE(text.contains("SUMMARY:Tagliando \"grande\""));
    // DTSTART is written in UTC form, with the trailing Z.
    EXPECT_TRUE(text.contains("DTSTART:20990331T083000Z"));

    ASSERT_EQ(run({"deadlines", "delete", QString::number(id)}).exitCode, 0);
    pending = list();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("description").toString(), "Assicurazione");
    // Deleting the same id a second time fails, because the row is gone.
    EXPECT_NE(run({"deadlines", "delete", QString::number(id)}).exitCode, 0);
}

TEST_F(DeadlineCli, ImportedAnswerPageGivesItsTaxDeadlineAndAfterCompletionOneEstimate)
{
    const QString page = QStringLiteral(TAX_FIXTURES_DIR "/risposta_bollo.html");
    ASSERT_TRUE(QFile::exists(page));
    // The same import arguments are reused three times below. The import of the fixture page
    // derives the tax deadline without a separate rebuild.
    const QStringList import{"tax", "import", "AB123CD", "--category", "0", "--html", page};
    const CliResult first = run(import);
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();

    QJsonArray pending = list();
    ASSERT_EQ(pending.size(), 1);
    const QJsonObject tax = pending[0].toObject();
    EXPECT_EQ(tax.value("plate").toString(), "AB123CD");
    EXPECT_TRUE(tax.value("whenLocal").toString().startsWith("2013-01-31T10:30:00")) << qPrintable(tax.value("whenLocal").toString());
    EXPECT_EQ(tax.value("action").toString(), "Pagare il Bollo entro il 31/01/2013");

    ASSERT_EQ(run({"deadlines", "complete", QString::number(tax.value("identifier").toInt())}).exitCode, 0);
    // Two more imports after completion leave exactly one estimate, a year after the completed
    // date, and still one completed row.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(run(import).exitCode, 0);
    pending = list();
    ASSERT_EQ(pending.size(), 1) << "exactly one estimate";
    EXPECT_TRUE(pending[0].toObject().value("whenLocal").toString().startsWith("2014-01-31T10:30:00"));
    EXPECT_EQ(list(true).size(), 1);
}

// Stored texts with terminal control sequences are printed escaped; JSON keeps the exact text.
TEST_F(DeadlineCli, ControlCharactersNeverReachTheTerminal)
{
    // The description mixes an OSC sequence ended by BEL, a CSI clear-screen sequence and the
    // single C1 character U+009B.
    const QString text = QStringLiteral("Tagliando \x1b]0;titolo rubato\x07 e \x1b[2J fine \u009b1m");
    CliResult r = run({"deadlines", "add", "--date", "2030-05-01", "--description", text});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    r = run({"deadlines", "list"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_FALSE(r.out.contains('\x1b')) << r.out.constData();
    EXPECT_FALSE(r.out.contains('\x07'));
    // U+009B encoded in UTF-8 is these two bytes. The plain listing must not contain them raw.
    EXPECT_FALSE(r.out.contains("\xc2\x9b"));
    EXPECT_TRUE(r.out.contains("Tagliando \\x1b]0;titolo rubato\\x07 e \\x1b[2J fine \\u009b1m")) << r.out.constData();
    r = run({"deadlines", "list", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The JSON writer escapes the control characters. The exact text is checked only after
    // parsing, below.
    EXPECT_FALSE(r.out.contains('\x1b'));
    bool found = false;
    for (const QJsonValue &v : r.json().array())
        found = found || v.toObject().value("description").toString() == text;
    EXPECT_TRUE(found) << r.out.constData();
}

TEST_F(DeadlineCli, EditChangesDateOrDescriptionOfOwnDeadlinesOnly)
{
    const QDate day = QDate::currentDate().addDays(30);
    CliResult added = run({"deadlines", "add", "--date", day.toString(Qt::ISODate), "--description", "Rinnovo box", "--json"});
    ASSERT_EQ(added.exitCode, 0) << added.err.constData();
    const QString id = QString::number(added.json().object().value("identifier").toInt());

    // The description alone keeps the date; the date alone keeps the description and rewrites the action.
    CliResult edited = run({"deadlines", "edit", id, "--description", "Rinnovo posto auto", "--json"});
    ASSERT_EQ(edited.exitCode, 0) << edited.err.constData();
    EXPECT_EQ(edited.json().object().value("description").toString(), "Rinnovo posto auto");
    // An edit of the description alone keeps the stored time, which still equals
    // userDeadlineDate(day) in seconds.
    EXPECT_EQ(edited.json().object().value("when").toDouble(), double(Expiration::userDeadlineDate(day).toSecsSinceEpoch()));
    const QDate later = day.addDays(7);
    edited = run({"deadlines", "edit", id, "--date", later.toString(Qt::ISODate), "--json"});
    ASSERT_EQ(edited.exitCode, 0) << edited.err.constData();
    EXPECT_EQ(edited.json().object().value("description").toString(), "Rinnovo posto auto");
    EXPECT_EQ(edited.json().object().value("action").toString(), Expiration::userDeadlineAction(later));
    EXPECT_EQ(edited.json().object().value("when").toDouble(), double(Expiration::userDeadlineDate(later).toSecsSinceEpoch()));

    // A completed one stays completed when edited.
    ASSERT_EQ(run({"deadlines", "complete", id}).exitCode, 0);
    edited = run({"deadlines", "edit", id, "--description", "Posto auto pagato", "--json"});
    ASSERT_EQ(edited.exitCode, 0);
    // Editing a completed own deadline keeps its completed flag.
    EXPECT_TRUE(edited.json().object().value("completed").toBool());

    // One refused edit: the expected exit code and a phrase that must appear on standard error.
    struct Case {
        QStringList args;
        int exitCode;
        QString message;
    };
    storeTax("AB123CD", "31/01/2030");
    ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);
    // The own deadline is completed by now, so the only pending row is the tax deadline derived
    // from the record stored above.
    const QString automatic = QString::number(list().first().toObject().value("identifier").toInt());
    // These cases are refused: an automatic deadline, an unknown id, no change requested, a blank
    // description, a date not in AAAA-MM-GG form, and no id at all, where `--description` is not
    // taken as the id.
    const QList<Case> refused{
        {{"deadlines", "edit", automatic, "--description", "x"}, 1, "Non puoi modificare questa scadenza"},
        {{"deadlines", "edit", "9999", "--description", "x"}, 1, "Scadenza 9999 non trovata"},
        {{"deadlines", "edit", id}, 2, "Indicare la nuova data (--date) o la nuova descrizione (--description)"},
        {{"deadlines", "edit", id, "--description", "  "}, 2, "Inserire una descrizione"},
        {{"deadlines", "edit", id, "--date", "31/12/2030"}, 2, "Data non valida: 31/12/2030 (formato AAAA-MM-GG)"},
        {{"deadlines", "edit", "--description", "x"}, 2, "Indicare il numero della scadenza"},
    };
    for (const Case &c : refused) {
        const CliResult r = run(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << qPrintable(c.args.join(' '));
        EXPECT_TRUE(QString::fromUtf8(r.err).contains(c.message)) << qPrintable(c.args.join(' ')) << r.err.constData();
    }
    // None of the refused edits changed the completed own deadline.
    EXPECT_EQ(list(true).first().toObject().value("description").toString(), "Posto auto pagato");
}

TEST_F(DeadlineCli, CompletingATaxDeadlineBringsItsEstimateAtOnce)
{
    storeTax("AB123CD", "31/01/2030");
    ASSERT_EQ(run({"deadlines", "rebuild"}).exitCode, 0);
    const int id = list().first().toObject().value("identifier").toInt();
    ASSERT_EQ(run({"deadlines", "complete", QString::number(id)}).exitCode, 0);
    // `complete` derives the estimate by itself: 31/01/2030 gives 31/01/2031 with no rebuild in
    // between.
    QJsonArray pending = list(); // no rebuild in between
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("action").toString(), "Pagare il Bollo entro il 31/01/2031");
    // Reopened: the estimate goes at once and the deadline is pending again.
    const CliResult reopened = run({"deadlines", "reopen", QString::number(id), "--json"});
    ASSERT_EQ(reopened.exitCode, 0);
    pending = list();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].toObject().value("action").toString(), "Pagare il Bollo entro il 31/01/2030");
    // `reopen --json` reports the reopened row, which is the one now pending under the same
    // identifier.
    EXPECT_EQ(reopened.json().object().value("identifier").toInt(), pending[0].toObject().value("identifier").toInt());
    // With the deadline reopened, no completed rows remain.
    EXPECT_TRUE(list(true).isEmpty());
}
