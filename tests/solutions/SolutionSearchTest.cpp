/*
 * Checks the search through closed requests and known solutions, from the SQL text up to the
 * dialogs. The plain query tests need no database; the others share a fixture that fills both
 * tables. Dialog tests open kb1 with callbacks into a fake request window, then click findf, and a
 * choice made in kb2 comes back through those callbacks. Handlers and message answers are queued
 * on script before the click that needs them. The Skills tests reuse the fixture and read the
 * result from the dialog's Tag.
 */
#include "support/WorkstationTest.h"

#include "desk/requests/Skills.h"
#include "desk/requests/SolutionSearch.h"
#include "desk/requests/kb1.h"
#include "desk/requests/kb2.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvane;

namespace {

// Values are bound instead of written into the text, so the quote in o'neil needs no escaping. An
// empty value such as Location adds no condition. The values are a hash without a dependable
// order, so the order of the fields in the statement has to come from the builder.
TEST(SolutionQueryTest, FieldsAndKeyWordsBecomeBoundConditions)
{
    SolutionCriteria c;
    c.values = {{"Department", "FIN"}, {"Sub-Department", "AP"}, {"Location", ""}};
    c.keyWords = "printer\r\n\r\npaper jam\n";
    SolutionQuery q = BuildSolutionQuery(c);
    EXPECT_EQ(q.statement,
              "SELECT * FROM Completed_Requests WHERE [Department] = ? And [Sub-Department] = ? And "
              "([Description] Like ? And [Description] Like ?) ORDER BY RequestNo");
    EXPECT_EQ(q.parameters, QVariantList({"FIN", "AP", "*printer*", "*paper jam*"}));

    c.anyWord = true;
    c.source = SolutionSource::Solutions;
    c.values.clear();
    q = BuildSolutionQuery(c);
    EXPECT_EQ(q.statement,
              "SELECT * FROM Solutions WHERE ([Description] Like ? Or [Description] Like ?) ORDER BY SolutionId");

    // The union repeats the condition for each table, so its values are bound twice: one field
    // gives two placeholders and two parameters.
    c = {};
    c.source = SolutionSource::Both;
    c.values = {{"UserId", "o'neil"}};
    q = BuildSolutionQuery(c);
    EXPECT_EQ(q.statement,
              "SELECT * FROM Completed_Requests WHERE [UserId] = ? UNION ALL SELECT * FROM Solutions WHERE [UserId] = ?");
    EXPECT_EQ(q.parameters, QVariantList({"o'neil", "o'neil"}));

    c = {};
    EXPECT_EQ(BuildSolutionQuery(c).statement, "SELECT * FROM Completed_Requests ORDER BY RequestNo");
}

TEST(SolutionQueryTest, KeyWordsAreTakenLiterally)
{
    // The outer stars make this a contains search, while a typed star is bracketed to match
    // itself. The percent sign is no wildcard in this Like dialect and stays as it is.
    EXPECT_EQ(ContainsPattern("50%*"), "*50%[*]*");
    EXPECT_EQ(ContainsPattern("a?b#c[d"), "*a[?]b[#]c[[]d*");
    // CR LF, a lone CR and a lone LF each end a key word, and empty pieces are dropped. An empty
    // piece kept in an Or search would match every description that has text.
    EXPECT_EQ(KeyWords("one\r\ntwo\rthree\n\nfour"), QStringList({"one", "two", "three", "four"}));
    EXPECT_TRUE(KeyWords("\n\r\n").isEmpty());
}

// A small body of solutions: closed requests and known solutions.
class SolutionsTest : public testsupport::WorkstationTest {
protected:
    void SetUp() override
    {
        testsupport::WorkstationTest::SetUp();
        openSession("admin");
        ui::DataControl::ShareDatabase(m_db);
        closed(1, "FIN", "HQ", "Printer jams on paper", "PAPER", "Cleared the tray");
        closed(2, "FIN", "WH", "Printer offline", "NET", "Re-joined the network");
        // Requests 3 and 4 tell a literal percent sign from a wildcard: as a wildcard, 50% would
        // also find 4.
        closed(3, "OPS", "HQ", "Disk 50% full after update", "DISK", "Removed old logs");
        closed(4, "OPS", "HQ", "Disk 50 full", "DISK", QString());
        m_db->Execute("INSERT INTO Solutions (SolutionId, Department, Location, Description, ResolutionCode, Resolution) "
                      "VALUES (900, 'FIN', 'HQ', 'Printer toner streaks', 'TONER', 'New cartridge')");
    }
    void closed(int n, const QString& dept, const QString& loc, const QString& description, const QString& code,
                const QString& resolution)
    {
        m_db->Execute("INSERT INTO Completed_Requests (RequestNo, Department, Location, Description, ResolutionCode, "
                      "Resolution) VALUES (?, ?, ?, ?, ?, ?)",
                      {n, dept, loc, description, code, resolution.isEmpty() ? QVariant() : QVariant(resolution)});
    }
    // Runs the built statement and collects column 0 as text. That column is RequestNo or
    // SolutionId, so one list can hold keys from both tables, in the order the rows arrive.
    QStringList found(const SolutionCriteria& c)
    {
        const SolutionQuery q = BuildSolutionQuery(c);
        auto rs = m_db->OpenRecordset(q.statement, db::RecordsetType::Snapshot, q.parameters);
        QStringList keys;
        for (; !rs->AtEOF(); rs->MoveNext())
            keys << rs->Text(0);
        return keys;
    }
};

TEST_F(SolutionsTest, TheSearchFindsWhatItsConditionsSay)
{
    struct Case {
        const char* name;
        QHash<QString, QString> values;
        const char* words;
        bool anyWord;
        SolutionSource source;
        QStringList expected;
    };
    // Printer and paper joined by And leave request 1, because 2 has no paper; paper or offline
    // takes both. The typed 50%* becomes the pattern *50%[*]*, and no description contains a star,
    // so nothing is found. Location HQ with printer takes 1 and 900 but not 2, which is at WH.
    const Case cases[] = {
        {"no condition lists every closed request", {}, "", false, SolutionSource::ClosedRequests, {"1", "2", "3", "4"}},
        {"two fields must both match", {{"Department", "FIN"}, {"Location", "HQ"}}, "", false,
         SolutionSource::ClosedRequests, {"1"}},
        {"fields compare without letter case", {{"Department", "fin"}}, "", false, SolutionSource::ClosedRequests,
         {"1", "2"}},
        {"And needs every key word", {}, "printer\npaper", false, SolutionSource::ClosedRequests, {"1"}},
        {"Or needs one key word", {}, "paper\noffline", true, SolutionSource::ClosedRequests, {"1", "2"}},
        {"an empty line is no key word for Or", {}, "offline\n\n", true, SolutionSource::ClosedRequests, {"2"}},
        {"wildcards are plain characters", {}, "50%*", false, SolutionSource::ClosedRequests, {}},
        {"a percent sign is plain", {}, "50%", false, SolutionSource::ClosedRequests, {"3"}},
        {"known solutions alone", {{"Department", "FIN"}}, "", false, SolutionSource::Solutions, {"900"}},
        {"both bodies together", {{"Location", "HQ"}}, "printer", false, SolutionSource::Both, {"1", "900"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SolutionCriteria criteria;
        criteria.values = c.values;
        criteria.keyWords = QString::fromLatin1(c.words);
        criteria.anyWord = c.anyWord;
        criteria.source = c.source;
        EXPECT_EQ(found(criteria), c.expected);
    }
}

// The window a search was opened from, as the search sees it.
struct FakeHost {
    QHash<QString, QStringList> lists;
    QHash<QString, QString> record;
    QString takenCode, takenText;
    int takes = 0;

    // The callbacks reach the guard through a QPointer, which turns null when that object is
    // deleted; from then on reads come back empty and takeResolution does nothing. The FakeHost is
    // held by plain pointer, so it has to outlive any call through them.
    SolutionSearchHost host(QObject* guard)
    {
        QPointer<QObject> alive(guard);
        SolutionSearchHost h;
        h.listEntries = [this, alive](const QString& list) { return alive ? lists.value(list) : QStringList(); };
        h.columnValue = [this, alive](const QString& column) { return alive ? record.value(column) : QString(); };
        h.takeResolution = [this, alive](const QString& code, const QString& text) {
            if (!alive)
                return;
            takenCode = code;
            takenText = text;
            ++takes;
        };
        return h;
    }
};

// The fake has no Location list, yet that box shows HQ, so a preset needs no matching entry.
// Description is not carried over into the key words.
TEST_F(SolutionsTest, TheDialogCopiesTheListsAndPresetsTheFieldsFromTheRequest)
{
    FakeHost fake;
    fake.lists = {{"Department", {"FIN", "OPS"}}, {"SubDept", {}}, {"ResolutionCode", {"DISK", "NET"}}};
    fake.record = {{"Department", "OPS"}, {"Location", "HQ"}, {"UserId", "ann"}, {"Description", "ignored"}};
    QObject window;
    kb1* search = kb1::OpenSolutionSearch(fake.host(&window), nullptr);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->departments()->count(), 2);
    EXPECT_EQ(search->departments()->itemText(1), "OPS");
    EXPECT_EQ(search->rescodes()->count(), 2);
    EXPECT_EQ(search->SubDept()->count(), 0);
    EXPECT_EQ(search->departments()->currentText(), "OPS");
    EXPECT_EQ(search->locations()->currentText(), "HQ");
    EXPECT_EQ(search->userid()->text(), "ann");
    EXPECT_TRUE(search->keywords()->toPlainText().isEmpty());
    EXPECT_TRUE(search->AndOrOption(0)->isChecked());
    EXPECT_TRUE(search->SearchType(0)->isChecked());

    // A second opening brings the same dialog forward.
    EXPECT_EQ(kb1::OpenSolutionSearch(fake.host(&window), nullptr), search);
    search->ClearAll()->click();
    EXPECT_EQ(search->departments()->currentText(), "");
    EXPECT_EQ(search->userid()->text(), "");
    // A dialog that is still open is handed out again, as seen above, so it is unloaded here to
    // keep it from turning up in a later test.
    search->UnloadForm();
}

TEST_F(SolutionsTest, AChosenSolutionGoesBackToTheRequestAndTheSearchCloses)
{
    FakeHost fake;
    QObject window;
    QPointer<kb1> search = kb1::OpenSolutionSearch(fake.host(&window), nullptr);
    search->ClearAll()->click();
    search->keywords()->setPlainText("printer");
    // SearchType(2) searches both tables: printer occurs in requests 1 and 2 and in solution 900,
    // hence three rows.
    search->SearchType(2)->setChecked(true);
    // Queued first because kb2 opens and closes inside the click; when click returns, the outcome
    // can be checked at once.
    script.Dialog("kb2", [](QWidget* shown) {
        auto* results = static_cast<kb2*>(shown);
        // The window may already have had its first activation when it was shown, so it is run by
        // hand only if still outstanding.
        if (!results->FirstActivationDone())
            results->NotifyActivated();
        EXPECT_EQ(results->TDBGrid1()->model()->rowCount(), 3);
        results->Data1()->MoveLast();   // the known solution
        results->mnuSelect()->trigger();
    });
    search->findf()->click();
    EXPECT_EQ(fake.takes, 1);
    EXPECT_EQ(fake.takenCode, "TONER");
    EXPECT_EQ(fake.takenText, "New cartridge");
    EXPECT_EQ(session().DialogValues[1], "900");
    // Qt holds a deleteLater back until an event loop handles it, and none is running here.
    // Sending those events by hand lets the deletion happen now. The check accepts a deleted
    // dialog or one that is merely unloaded.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(search.isNull() || !search->IsLoaded());
}

TEST_F(SolutionsTest, ExitKeepsTheSearchOpenWithItsCriteria)
{
    FakeHost fake;
    QObject window;
    kb1* search = kb1::OpenSolutionSearch(fake.host(&window), nullptr);
    search->keywords()->setPlainText("disk");
    script.Dialog("kb2", [](QWidget* shown) {
        auto* results = static_cast<kb2*>(shown);
        if (!results->FirstActivationDone())
            results->NotifyActivated();
        // Leaving this way is no choice: takeResolution is not called and kb1 stays loaded with
        // its key words.
        results->selectexit()->trigger();
    });
    search->findf()->click();
    EXPECT_TRUE(search->IsLoaded());
    EXPECT_EQ(search->keywords()->toPlainText(), "disk");
    EXPECT_EQ(fake.takes, 0);
    search->UnloadForm();
}

TEST_F(SolutionsTest, ARequestWindowThatClosedMeanwhileIsLeftAlone)
{
    FakeHost fake;
    auto window = std::make_unique<QObject>();
    kb1* search = kb1::OpenSolutionSearch(fake.host(window.get()), nullptr);
    // Clears the QPointer inside the callbacks while the dialog still holds them.
    window.reset();
    search->SetAll()->click();
    EXPECT_EQ(search->departments()->currentText(), "");
    script.Dialog("kb2", [](QWidget* shown) {
        auto* results = static_cast<kb2*>(shown);
        if (!results->FirstActivationDone())
            results->NotifyActivated();
        // A row is chosen all the same, but takeResolution returns before it stores anything, so
        // takes stays 0.
        results->mnuSelect()->trigger();
    });
    search->findf()->click();
    EXPECT_EQ(fake.takes, 0);
}

TEST_F(SolutionsTest, ARefusedSearchSaysSoAndStaysOpen)
{
    // A custom column in one table only: the two bodies no longer line up.
    m_db->Execute("ALTER TABLE Completed_Requests ADD COLUMN Extra TEXT(10)");
    FakeHost fake;
    QObject window;
    kb1* search = kb1::OpenSolutionSearch(fake.host(&window), nullptr);
    // A union needs the same number of columns on both sides. With Extra in one table, the two
    // SELECT * parts differ and the engine refuses the statement.
    search->SearchType(2)->setChecked(true);
    script.Answer(ui::Msg::Answer::Ok);
    search->findf()->click();
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_TRUE(script.Messages()[0].text.startsWith("Unable to search for solutions.\n\n"));
    EXPECT_TRUE(search->IsLoaded());
    search->UnloadForm();
}

TEST_F(SolutionsTest, EnterInTheKeyWordsStartsANewLine)
{
    FakeHost fake;
    QObject window;
    kb1* search = kb1::OpenSolutionSearch(fake.host(&window), nullptr);
    search->keywords()->setFocus();
    QTest::keyClicks(search->keywords(), "disk");
    // Return has to stay in the text edit, because each line is a key word of its own: disk and
    // full on two lines make two patterns.
    QTest::keyClick(search->keywords(), Qt::Key_Return);
    QTest::keyClicks(search->keywords(), "full");
    EXPECT_EQ(search->keywords()->toPlainText(), "disk\nfull");
    search->UnloadForm();
}

// Bob and Dee both have network among their skills, in different letter case. Cy's Skills are
// Null, so the search also has to get past a row without text.
class SkillsTest : public SolutionsTest {
protected:
    void SetUp() override
    {
        SolutionsTest::SetUp();
        m_db->Execute("INSERT INTO Personnel (Name, WorkGroup, Skills) VALUES ('Ann', 'DESK', 'Windows, printers')");
        m_db->Execute("INSERT INTO Personnel (Name, WorkGroup, Skills) VALUES ('Bob', 'NET', 'NETWORK, routers')");
        m_db->Execute("INSERT INTO Personnel (Name, WorkGroup) VALUES ('Cy', 'NET')");
        m_db->Execute("INSERT INTO Personnel (Name, WorkGroup, Skills) VALUES ('Dee', 'NET', 'wireless network')");
    }
    // Shows the dialog, runs action on it and returns its Tag, which is the chosen name or empty
    // after Cancelf. ShowModal blocks, so action has to close the dialog itself. Tag is read
    // before the form is unloaded.
    QString pick(const std::function<void(Skills&)>& action)
    {
        Skills dialog;
        dialog.LoadForm();
        script.Dialog("Skills", [&](QWidget* shown) {
            auto* form = static_cast<Skills*>(shown);
            form->NotifyActivated();
            action(*form);
        });
        dialog.ShowModal();
        const QString chosen = dialog.Tag();
        dialog.UnloadForm();
        return chosen;
    }
};

TEST_F(SkillsTest, ASearchInSmallLettersOffersThePeopleWithThatSkill)
{
    // One answer per question, in order: No passes over Bob, Yes takes Dee.
    script.Answer(ui::Msg::Answer::No).Answer(ui::Msg::Answer::Yes);
    const QString chosen = pick([](Skills& s) {
        s.searchstring()->setText("network");
        s.Searchf()->click();
    });
    EXPECT_EQ(chosen, "Dee");
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Found personnel: Bob\n\nSkills: NETWORK, routers\n\nAllocate request to this person?");
    EXPECT_EQ(asked[0].title, "Allocate Request");
}

TEST_F(SkillsTest, NoToEveryoneEndsWithTheMessageOnTheFirstPerson)
{
    // The two refusals use up the matches, so a third box reports the failure and needs an answer
    // too.
    script.Answer(ui::Msg::Answer::No).Answer(ui::Msg::Answer::No).Answer(ui::Msg::Answer::Ok);
    QString current;
    const QString chosen = pick([&](Skills& s) {
        s.searchstring()->setText("Network");
        s.Searchf()->click();
        // Read before Cancelf closes the dialog; the failed search has put the data control back
        // on the first record.
        current = s.Data1()->Recordset()->Text(0);
        s.Cancelf()->click();
    });
    EXPECT_EQ(chosen, "");
    EXPECT_EQ(current, "Ann");
    const auto asked = script.Messages();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].text, "Unable to locate any personnel with skills matching string: NETWORK");
    EXPECT_EQ(asked[2].title, "Find Personnel");
}

TEST_F(SkillsTest, SelectTakesThePersonPickedInTheGrid)
{
    EXPECT_EQ(pick([](Skills& s) {
                  s.Data1()->MoveNext();
                  s.Selectf()->click();
              }),
              "Bob");
}

} // namespace
