/*
 * Tests global search and replace on three levels: ReplacedValue, which works out the new text for
 * a single value; the form, whose boxes are filled and whose Run button is clicked; and direct
 * calls of CheckReplace and ReplaceFieldValues. The database tests use a small Parts table created
 * in SetUp and compare the reported row count with what is stored afterwards. Runs within one test
 * build on each other's results, so their order matters to the expected counts.
 */
#include "AdminFixture.h"

#include "desk/shell/GlobalChanges.h"
#include "desk/shell/GlobalReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace orvane;

namespace {

// The matching rules on one value.
struct MatchCase {
    // Used as the test's name, so it must be unique and made of letters, digits and underscores.
    const char* label;
    const char* value;
    const char* find;
    const char* replacement;
    bool caseSensitive;
    bool partial;
    const char* expected;  // nullptr: no match
};

class ReplacedValueTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ReplacedValueTest, MatchesAndBuildsTheNewValue)
{
    const MatchCase& c = GetParam();
    // T and F are filler for the table and field; the value is handed in directly, so no database
    // is needed.
    const auto result = ReplacedValue(c.value, {"T", "F", c.find, c.replacement, c.caseSensitive, c.partial});
    // An absent result means no match, which is different from a match whose new value is empty
    // text.
    if (!c.expected)
        EXPECT_FALSE(result.has_value()) << result.value_or("").toStdString();
    else
        EXPECT_EQ(result.value_or("<no match>"), c.expected);
}

// A whole match compares the complete value, so ABC misses ABC Ltd and an empty find text hits
// only an empty value. A partial match replaces every occurrence and keeps the text around it. In
// the last case each a of aa becomes aa, giving aaaa: inserted text is not searched again, or the
// replacement would never end.
INSTANTIATE_TEST_SUITE_P(
    Rules, ReplacedValueTest,
    ::testing::Values(
        MatchCase{"WholeIgnoresCase", "aBc", "ABC", "Abc", false, false, "Abc"},
        MatchCase{"WholeCaseSensitiveMisses", "abc", "ABC", "x", true, false, nullptr},
        MatchCase{"WholeCaseSensitiveHits", "ABC", "ABC", "x", true, false, "x"},
        MatchCase{"WholeNeedsTheWholeValue", "ABC Ltd", "ABC", "x", false, false, nullptr},
        MatchCase{"WholeEmptyFindMatchesEmpty", "", "", "none", false, false, "none"},
        MatchCase{"WholeEmptyFindMissesAValue", "a", "", "none", false, false, nullptr},
        MatchCase{"PartialKeepsTheRestAsStored", "Old Printer Room", "printer", "Laser", false, true, "Old Laser Room"},
        MatchCase{"PartialEveryOccurrence", "ab-AB-ab", "ab", "x", false, true, "x-x-x"},
        MatchCase{"PartialCaseSensitive", "ab-AB-ab", "AB", "x", true, true, "ab-x-ab"},
        MatchCase{"PartialMiss", "Bolt", "nut", "x", false, true, nullptr},
        MatchCase{"PartialReplacementHoldsTheFindText", "aa", "a", "aa", false, true, "aaaa"}),
    [](const auto& info) { return std::string(info.param.label); });

