/*
 * Drives the form that marks the columns of a table as required, and the functions beneath it,
 * against a test database holding a small Widgets table. A form test queues its answers first,
 * because the warning on opening and the report on saving are message boxes the script must
 * answer. It then chooses a table, flips lines such as "Qty : False", and presses Savef. A flip
 * changes only the text of the line; the field definition changes on save, so the results are read
 * back through otherDb() and not from the form. Saving also clears the chosen table, so a second
 * save on the same form has to choose it again.
 */
#include "AdminFixture.h"

#include "desk/shell/Mandatory.h"
#include "desk/shell/MandatoryFields.h"

#include <QComboBox>
#include <QListWidget>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <cctype>
#include <string>

using namespace orvane;

namespace {

class MandatoryTest : public AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        // The columns cover the types the tests need: Label is Text, where an empty string and
        // Null are different things, and Qty is a number, where only Null means no value. Their
        // order gives the row numbers used with clickLine: 0 WidgetId, 1 Label, 2 Qty, 3 Notes.
        db::TableDef widgets{"Widgets",
                             {{"WidgetId", db::FieldType::Long}, {"Label", db::FieldType::Text, 30},
                              {"Qty", db::FieldType::Long}, {"Notes", db::FieldType::Memo}},
                             {{"PrimaryKey", true, true, {"WidgetId"}}}};
        otherDb()->CreateTable(widgets);
        otherDb()->Execute("INSERT INTO Widgets VALUES (1, 'Bolt', 4, 'x')");
        otherDb()->Execute("INSERT INTO Widgets VALUES (2, 'Nut', 9, 'y')");
    }
    Mandatory* openMandatory()
    {
        // Queued before the form exists, since the logout warning comes up while it opens and
        // takes this answer.
        script.Answer(ui::Msg::Answer::Ok);
        auto* form = new Mandatory;
        form->SetDeleteOnUnload(true);
        form->ShowModeless();
        // The first activation may not have arrived by itself after ShowModeless; it is then
        // delivered by hand, and the check keeps it from running twice.
        if (!form->FirstActivationDone())
            form->NotifyActivated();
        return form;
    }
    static void chooseTable(Mandatory* form, const QString& table)
    {
        auto* combo = form->findChild<QComboBox*>("TableName");
        // findText gives -1 for a table that is not offered, which selects nothing. Setting the
        // index from code is not a user's choice and sends no activated signal, so the handler is
        // called directly afterwards.
        combo->setCurrentIndex(combo->findText(table));
        form->TableClicked();
    }
    static QStringList lines(Mandatory* form)
    {
        QStringList out;
        auto* list = form->findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    static void clickLine(Mandatory* form, int row)
    {
        auto* list = form->findChild<QListWidget*>("List1");
        // Calls the handler with the item itself and sends no mouse event. The row must exist, as
        // item() returns null outside the list.
        form->LineClicked(list->item(row));
    }
    // Reads the definition anew on each call and returns a copy, so a test sees what was saved and
    // not an earlier state. The result is dereferenced unchecked, so the column must exist.
    db::FieldDef field(const QString& table, const QString& name) { return *otherDb()->GetTableDef(table).field(name); }
};

TEST_F(MandatoryTest, ATableNamedMsysInAnotherLetterCaseIsListed)
{
    // Only the spelling MSys at the start of a name hides a table. All three are created alike, so
    // letter case is the one thing that separates the two listed names from the hidden one.
    for (const char* name : {"msysNotes", "MSYSArchive", "MSysPrivate"}) {
        db::TableDef def{name, {{"Id", db::FieldType::Long}}, {{"PrimaryKey", true, true, {"Id"}}}};
        otherDb()->CreateTable(def);
    }
    const QStringList tables = LoadTableList(appDb());
    EXPECT_TRUE(tables.contains("msysNotes"));
    EXPECT_TRUE(tables.contains("MSYSArchive"));
    EXPECT_FALSE(tables.contains("MSysPrivate"));
}

TEST_F(MandatoryTest, TheTableListLeavesOutTheSystemTablesByExactName)
{
    const QStringList tables = LoadTableList(appDb());
    for (const char* skipped : {"Counters", "Logins", "System_Users", "Filters", "Object_Links", "Colours",
                                "Table_Columns"})
        EXPECT_FALSE(tables.contains(skipped)) << skipped;
    for (const char* offered : {"Current_Requests", "Widgets", "Users"})
        EXPECT_TRUE(tables.contains(offered)) << offered;
    // The database's own order.
    QStringList expected;
    // Comparing whole lists proves the order and that no other table is dropped. The expected list
    // relies on IsSystemTable itself, so the fixed names in the loops above are what pin down
    // which tables count as system tables.
    for (const db::TableDef& def : appDb().TableDefs())
        if (!IsSystemTable(def.name))
            expected << def.name;
    EXPECT_EQ(tables, expected);
    // The names compare exactly.
    EXPECT_TRUE(IsSystemTable("MSysObjects"));
    EXPECT_FALSE(IsSystemTable("msysLower"));
    EXPECT_FALSE(IsSystemTable("counters"));
    // Counters is matched as a whole name, not as a beginning the way MSys is, so a user's table
    // that merely starts with it stays on offer.
    EXPECT_FALSE(IsSystemTable("Counters_Old"));
}

