// Links between outstanding requests: the link keys, the links dialog of
// the request window, and closing a linked request.
#include "RequestsFixture.h"

#include "desk/requests/RequestLinks.h"
#include "desk/requests/SetLinks.h"
#include "ui/Grid.h"
#include "ui/GridModel.h"
#include "ui/MessageScript.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>
#include <random>

using orvane::SetLinks;
using orvane::SRequest;
using orvane::requests::LinkRequests;
using orvane::requests::MakeLinkId;

namespace {

// A generator that gives the numbers of `values` in turn, again and again.
std::function<double()> Sequence(std::vector<double> values)
{
    // The counter sits behind a shared_ptr because the lambda's call operator is const and
    // std::function may copy the lambda; all copies then count on together. The modulus wraps the
    // list, so {0.0} serves the five draws of a key with 0.0 each time. `values` must not be
    // empty, as its size is the divisor.
    auto at = std::make_shared<size_t>(0);
    return [values, at] { return values[(*at)++ % values.size()]; };
}

// `name` becomes part of the test's name, so it must be unique and made of letters and digits.
struct KeyCase {
    const char* name;
    std::vector<double> draws;
    const char* key;
};

class LinkKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LinkKeyTest, FivePiecesOfTwoDigitsCutToTen)
{
    EXPECT_EQ(MakeLinkId(Sequence(GetParam().draws)), QString::fromLatin1(GetParam().key));
}

// Each draw is multiplied by 100, rounded and padded to two digits: 0.123, 0.456, 0.789, 0.5 and
// 0.011 give 12, 46, 79, 50 and 01. In HundredPiecesAreCut 0.9951 gives 100, the pieces join to
// the eleven digits 10020304050, and the last one is dropped.
INSTANTIATE_TEST_SUITE_P(
    Draws, LinkKeyTest,
    ::testing::Values(KeyCase{"Zeros", {0.0}, "0000000000"},
                      KeyCase{"RoundedToWholeNumbers", {0.123, 0.456, 0.789, 0.5, 0.011}, "1246795001"},
                      // 99.5 and above make a three-digit piece; the key stays ten long.
                      KeyCase{"HundredPiecesAreCut", {0.9951, 0.2, 0.3, 0.4, 0.5}, "1002030405"},
                      KeyCase{"AllHundreds", {0.999}, "1001001001"}),
    [](const auto& info) { return std::string(info.param.name); });

