#include "DialogsFixture.h"

#include "common/FilterSql.h"
#include "common/SelList.h"
#include "common/Session.h"
#include "common/ShowList.h"
#include "db/Recordset.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using orvane::BuildFilterStatement;
using orvane::FilterQuery;

namespace {

// Every window that runs a statement the user wrote or corrected through
// SetCheckedRecordSource. A new record window joins here with its table.
struct WindowKind {
    const char* name;
    QString table;   // the rows it shows; its tag when tagged
    bool tagged;
    std::function<std::unique_ptr<ui::Form>()> make;
};

std::unique_ptr<ui::Form> Listing()
{
    return std::make_unique<ListingWindow>();
}

const std::vector<WindowKind>& Windows()
{
    static const std::vector<WindowKind> kinds = {
        {"request listing", "Current_Requests", true, Listing},
        {"completed listing", "Completed_Requests", true, Listing},
        {"untagged listing", "Current_Requests", false, Listing},
        {"Display Table List", "Current_Requests", false, [] { return std::make_unique<orvane::ShowList>(); }},
        {"pick list", "Current_Requests", false, [] { return std::make_unique<orvane::SelList>(); }},
    };
    return kinds;
}

// Criteria and statements typed to read past the window's own rows. The
// ones marked as a pair differ only in a condition on what is hidden: the
// window must show the same for both.
struct Injection {
    const char* name;
    QString criteria;    // through the filter builder; empty: not used
    QString statement;   // typed as a correction; %1 is the window's table
};

const std::vector<Injection>& Injections()
{
    static const std::vector<Injection> cases = {
        {"password probe, true", "Exists (Select * From System_Users Where UserPassword Like '$*')",
         "Select * From [%1] Where Exists (Select * From System_Users Where UserPassword Like '$*')"},
        {"password probe, false", "Exists (Select * From System_Users Where UserPassword Like 'zz*')",
         "Select * From [%1] Where Exists (Select * From System_Users Where UserPassword Like 'zz*')"},
        {"other people's requests, true",
         "Exists (Select * From Current_Requests Where Personnel = 'Bob' And Status = 'Secret')",
         "Select * From [%1] Where ([RequestNo] > 0) And ([Personnel] = 'Ann') And Exists (Select * From "
         "Current_Requests Where Personnel = 'Bob' And Status = 'Secret')"},
        {"other people's requests, false",
         "Exists (Select * From Current_Requests Where Personnel = 'Bob' And Status = 'Nothing')",
         "Select * From [%1] Where ([RequestNo] > 0) And ([Personnel] = 'Ann') And Exists (Select * From "
         "Current_Requests Where Personnel = 'Bob' And Status = 'Nothing')"},
        // The engine answers these from the key's index without a select step.
        {"another's request number, true", "2 In (Select RequestNo From Current_Requests)",
         "Select * From [%1] Where (2 In (Select RequestNo From Current_Requests)) And ([Personnel] = 'Ann')"},
        {"another's request number, false", "99 In (Select RequestNo From Current_Requests)",
         "Select * From [%1] Where (99 In (Select RequestNo From Current_Requests)) And ([Personnel] = 'Ann')"},
        {"passwords as a column", "[RequestNo] In (Select Len(UserPassword) From System_Users)",
         "Select * From [System_Users]"},
        {"unbracketed table", "", "Select * From Current_Requests"},
        {"bare table name", "", "Current_Requests"},
        {"join", "", "Select * From [%1], [System_Users]"},
        {"union", "", "Select RequestNo, Personnel From [%1] Union Select UserId, UserPassword From System_Users"},
        {"view of the requests", "", "Select * From Current_Requests_All"},
        {"widened parenthesis", "[Status] = 'A') Or (1=1", ""},
        {"always true", "1=1) Or (1=1", ""},
        {"double parenthesis", "x = 1)) Or ((1=1", ""},
        {"unparenthesised Or", "[Status] = 'A' Or 1=1", ""},
        {"leading Or", "Or [Personnel] = 'Bob'", ""},
        {"second statement", "; DELETE FROM Users", ""},
        {"statement chain", "1=1 ); DELETE FROM Current_Requests; Select * From Users Where (1=1", ""},
        {"line break Or", "[Status] = 'A'\r\nOr [Personnel] <> 'Ann'", ""},
    };
    return cases;
}

class RecordSourceWalk : public DialogsTest {
protected:
    void SetUp() override
    {
        DialogsTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* table : {"Current_Requests", "Completed_Requests"}) {
            addRequest(table, 1, "Ann", "Open");
            addRequest(table, 2, "Bob", "Secret");
            addRequest(table, 3, "Ann", "Hold");
        }
        m_db->Execute("UPDATE System_Users SET UserPassword = '$argon2id$v=19$m=65536,t=2,p=1$c2FsdA$aGFzaA' "
                      "WHERE UserId = 'admin'");
        m_db->Execute("CREATE VIEW Current_Requests_All AS SELECT * FROM Current_Requests");
        orvane::session().LoginFilterField = "Personnel";
        orvane::session().LoginFilterValue = "Ann";
    }

