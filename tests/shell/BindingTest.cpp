/*
 * Checks the helpers that tie a window's data controls, text boxes, drop-down lists and grid
 * columns to the application database, and the one that centres a window. The helpers take the
 * database and the current table from the shared session, so SetUp fills it before a test calls
 * them. A test typically inserts rows, runs a helper on a small form and reads the widgets back.
 * Replies to dialogs and messages are queued on the script beforehand, because the helper
 * completes the exchange before it returns.
 */
#include "ShellFixture.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace orvane;

namespace {

class BindingTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        session().DatabasePath = dataFolder();
        session().AppDatabase = openDb();
    }
    // A window with Data1 and a second data control, as record windows have.
    struct Window {
        // The form is the parent of both controls and deletes them, so the raw pointers stay good
        // as long as the Window does.
        ui::Form form;
        ui::DataControl* data1;
        ui::DataControl* data2;
        Window()
        {
            data1 = new ui::DataControl(&form);
            data1->setObjectName("Data1");
            data2 = new ui::DataControl(&form);
            data2->setObjectName("Data2");
        }
    };
};

TEST_F(BindingTest, CentreFormPutsTheTopAtAThirdOfTheFreeHeight)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget small;
    small.resize(200, 90);
    CentreForm(small);
    // The free space is halved across and divided by three down, in whole pixels: an 800 by 600
    // screen and a 200 by 90 frame give x = 300 and y = 170.
    EXPECT_EQ(small.x() - screen.x(), (screen.width() - small.frameGeometry().width()) / 2);
    EXPECT_EQ(small.y() - screen.y(), (screen.height() - small.frameGeometry().height()) / 3);

    QWidget tall;
    // The free height is about -301, which puts the top near -100, above the screen. An excess of
    // 1 or 2 pixels would divide to 0 and prove nothing.
    tall.resize(200, screen.height() + 301);
    CentreForm(tall);
    EXPECT_LT(tall.y() - screen.y(), 0);
}

TEST_F(BindingTest, AFormCentredAtLoadIsCentredWithTheSizeItsLayoutGives)
{
    class Laid : public ui::Form {
    public:
        Laid()
        {
            auto* box = new QPlainTextEdit(this);
            // Margins and the button push the layout past this minimum. Load centres the form, so
            // the final size must be settled by then, or the position would belong to another
            // size.
            box->setMinimumSize(640, 420);
            auto* layout = new QVBoxLayout(this);
            layout->addWidget(box);
            layout->addWidget(new QPushButton(QStringLiteral("OK"), this));
        }

    protected:
        void Load() override { CentreForm(*this); }
    };
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Laid form;
    form.ShowModeless();
    QCoreApplication::processEvents();
    const QSize size = form.frameGeometry().size();
    ASSERT_GE(size.width(), 640);
    EXPECT_EQ(form.x() - screen.x(), (screen.width() - size.width()) / 2);
    EXPECT_EQ(form.y() - screen.y(), (screen.height() - size.height()) / 3);
    form.UnloadForm();
}

TEST_F(BindingTest, FieldLengthsFollowTheTableForData1Only)
{
    Window w;
    // The tag names the table whose field sizes are used; with an empty tag, further down, the
    // lengths stay as they are.
    w.form.SetTag("Current_Requests");
    auto* description = new ui::BoundText(&w.form);
    description->SetDataSource(w.data1);
    description->SetDataField("RefNo");
    auto* notes = new ui::BoundText(&w.form);
    notes->SetDataSource(w.data1);
    notes->SetDataField("Notes");
    notes->SetMaxLength(5);
    auto* other = new ui::BoundText(&w.form);
    other->SetDataSource(w.data2);
    other->SetDataField("RefNo");
    other->SetMaxLength(7);

    SetFieldLengths(w.form);
    const auto def = session().AppDatabase->GetTableDef("Current_Requests");
    EXPECT_EQ(description->MaxLength(), def.field("RefNo")->size);
    EXPECT_EQ(notes->MaxLength(), 0);    // memo: no limit
    EXPECT_EQ(other->MaxLength(), 7);    // Data2 is left alone

    w.form.SetTag("");
    description->SetMaxLength(3);
    SetFieldLengths(w.form);
    EXPECT_EQ(description->MaxLength(), 3);
}

TEST_F(BindingTest, BindFormToTablePointsEveryDataControlAtTheTable)
{
    execute("INSERT INTO Departments (Department) VALUES ('FIN')");
    Window w;
    // The table comes from the session here, not from the form's tag, and Data2 is bound as well
    // as Data1.
    session().CurrentTableName = "Departments";
    BindFormToTable(w.form);
    for (ui::DataControl* data : {w.data1, w.data2}) {
        EXPECT_EQ(data->RecordSource(), "Departments");
        ASSERT_NE(data->Recordset(), nullptr);
        EXPECT_EQ(data->Recordset()->Text(0), "FIN");
    }
}