struct FlipCase {
    const char* line;
    const char* flipped;
    // The flag read from the line before it is flipped, so it is the opposite of what the flipped
    // text ends in.
    bool flag;
};

class FlagLineTest : public ::testing::TestWithParam<FlipCase> {};

// A field name may itself contain " : " or the word False, so both functions must work from the
// last separator. "False : True" reads as true and becomes "False : False", with the name in front
// left alone; a plain search and replace of the first match would change the name.
TEST_P(FlagLineTest, OnlyTheFlagAfterTheLastSeparatorCounts)
{
    EXPECT_EQ(LineFlag(GetParam().line), GetParam().flag);
    EXPECT_EQ(FlippedLine(GetParam().line), GetParam().flipped);
}

INSTANTIATE_TEST_SUITE_P(Lines, FlagLineTest,
                         ::testing::Values(FlipCase{"Qty : False", "Qty : True", false},
                                           FlipCase{"Qty : True", "Qty : False", true},
                                           FlipCase{"False : True", "False : False", true},
                                           FlipCase{"IsFalse : False", "IsFalse : True", false},
                                           FlipCase{"A : B : False", "A : B : True", false}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) {
                             // "A : B : False" lists as A_B_False.
                             std::string name;
                             // Test names may hold only letters, digits and underscores and must
                             // differ from each other. A run of other characters becomes one
                             // underscore, so "Qty : False" gives Qty_False. The cast is needed
                             // because isalnum is undefined for negative char values.
                             for (const char* c = info.param.line; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                                 else if (!name.empty() && name.back() != '_')
                                     name += '_';
                             return name;
                         });

TEST_F(MandatoryTest, SavedFlagsAreEnforcedForRecordSetsAndSqlAlike)
{
    Mandatory* form = openMandatory();
    EXPECT_EQ(script.Messages().back().icon, ui::Msg::Icon::Stop);
    EXPECT_EQ(AskedMessages(script).back(),
              "Set Mandatory Fields|WARNING:\nYou MUST ensure that all Orvane users are logged out prior to changing "
              "mandatory field settings.\n\nYou should also ensure that you do not have any data entry forms open "
              "when you run this function.");
    chooseTable(form, "Widgets");
    EXPECT_EQ(lines(form), (QStringList{"WidgetId : False", "Label : False", "Qty : False", "Notes : False"}));
    // Label and Qty are flipped once and end as True; Notes is flipped twice and is back at False,
    // so the save must leave it optional.
    clickLine(form, 1);
    clickLine(form, 2);
    clickLine(form, 3);
    clickLine(form, 3);
    EXPECT_EQ(lines(form)[1], "Label : True");
    EXPECT_EQ(lines(form)[3], "Notes : False");

    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("Savef")->click();
    EXPECT_EQ(AskedMessages(script).back(), "Set Mandatory Fields|Database has been updated.");
    EXPECT_TRUE(lines(form).isEmpty());
    EXPECT_EQ(form->findChild<QComboBox*>("TableName")->currentIndex(), -1);

    EXPECT_TRUE(field("Widgets", "Label").required);
    // For a text column the flag has two halves: required refuses Null, and allowZeroLength must
    // be off as well to refuse an empty string.
    EXPECT_FALSE(field("Widgets", "Label").allowZeroLength);
    EXPECT_TRUE(field("Widgets", "Qty").required);
    EXPECT_FALSE(field("Widgets", "Notes").required);

    auto other = otherDb();
    auto rs = other->OpenRecordset("Widgets", db::RecordsetType::Table);
    rs->AddNew();
    rs->SetValue("WidgetId", 3);
    // Qty is filled in so that the missing Label is the only reason left for the refusal.
    rs->SetValue("Qty", 1);
    // Caught by hand and not with EXPECT_THROW, so that the error number can be checked too;
    // ADD_FAILURE covers the case where nothing is thrown.
    try {
        rs->Update();
        ADD_FAILURE() << "a row without its label was saved";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), db::err::FieldRequired);
    }
    // The refused row is still pending in the record set and has to be dropped before going on.
    rs->CancelUpdate();
    try {
        other->Execute("INSERT INTO Widgets (WidgetId, Label) VALUES (3, 'Washer')");
        ADD_FAILURE() << "a row without its quantity was saved";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), db::err::FieldRequired);
    }
    try {
        // An empty string is a value, so required alone would let it through. The refusal comes
        // from allowZeroLength and carries its own error number.
        other->Execute("UPDATE Widgets SET Label = ? WHERE WidgetId = 1", {QStringLiteral("")});
        ADD_FAILURE() << "an empty label was saved";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.number(), db::err::ZeroLengthNotAllowed);
    }
    EXPECT_EQ(count("Widgets"), 2);
    EXPECT_EQ(rows("Widgets")[0][1], "QString:Bolt");
}