class RequestLinksTest : public testsupport::RequestsTest {
protected:
    QString link(int number)
    {
        return scalar("SELECT LinkId FROM Current_Requests WHERE RequestNo = ?", {number});
    }
    // Writes straight to the table, past the window and the dialog. The tests call it before
    // open(), so that the window reads the key with the row.
    void setLink(int number, const QString& key)
    {
        execute("UPDATE Current_Requests SET LinkId = ? WHERE RequestNo = ?", {key, number});
    }
    // Selects exactly the rows of the dialog's grid that hold these requests.
    static void select(SetLinks& dialog, const std::vector<int>& numbers)
    {
        ui::Grid* grid = dialog.TDBGrid1();
        // The selection below only adds rows, so whatever the dialog selected at its opening has
        // to go first. With an empty `numbers` nothing is left selected.
        grid->ClearSelectedBookmarks();
        ui::GridModel* model = grid->Model();
        const int column = grid->ColumnIndex("RequestNo");
        // A number that no row holds is passed over without a failure.
        for (int row = 0; row < model->rowCount(); ++row)
            for (int number : numbers)
                if (model->RawValue(row, column).toInt() == number)
                    grid->selectionModel()->select(model->index(row, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Answers the next links dialog with `action`, after noting what it
    // showed at its opening.
    void onLinksDialog(std::function<void(SetLinks&)> action)
    {
        // Has to be called before the click that opens the dialog: the action runs inside that
        // click, which is why the tests can read the noted values right after it. Each action ends
        // with a click on a button that closes the dialog.
        script.Dialog("SetLinks", [this, action](QWidget* d) {
            auto* dialog = qobject_cast<SetLinks*>(d);
            // A failed ASSERT leaves only this lambda; the test body goes on, with the noted
            // caption and selection unchanged.
            ASSERT_NE(dialog, nullptr);
            shownCaption = dialog->Caption();
            // Read before the action, which may change the selection.
            shownSelection = dialog->SelectedRequests();
            action(*dialog);
        });
    }
    QString shownCaption;
    std::vector<qint32> shownSelection;
};

TEST_F(RequestLinksTest, KeysAreTenDigitsAndNotHeldByAnotherRequest)
{
    // The first draws make a key that a completed request still holds.
    setLink(3, "1111111111");
    execute("INSERT INTO Completed_Requests (RequestNo, LinkId) VALUES (40, '2222222222')");
    // Five draws make one key. The first five give 1111111111, held by current request 3, the next
    // five 2222222222, held by completed request 40, and only the last five give the free key
    // 3333333333. Both tables therefore take part in the check.
    const auto outcome = LinkRequests(*openDb(), {1, 2}, Sequence({0.11, 0.11, 0.11, 0.11, 0.11, 0.22, 0.22, 0.22,
                                                                    0.22, 0.22, 0.33, 0.33, 0.33, 0.33, 0.33}));
    EXPECT_TRUE(outcome.error.isEmpty()) << outcome.error.toStdString();
    EXPECT_EQ(outcome.linkId, "3333333333");
    EXPECT_EQ(outcome.linked, 2);
    EXPECT_EQ(link(1), "3333333333");
    EXPECT_EQ(link(2), "3333333333");
    EXPECT_EQ(link(3), "1111111111");

    const QRegularExpression tenDigits("^[0-9]{10}$");
    // Here the default generator draws, so only the form of the key can be checked, not its
    // digits.
    for (int i = 0; i < 20; ++i) {
        const QString key = LinkRequests(*m_db, {3}).linkId;
        EXPECT_TRUE(tenDigits.match(key).hasMatch()) << key.toStdString();
    }
}

TEST_F(RequestLinksTest, TwoProgramsDrawingAlikeStillGetTwoKeys)
{
    // Two desk programs seeded alike (as from the same clock second) draw
    // the same numbers; the second must not join the first one's requests.
    addRequest(4, "Cy");
    auto first = openDb();
    auto second = openDb();
    auto sameSeed = [] {
        // Every call of sameSeed starts a new engine with the same seed, so the two programs get
        // equal number series. The engine is shared by pointer so that copies of the generator
        // continue one series.
        auto engine = std::make_shared<std::mt19937>(1234);
        return [engine] { return std::uniform_real_distribution<double>(0.0, 1.0)(*engine); };
    };
    const auto a = LinkRequests(*first, {1, 2}, sameSeed());
    const auto b = LinkRequests(*second, {3, 4}, sameSeed());
    // An empty id beside a filled one would satisfy the inequality below, so both must be present
    // first.
    ASSERT_FALSE(a.linkId.isEmpty());
    ASSERT_FALSE(b.linkId.isEmpty());
    EXPECT_NE(a.linkId, b.linkId);
    // Had the second program joined the first one's group, one key would be counted four times
    // instead of two and two.
    EXPECT_EQ(count("Current_Requests", "LinkId = ?", {a.linkId}), 2);
    EXPECT_EQ(count("Current_Requests", "LinkId = ?", {b.linkId}), 2);
}

TEST_F(RequestLinksTest, NewRequestHasNoLinksToSet)
{
    SRequest& w = open();
    w.AddNewRequest();
    // Queued before the click, because the message is shown and answered inside it.
    script.Answer(ui::Msg::Answer::Ok);
    w.toolbutton(7)->click();
    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to set links.\n\nYou must have a current request selected.");
    EXPECT_EQ(shown[0].title, "Set Links");
    EXPECT_EQ(shown[0].icon, ui::Msg::Icon::Exclamation);
}

TEST_F(RequestLinksTest, UnlinkedRequestOpensWithItselfSelected)
{
    setLink(1, "5555555555");
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    // Request 1 has a key but request 2 has none, so no partner is selected along with it. Cancel
    // then leaves request 2 without a key.
    onLinksDialog([](SetLinks& d) { d.cancelf()->click(); });
    w.toolbutton(7)->click();
    EXPECT_EQ(shownCaption, "Set Links for Request: 2");
    EXPECT_EQ(shownSelection, std::vector<qint32>{2});
    EXPECT_EQ(link(2), "");
}

TEST_F(RequestLinksTest, LinkingThreeRequestsThenClosingOneClosesAll)
{
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("1"));
    onLinksDialog([](SetLinks& d) {
        select(d, {1, 2, 3});
        d.setf()->click();
    });
    w.toolbutton(7)->click();

    const QString key = link(1);
    EXPECT_EQ(key.size(), 10);
    EXPECT_EQ(link(2), key);
    EXPECT_EQ(link(3), key);

    // The window took the new key with the row: the close that follows saves
    // the request without a conflict and finds the two linked ones.
    script.Answer(ui::Msg::Answer::Yes);
    w.SSTab1()->setCurrentIndex(4);
    w.Resolution()->setFocus();
    w.Resolution()->SetText("switch replaced");
    w.Closef()->click();

    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u) << script.Report().toStdString();
    // The count leaves out the request being closed: three rows hold the key, two are reported.
    EXPECT_EQ(shown[0].text, "2 linked request(s) have been found.\n\nClose all linked requests?");
    EXPECT_EQ(count("Current_Requests"), 0);
    // The key moves along with the rows, so the group can still be told among the completed
    // requests.
    EXPECT_EQ(count("Completed_Requests", "LinkId = ?", {key}), 3);
    // Request 3 was never opened in the window; its resolution comes from the one typed for
    // request 1.
    EXPECT_EQ(scalar("SELECT Resolution FROM Completed_Requests WHERE RequestNo = 3"), "switch replaced");
}

TEST_F(RequestLinksTest, DeselectedRequestKeepsTheOldKeyAlone)
{
    for (int n : {1, 2, 3})
        setLink(n, "7777777777");
    addRequest(4, "Cy");
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    onLinksDialog([](SetLinks& d) {
        // The dialog opened with the whole old group selected. Setting links on 1 and 2 gives
        // these two a fresh key, which splits them from 3; request 4 was in no group and stays
        // without a key.
        select(d, {1, 2});
        d.setf()->click();
    });
    w.toolbutton(7)->click();

    EXPECT_EQ(shownSelection, (std::vector<qint32>{1, 2, 3}));
    EXPECT_NE(link(1), "7777777777");
    EXPECT_EQ(link(2), link(1));
    EXPECT_EQ(link(3), "7777777777");
    EXPECT_EQ(link(4), "");
}

TEST_F(RequestLinksTest, SetLinksWithNothingSelectedKeepsTheDialogOpen)
{
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    bool stillOpen = false;
    script.Answer(ui::Msg::Answer::Ok);
    onLinksDialog([&](SetLinks& d) {
        d.TDBGrid1()->ClearSelectedBookmarks();
        d.setf()->click();
        // Noted inside the action, since the refusal must leave the dialog open at this moment.
        // The cancel after it is what ends the dialog and lets the outer click return.
        stillOpen = d.isVisible() && d.IsLoaded();
        d.cancelf()->click();
    });
    w.toolbutton(7)->click();

    EXPECT_TRUE(stillOpen);
    const auto shown = script.Messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Unable to set links. There are no requests currently selected. Select requests by "
                             "clicking on the left edge of the table.");
    EXPECT_EQ(shown[0].title, "Set Links");
    EXPECT_EQ(link(2), "");
}