TEST_F(BindingTest, SetRecordSourceLetsTheUserCorrectAFailingStatement)
{
    execute("INSERT INTO Departments (Department) VALUES ('FIN')");
    Window w;
    QString statement = "SELECT * FROM Departmentz";
    QString shown;
    // The statement fails on the misspelt table, so the box opens with it. The handler must be
    // queued before SetRecordSource is called, which returns only after the correction.
    script.Dialog("InputForm", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle(), "Selection Error");
        shown = dialog->findChild<QPlainTextEdit*>("Text1")->toPlainText();
        dialog->findChild<QPlainTextEdit*>("Text1")->setPlainText("SELECT * FROM Departments");
        dialog->findChild<QPushButton*>("okf")->click();
    });
    EXPECT_TRUE(SetRecordSource(w.form, statement));
    EXPECT_EQ(shown, "SELECT * FROM Departmentz");
    // The statement is passed by reference: the caller gets the corrected text back.
    EXPECT_EQ(statement, "SELECT * FROM Departments");
    ASSERT_NE(w.data1->Recordset(), nullptr);
    EXPECT_EQ(w.data1->Recordset()->Text(0), "FIN");
}

TEST_F(BindingTest, CancellingTheCorrectionEmptiesTheStatement)
{
    Window w;
    QString statement = "SELECT * FROM Nowhere";
    script.Dialog("InputForm", [&](QWidget* dialog) { dialog->findChild<QPushButton*>("cancelf")->click(); });
    EXPECT_FALSE(SetRecordSource(w.form, statement));
    EXPECT_TRUE(statement.isEmpty());

    // A bare table name works as a record source too.
    QString good = "Departments";
    EXPECT_TRUE(SetRecordSource(w.form, good));   // no dialog for a working statement
}

TEST_F(BindingTest, ACorrectionThatWouldChangeRowsIsRefusedAndRunsNothing)
{
    execute("INSERT INTO Departments (Department) VALUES ('FIN')");
    Window w;
    QString statement = "SELECT * FROM Departmentz";
    QStringList corrections{"DELETE * FROM Departments", "SELECT * FROM Departments; DELETE FROM Departments",
                            "SELECT * FROM Departments"};
    QStringList shown;
    for (int i = 0; i < corrections.size(); ++i) {
        // The handlers run later, one per dialog, so i is captured by value; the lists outlive
        // them and go by reference.
        script.Dialog("InputForm", [&, i](QWidget* dialog) {
            auto* text = dialog->findChild<QPlainTextEdit*>("Text1");
            shown << text->toPlainText();
            text->setPlainText(corrections[i]);
            dialog->findChild<QPushButton*>("okf")->click();
        });
    }
    EXPECT_TRUE(SetRecordSource(w.form, statement));
    // Each refused correction came back to the box to be corrected again.
    EXPECT_EQ(shown, QStringList({"SELECT * FROM Departmentz", corrections[0], corrections[1]}));
    ASSERT_NE(w.data1->Recordset(), nullptr);
    // The row is still there, so neither DELETE ran.
    EXPECT_EQ(w.data1->Recordset()->Text(0), "FIN");
}

TEST_F(BindingTest, LoadDropDownFillsInKeyOrderAndLeavesAListOfAnEmptyTable)
{
    QComboBox list;
    // This entry shows the two outcomes: an empty table leaves it, a filled one replaces it, which
    // gives 2 entries below and not 3.
    list.addItem("old");
    EXPECT_FALSE(LoadDropDown("Locations", list));
    EXPECT_EQ(list.count(), 1);

    // Inserted in reverse, so the order AMS, ZUR can't come from the order of insertion.
    execute("INSERT INTO Locations (Location) VALUES ('ZUR')");
    execute("INSERT INTO Locations (Location) VALUES ('AMS')");
    EXPECT_TRUE(LoadDropDown("Locations", list));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.itemText(0), "AMS");
    EXPECT_EQ(list.itemText(1), "ZUR");

    // The error text gives the list's object name as the field.
    list.setObjectName("Location");
    script.Answer(ui::Msg::Answer::Ok);
    EXPECT_FALSE(LoadDropDown("NoSuchTable", list));
    ASSERT_EQ(script.Messages().size(), 1u);
    EXPECT_EQ(script.Messages()[0].title, "Function: LoadDropDown");
    EXPECT_TRUE(script.Messages()[0].text.startsWith(
        "An error occurred trying to setup drop down lists for current table: NoSuchTable (Field: Location)."));
}

TEST_F(BindingTest, PriorityColoursGiveOneStylePerColouredPriority)
{
    execute("INSERT INTO Priority (Priority, Colour) VALUES ('1', 12)");
    execute("INSERT INTO Priority (Priority, Colour) VALUES ('2', NULL)");
    execute("INSERT INTO Priority (Priority, Colour) VALUES ('3', 9)");
    ui::Grid grid;
    grid.SetUnbound({"RequestNo", "Priority"});
    SetPriorityColours(grid, "Priority");
    const auto& styles = grid.Column(1).styles;
    // The NULL colour of priority 2 gives no style, so styles[1] belongs to priority 3.
    ASSERT_EQ(styles.size(), 2u);
    EXPECT_EQ(styles[0].background, QColor(255, 0, 0));
    EXPECT_EQ(styles[1].background, QColor(0, 0, 255));
    // Priority 1 colours "1" but not "10".
    EXPECT_TRUE(styles[0].pattern.match("1").hasMatch());
    EXPECT_FALSE(styles[0].pattern.match("10").hasMatch());
    EXPECT_TRUE(grid.Column(0).styles.empty());
}

} // namespace