TEST_F(MandatoryTest, RowsAlreadyWithoutAValueAreCountedBeforeTheFlagIsSet)
{
    // Row 3 has a Null label and row 4 an empty one, and both count as without a value for a text
    // column. Neither insert names Qty, so that count is 2 as well; rows 1 and 2 are complete.
    otherDb()->Execute("INSERT INTO Widgets (WidgetId, Label) VALUES (3, Null)");
    otherDb()->Execute("INSERT INTO Widgets (WidgetId, Label) VALUES (4, ?)", {QStringLiteral("")});
    EXPECT_EQ(CountRowsWithoutValue(appDb(), "Widgets", field("Widgets", "Label")), 2);
    EXPECT_EQ(CountRowsWithoutValue(appDb(), "Widgets", field("Widgets", "Qty")), 2);

    Mandatory* form = openMandatory();
    // No comes first because it leaves Label optional, so the second round meets the same question
    // again. After Yes the column would already be mandatory and nothing would be asked.
    for (const ui::Msg::Answer answer : {ui::Msg::Answer::No, ui::Msg::Answer::Yes}) {
        chooseTable(form, "Widgets");
        clickLine(form, 1);
        // Two answers in the order the boxes appear: the question about Label, then the closing
        // report. That is why the question is the last message but one below.
        script.Answer(answer).Answer(ui::Msg::Answer::Ok);
        form->findChild<QPushButton*>("Savef")->click();
        const auto asked = script.Messages();
        const auto& question = asked[asked.size() - 2];
        EXPECT_EQ(question.text, "2 records of Widgets hold no value in the field Label.\n\nThese records cannot be "
                                 "saved again until the field is given a value.\n\nMake Label a mandatory field?");
        EXPECT_EQ(question.buttons, ui::Msg::Buttons::YesNo);
        // Only what was done is reported.
        EXPECT_EQ(asked.back().text, answer == ui::Msg::Answer::Yes
                                         ? "Database has been updated."
                                         : "Database has been updated.\n\nThese fields were not made mandatory: Label.");
        EXPECT_EQ(field("Widgets", "Label").required, answer == ui::Msg::Answer::Yes);
    }
    // A column already mandatory is not asked about again.
    chooseTable(form, "Widgets");
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("Savef")->click();
    EXPECT_EQ(script.Messages().back().text, "Database has been updated.");
}

TEST_F(MandatoryTest, SaveNeedsATableAndTheRight)
{
    Mandatory* form = openMandatory();
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("Savef")->click();
    EXPECT_EQ(AskedMessages(script).back(), "Set Mandatory Fields|Unable to process.  You must select a table.");

    chooseTable(form, "Widgets");
    clickLine(form, 2);
    // The right is taken away after the form is open and a line is flipped, so the refusal shows
    // that saving checks it again and writes nothing.
    dropAdminRight();
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("Savef")->click();
    EXPECT_TRUE(script.Messages().back().text.contains("administration right"));
    EXPECT_FALSE(field("Widgets", "Qty").required);
}

TEST_F(MandatoryTest, FalseClearsRequiredAndAllowsEmptyTextAgain)
{
    // Both flags are set before the table is chosen, so the lines start at True and one click each
    // turns them to False.
    WriteMandatoryFlag(appDb(), "Widgets", field("Widgets", "Label"), true);
    WriteMandatoryFlag(appDb(), "Widgets", field("Widgets", "Qty"), true);
    Mandatory* form = openMandatory();
    chooseTable(form, "Widgets");
    EXPECT_EQ(lines(form)[1], "Label : True");
    clickLine(form, 1);
    clickLine(form, 2);
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("Savef")->click();
    EXPECT_FALSE(field("Widgets", "Label").required);
    EXPECT_TRUE(field("Widgets", "Label").allowZeroLength);
    EXPECT_FALSE(field("Widgets", "Qty").required);
    // One insert tests both columns: the label is empty and Qty is left out, and each would have
    // been refused while its flag was set.
    EXPECT_NO_THROW(otherDb()->Execute("INSERT INTO Widgets (WidgetId, Label) VALUES (5, ?)", {QStringLiteral("")}));
}

} // namespace

TEST_F(MandatoryTest, SpaceOnTheCurrentLineFlipsItAndEnterSaves)
{
    Mandatory* form = openMandatory();
    chooseTable(form, "Widgets");
    auto* list = form->findChild<QListWidget*>("List1");
    // A widget only receives the keyboard focus when its window is the active one, so this has to
    // come before setFocus.
    QApplication::setActiveWindow(form);
    list->setFocus();
    list->setCurrentRow(2);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(2)->text(), "Qty : True");
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(2)->text(), "Qty : False");
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(2)->text(), "Qty : True");
    // Three presses leave the line at True while the stored definition is still unchanged; only
    // Enter below writes it.
    EXPECT_FALSE(field("Widgets", "Qty").required);
    // Enter saves what the lines show, as the Save button does.
    script.Answer(ui::Msg::Answer::Ok);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(field("Widgets", "Qty").required);
    EXPECT_EQ(script.Messages().back().text, "Database has been updated.");
}