struct ClearCase {
    const char* name;
    std::vector<int> selected;
    const char* links;   // LinkId of requests 1, 2, 3 afterwards
};

// Takes the database and dialog helpers from the fixture and adds GetParam through the interface
// class, since RequestLinksTest is itself no parameterized test.
class ClearLinksTest : public RequestLinksTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(ClearLinksTest, ClearLinksEmptiesOnlyTheSelectedKeys)
{
    for (int n : {1, 2, 3})
        setLink(n, "8888888888");
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("1"));
    bool closed = false;
    onLinksDialog([&](SetLinks& d) {
        select(d, GetParam().selected);
        d.clearf()->click();
        // Clearing closes the dialog even with no row selected, unlike setting links, which
        // refuses an empty selection.
        closed = !d.IsLoaded();
    });
    w.toolbutton(7)->click();

    EXPECT_TRUE(closed);
    // The three keys are joined with commas: for {1, 3} the result ",8888888888," means that 1 and
    // 3 are empty and 2 kept its key.
    EXPECT_EQ(link(1) + "," + link(2) + "," + link(3), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(Selections, ClearLinksTest,
                         ::testing::Values(ClearCase{"All", {1, 2, 3}, ",,"},
                                           ClearCase{"Two", {1, 3}, ",8888888888,"},
                                           ClearCase{"Nothing", {}, "8888888888,8888888888,8888888888"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RequestLinksTest, UnsavedChangesSurviveTheLinksDialogAndSave)
{
    SRequest& w = open();
    ASSERT_TRUE(w.GoToKey("2"));
    w.Description()->setFocus();
    w.Description()->SetText("Printer jams on tray 2");
    // Marks the text as changed by the operator, so that the later save has an edit to write.
    w.Description()->SetDataChanged(true);
    onLinksDialog([](SetLinks& d) {
        select(d, {2, 3});
        d.setf()->click();
    });
    w.toolbutton(7)->click();

    EXPECT_EQ(w.RequestNo()->text(), "2");
    EXPECT_EQ(w.Description()->Text(), "Printer jams on tray 2");
    const QString key = link(2);
    ASSERT_EQ(key.size(), 10);

    // Without the re-read the save would see the new key as another user's
    // change and refuse.
    EXPECT_TRUE(w.SaveRequest());
    EXPECT_TRUE(script.Messages().empty()) << script.Report().toStdString();
    EXPECT_EQ(scalar("SELECT Description FROM Current_Requests WHERE RequestNo = 2"), "Printer jams on tray 2");
    // The save writes the description and must not put back the key the row had before the dialog.
    EXPECT_EQ(link(2), key);
    EXPECT_EQ(link(3), key);
}

} // namespace