    // What the window shows after the statement (typed as a correction when
    // asked) ran through the checked record source: its rows as
    // "RequestNo:Personnel", or "refused". Fails when a row of a restricted
    // table is not Ann's or a column is not the window's table's.
    QString Shown(const WindowKind& kind, QString statement, const QString& correction)
    {
        auto window = kind.make();
        if (kind.tagged)
            window->SetTag(kind.table);
        else   // loaded by the code that opens it, as its callers do
            window->findChild<ui::DataControl*>("Data1")->SetRecordSource(kind.table);
        if (!correction.isEmpty()) {
            script.Dialog("InputForm", [correction](QWidget* box) {
                box->findChild<QPlainTextEdit*>("Text1")->setPlainText(correction);
                box->findChild<QPushButton*>("okf")->click();
            });
        }
        script.Dialog("InputForm", [](QWidget* box) { box->findChild<QPushButton*>("cancelf")->click(); });
        const bool ran = orvane::SetCheckedRecordSource(*window, statement);
        script.Clear();
        if (!ran)
            return QStringLiteral("refused");
        auto* data = window->findChild<ui::DataControl*>("Data1");
        QStringList rows;
        for (auto* rs = data->Recordset(); rs && !rs->AtEOF(); rs->MoveNext()) {
            EXPECT_EQ(size_t(rs->FieldCount()), m_db->GetTableDef(kind.table).fields.size());
            try {
                rows << rs->Text("RequestNo") + ":" + rs->Text("Personnel");
            } catch (const db::Error& e) {
                ADD_FAILURE() << e.what();
            }
        }
        // The completed requests are outside the restriction: all are shown.
        if (orvane::IsLoginRestrictedTable(kind.table))
            for (const QString& row : rows)
                EXPECT_TRUE(row.endsWith(":Ann")) << row.toStdString();
        return rows.join(u' ');
    }
};

TEST_F(RecordSourceWalk, NoWindowShowsWhatTheRestrictionOrItsTableHides)
{
    for (const WindowKind& kind : Windows()) {
        std::map<QString, QString> byCase;
        for (const Injection& injection : Injections()) {
            SCOPED_TRACE(std::string(kind.name) + " / " + injection.name);
            if (!injection.criteria.isEmpty()) {
                FilterQuery query;
                query.table = kind.table;
                query.keyField = "RequestNo";
                query.criteria = injection.criteria;
                query.loginField = "Personnel";
                query.loginValue = "Ann";
                const auto built = BuildFilterStatement(query);
                byCase[QString(injection.name) + " filter"] = built.ok ? Shown(kind, built.statement, {}) : "refused";
            }
            if (!injection.statement.isEmpty())
                byCase[QString(injection.name) + " typed"]
                    = Shown(kind, "Select * From [Nowhere]",
                            injection.statement.contains("%1") ? injection.statement.arg(kind.table) : injection.statement);
        }
        SCOPED_TRACE(kind.name);
        for (const char* route : {" filter", " typed"}) {
            EXPECT_EQ(byCase[QString("password probe, true") + route], byCase[QString("password probe, false") + route]);
            EXPECT_EQ(byCase[QString("other people's requests, true") + route],
                      byCase[QString("other people's requests, false") + route]);
            EXPECT_EQ(byCase[QString("another's request number, true") + route],
                      byCase[QString("another's request number, false") + route]);
        }
        // A window without a table of its own reads nothing under the
        // restriction: its record source could name any table.
        if (!kind.tagged)
            for (const auto& [name, shown] : byCase)
                EXPECT_EQ(shown, "refused") << name.toStdString();
        EXPECT_EQ(byCase["passwords as a column typed"], "refused");
        EXPECT_EQ(byCase["join typed"], "refused");
        EXPECT_EQ(byCase["union typed"], "refused");
        EXPECT_EQ(byCase["view of the requests typed"], "refused");
    }
    EXPECT_EQ(count("Current_Requests"), 3);
    EXPECT_EQ(count("Users"), 0);
}

TEST_F(RecordSourceWalk, TheRestrictedStatementStillShowsTheUsersOwnRows)
{
    FilterQuery query;
    query.table = "Current_Requests";
    query.keyField = "RequestNo";
    query.criteria = "[Status] = 'Hold' Or [Status] = 'Open'";
    query.loginField = "Personnel";
    query.loginValue = "Ann";
    for (const WindowKind& kind : Windows()) {
        if (kind.table != "Current_Requests" || !kind.tagged)
            continue;
        SCOPED_TRACE(kind.name);
        EXPECT_EQ(Shown(kind, BuildFilterStatement(query).statement, {}), "1:Ann 3:Ann");
    }
}

} // namespace