class GlobalChangesTest : public AdminTest {
protected:
    // Fills Parts with five rows: PartNo 1 to 5, Qty 0, 10, 20, 30 and 40, Code C0 to C4. The
    // primary key is on Code rather than the first column, and the makers differ in case and
    // length so that the matching options give different counts.
    void SetUp() override
    {
        AdminTest::SetUp();
        otherDb()->CreateTable({"Parts",
                                {{"PartNo", db::FieldType::Long}, {"Maker", db::FieldType::Text, 30},
                                 {"Qty", db::FieldType::Long}, {"Code", db::FieldType::Text, 20}},
                                {{"PrimaryKey", true, true, {"Code"}}}});
        const char* makers[] = {"abc", "ABC", "aBc", "ABC Ltd", "xyz"};
        for (int i = 0; i < 5; ++i)
            otherDb()->Execute("INSERT INTO Parts VALUES (?, ?, ?, ?)", {i + 1, makers[i], i * 10, QString("C%1").arg(i)});
    }
    // Queues no answer, as this form opens without a message.
    GlobalChanges* openTool()
    {
        auto* form = new GlobalChanges;
        form->SetDeleteOnUnload(true);
        form->ShowModeless();
        if (!form->FirstActivationDone())
            form->NotifyActivated();
        return form;
    }
    // Fills the boxes and runs; the report is answered.
    QString run(GlobalChanges* form, const QString& table, const QString& field, const QString& find,
                const QString& replacement, bool caseSensitive = false, bool partial = false)
    {
        auto* tables = form->findChild<QComboBox*>("ChangeTable");
        tables->setCurrentIndex(tables->findText(table));
        // Called before the field is looked up, so that the field box holds the columns of the
        // chosen table.
        form->TableClicked();
        auto* fields = form->findChild<QComboBox*>("ChangeField");
        fields->setCurrentIndex(fields->findText(field));
        form->findChild<QLineEdit*>("OldFieldValue")->setText(find);
        form->findChild<QLineEdit*>("NewFieldValue")->setText(replacement);
        // Option 0 is case sensitivity and option 1 partial matching. Both are set on each run, so
        // nothing carries over from an earlier run on the same form.
        form->findChild<QCheckBox*>("ReplaceOption(0)")->setChecked(caseSensitive);
        form->findChild<QCheckBox*>("ReplaceOption(1)")->setChecked(partial);
        // One Ok is enough, since a run ends in a single message, whether a count or a refusal.
        script.Answer(ui::Msg::Answer::Ok);
        form->findChild<QPushButton*>("Runf")->click();
        return AskedMessages(script).back();
    }
    QStringList makers()
    {
        QStringList out;
        // Values come back as type and value, such as qlonglong:25. Taking the sections from 1
        // onwards drops the type and would keep further colons inside the value.
        for (const auto& row : rows("Parts"))
            out << QString::fromStdString(row[1]).section(QLatin1Char(':'), 1);
        return out;
    }
};

TEST_F(GlobalChangesTest, ReplaceReportsTheRowsUpdatedUnderTheMatchingRules)
{
    GlobalChanges* form = openTool();
    auto* status = form->findChild<QLabel*>("StatusPanel");
    EXPECT_EQ(status->text(), "Enter values to be changed and then click the Run button...");
    // A one-line panel at the bottom, not a box that takes the spare height.
    EXPECT_EQ(status->height(), status->sizeHint().height());
    // QRect::bottom() is the last pixel row inside the panel, hence the minus one: in a form 300
    // high with a bottom margin of 11 it would be 288.
    EXPECT_EQ(status->geometry().bottom(), form->height() - 1 - form->layout()->contentsMargins().bottom());
    // The three spellings of abc match as whole values; ABC Ltd does not.
    EXPECT_EQ(run(form, "Parts", "Maker", "ABC", "Abc"), "Replace|3 records updated.");
    EXPECT_EQ(makers(), (QStringList{"Abc", "Abc", "Abc", "ABC Ltd", "xyz"}));

    // Partial but case sensitive: it finds the three Abc just written and passes over the capitals
    // in ABC Ltd.
    EXPECT_EQ(run(form, "Parts", "Maker", "Abc", "Acme", true, true), "Replace|3 records updated.");
    EXPECT_EQ(makers(), (QStringList{"Acme", "Acme", "Acme", "ABC Ltd", "xyz"}));
    // With case ignored, ABC Ltd is the one row that still contains abc, and its ending is kept.
    EXPECT_EQ(run(form, "Parts", "Maker", "abc", "Acme", false, true), "Replace|1 records updated.");
    EXPECT_EQ(makers()[3], "Acme Ltd");

    EXPECT_EQ(run(form, "Parts", "Maker", "nothing", "x"), "Replace|No records found with entered field value.");
}

TEST_F(GlobalChangesTest, ANumberColumnComparesItsTextAndSkipsRefusedValues)
{
    GlobalChanges* form = openTool();
    EXPECT_EQ(run(form, "Parts", "Qty", "20", "25"), "Replace|1 records updated.");
    // Row index 2 held the 20; the qlonglong prefix shows that a number was stored, not text.
    EXPECT_EQ(rows("Parts")[2][2], "qlonglong:25");
    // Partial "0" is in 0, 10, 30 and 40; "lots" is no number: no row counts.
    EXPECT_EQ(run(form, "Parts", "Qty", "0", "lots", false, true), "Replace|No records found with entered field value.");
    // This row matched, but its new value would have been 1lots, so it keeps its 10.
    EXPECT_EQ(rows("Parts")[1][2], "qlonglong:10");
}

TEST_F(GlobalChangesTest, RefusalsChangeNothing)
{
    GlobalChanges* form = openTool();
    const QString refused = "Replace Data|Unable to run replace operation.\n\n";
    // With neither a table nor a field chosen, the table is asked for first.
    EXPECT_EQ(run(form, "", "", "a", "b"), refused + "You must first select a table to be changed.");
    EXPECT_EQ(run(form, "Parts", "", "a", "b"), refused + "You must first select a field to be changed.");
    EXPECT_EQ(run(form, "Parts", "PartNo", "1", "7"), refused + "You cannot globally change the key field of a table.");
    EXPECT_EQ(run(form, "Parts", "Maker", "abc", "abc"), refused + "You cannot replace a value with the same value.");
    EXPECT_EQ(script.Messages().back().icon, ui::Msg::Icon::Exclamation);
    // The real key is another column and may be changed.
    EXPECT_EQ(run(form, "Parts", "Code", "C1", "K1"), "Replace|1 records updated.");
    EXPECT_EQ(rows("Parts")[0][0], "qlonglong:1");
    // Nothing in Maker has changed; the one successful run above touched Code.
    EXPECT_EQ(makers(), (QStringList{"abc", "ABC", "aBc", "ABC Ltd", "xyz"}));

    // The form is already open at this point, so the right has to be checked when the replacement
    // is run.
    dropAdminRight();
    EXPECT_TRUE(run(form, "Parts", "Maker", "abc", "x").contains("administration right"));
    EXPECT_EQ(makers()[0], "abc");
}

// Calls the functions directly, because the form's boxes cannot offer names like these.
TEST_F(GlobalChangesTest, OnlyTablesAndColumnsOfTheDefinitionsAreAccepted)
{
    // The first two requests carry SQL after a closing bracket and match no defined table or
    // column. The third names a real column, but PartNo may not be changed.
    for (const ReplaceRequest& r : {ReplaceRequest{"Parts]; DELETE FROM [Parts", "Maker", "abc", "x"},
                                    ReplaceRequest{"Parts", "Maker] = 'x' --", "abc", "x"},
                                    ReplaceRequest{"Parts", "PartNo", "1", "2"}}) {
        // Both functions are tried, since ReplaceFieldValues must refuse by itself and not rely on
        // the caller having asked CheckReplace.
        EXPECT_NE(CheckReplace(appDb(), r), ReplaceCheck::Ok) << r.table.toStdString() << " " << r.field.toStdString();
        EXPECT_THROW(ReplaceFieldValues(appDb(), r), db::Error);
    }
    EXPECT_EQ(count("Parts"), 5);
    EXPECT_EQ(makers()[0], "abc");
    // System tables are not offered.
    GlobalChanges* form = openTool();
    // findText returns -1 for a missing entry. Parts is looked up as well, so that an empty box
    // would not pass.
    auto* tables = form->findChild<QComboBox*>("ChangeTable");
    EXPECT_EQ(tables->findText("System_Users"), -1);
    EXPECT_NE(tables->findText("Parts"), -1);
}

} // namespace
