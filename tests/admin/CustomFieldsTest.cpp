/*
 * Drives the custom field maintenance form and its details dialog the way a user would, then reads
 * the table definitions back from the database to see what changed. Message boxes and the modal
 * dialog are answered by a script in the fixture: answers and dialog actions are queued, in the
 * order they will be met, before the click that needs them, and the messages shown are read
 * afterwards. Some tests skip the form and call AddCustomColumn or DeleteCustomColumn directly.
 * The column counts in the checks, such as 37 for a request table, describe the layouts before a
 * custom field is added, so they must follow any change to the base schema.
 */
#include "AdminFixture.h"

#include "desk/shell/CField.h"
#include "desk/shell/CField2.h"
#include "desk/shell/CustomFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace orvane;

namespace {

// These tables must keep the same column layout, because a request is copied between them by
// position.
const QStringList kRequestTables = {"Current_Requests", "Completed_Requests", "Archived_Requests"};

class CustomFieldsTest : public AdminTest {
protected:
    // The maintenance dialog loaded and activated (its warning answered).
    CField* openCField()
    {
        // Queued before the form is shown, because the warning comes up during activation and must
        // find its answer waiting.
        script.Answer(ui::Msg::Answer::Ok);
        auto* form = new CField;
        // The form deletes itself when it is unloaded, so the tests hold a plain pointer and do
        // not delete it.
        form->SetDeleteOnUnload(true);
        form->ShowModeless();
        // Showing the form may have activated it already; the check keeps the first activation,
        // and with it the warning, from running twice.
        if (!form->FirstActivationDone())
            form->NotifyActivated();
        return form;
    }
    // Chooses an entity; its empty list brings the no-fields message.
    void chooseEntity(CField* form, const QString& entity, bool expectEmpty)
    {
        // expectEmpty has to match the real state of the entity, since an answer is queued only
        // for the message that an empty list brings.
        if (expectEmpty)
            script.Answer(ui::Msg::Answer::Ok);
        auto* combo = form->findChild<QComboBox*>("Combo1");
        // Setting an index that is already current emits no signal, so the handler is called
        // explicitly below. That is what lets a test choose the same entity twice to reload its
        // list.
        combo->setCurrentIndex(combo->findText(entity));
        form->EntityClicked();
    }
    // Returns the names in list order, so a comparison covers the order as well as the content.
    static QStringList listed(CField* form)
    {
        QStringList names;
        auto* list = form->findChild<QListWidget*>("List1");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // Fills the details dialog and saves; keeps what happened to it.
    static ui::MessageScript::DialogAction fillDetails(const QString& name, const QString& type, const QString& size,
                                                       bool mandatory, bool* stayedOpen = nullptr)
    {
        // Captures by value, since the action runs later, when the dialog opens. stayedOpen is
        // copied as a pointer, so the caller's variable must live until the click that opens the
        // dialog has returned.
        return [=](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("CFieldName")->setText(name);
            auto* types = dialog->findChild<QComboBox*>("CFieldType");
            types->setCurrentIndex(types->findText(type));
            // The type handler resets the size box (10 for Text, 0 for Date/Time), so it has to
            // run before a size is typed; the other way round the typed size would be lost.
            static_cast<CField2*>(dialog)->TypeClicked();
            // A null string leaves the box as the type handler set it, whereas an empty but
            // non-null string would be typed in.
            if (!size.isNull())
                dialog->findChild<QLineEdit*>("CFieldSize")->setText(size);
            dialog->findChild<QCheckBox*>("Mandatory")->setChecked(mandatory);
            dialog->findChild<QPushButton*>("savef")->click();
            // Read straight after the click: a successful save has closed the dialog by now, a
            // refused one has left it showing.
            if (stayedOpen)
                *stayedOpen = dialog->isVisible();
        };
    }
};

// Follows one field from the form, through a request that is logged and closed, to its deletion.
TEST_F(CustomFieldsTest, ARequestFieldJoinsAllThreeRequestTablesAndTravelsWithTheClose)
{
    CField* form = openCField();
    EXPECT_EQ(script.Messages().back().text,
              "WARNING: \n\nEnsure that all other Orvane users are logged out of the application before making any "
              "changes to custom field settings.");
    chooseEntity(form, "Service Requests", true);
    EXPECT_EQ(form->CurrentTable, "Current_Requests");

    // Starts as the opposite of the expected result, so the check below also fails if the dialog
    // action did not run.
    bool stayedOpen = true;
    script.Dialog("CField2", fillDetails("CostCentre", "Text", "20", false, &stayedOpen));
    form->findChild<QPushButton*>("addf")->click();
    EXPECT_FALSE(stayedOpen);
    EXPECT_EQ(listed(form), QStringList{"CostCentre"});

    for (const QString& table : kRequestTables) {
        const db::TableDef def = otherDb()->GetTableDef(table);
        // Asserted, because fields[37] would lie past the end if the column were missing: 37 base
        // columns plus one make 38, and the last index is 37.
        ASSERT_EQ(def.fields.size(), 38u) << table.toStdString();
        EXPECT_EQ(def.fields[37].name, "CostCentre");
        EXPECT_EQ(def.fields[37].type, db::FieldType::Text);
        EXPECT_EQ(def.fields[37].size, 20);
        EXPECT_FALSE(def.fields[37].required);
    }
    // Templates and Solutions have 37 columns as well but do not take part in closing a request,
    // so the field must not reach them.
    EXPECT_EQ(otherDb()->GetTableDef("Templates").fields.size(), 37u);
    EXPECT_EQ(otherDb()->GetTableDef("Solutions").fields.size(), 37u);

    // A request logged now and closed afterwards: copied by position.
    addRequest("Current_Requests", 41, QDateTime::currentDateTime());
    otherDb()->Execute("UPDATE Current_Requests SET CostCentre = ? WHERE RequestNo = 41", {"CC-7"});
    {
        // The block releases the recordsets and this database handle before the closed request is
        // read back below.
        auto database = otherDb();
        auto from = database->OpenRecordset("SELECT * FROM Current_Requests WHERE RequestNo = 41");
        auto to = database->OpenRecordset("Completed_Requests", db::RecordsetType::Table);
        to->AddNew();
        // No column names are involved: value p goes to position p. If CostCentre sat at a
        // different index in Completed_Requests, CC-7 would end up in the wrong column.
        for (int p = 0; p < from->FieldCount(); ++p)
            to->SetValue(p, from->Value(p));
        // Set after the loop, which would otherwise overwrite it with the status of the open
        // request.
        to->SetValue("Status", "Closed");
        to->Update();
        from->Delete();
    }
    auto closed = otherDb()->OpenRecordset("SELECT * FROM Completed_Requests WHERE RequestNo = 41");
    ASSERT_FALSE(closed->AtEOF());
    EXPECT_EQ(closed->Text(37), "CC-7");

    // Deleting takes it from all three.
    auto* list = form->findChild<QListWidget*>("List1");
    list->setCurrentRow(0);
    // Yes confirms the deletion. Ok answers the no-fields message, which follows because
    // CostCentre was the only field listed.
    script.Answer(ui::Msg::Answer::Yes).Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("deletef")->click();
    const auto asked = script.Messages();
    ASSERT_GE(asked.size(), 2u);
    // The question is second from the end, since the no-fields message came after it.
    EXPECT_EQ(asked[asked.size() - 2].title, "Delete Custom Field");
    EXPECT_EQ(asked[asked.size() - 2].icon, ui::Msg::Icon::Question);
    EXPECT_EQ(asked.back().text, "No custom fields found for selected data entity.");
    for (const QString& table : kRequestTables)
        EXPECT_FALSE(columnNames(table).contains("CostCentre")) << table.toStdString();
    // Dropping the column leaves the row of the closed request in place.
    EXPECT_EQ(rows("Completed_Requests").size(), 1u);
}

// Calls AddCustomColumn with just Current_Requests and expects the other two tables to follow. A
// mandatory text column must also disallow zero-length text, or an empty string would satisfy it.
TEST_F(CustomFieldsTest, AMandatoryFieldIsRequiredWithoutEmptyTextInEveryRequestTable)
{
    // The values are name, type, size and required; the size is 0 for a type that takes none, as
    // with Budget.
    AddCustomColumn(appDb(), "Current_Requests", {"Approver", db::FieldType::Text, 30, true});
    AddCustomColumn(appDb(), "Current_Requests", {"Budget", db::FieldType::Currency, 0, true});
    for (const QString& table : kRequestTables) {
        const db::TableDef def = otherDb()->GetTableDef(table);
        EXPECT_TRUE(def.field("Approver")->required);
        EXPECT_FALSE(def.field("Approver")->allowZeroLength);
        EXPECT_TRUE(def.field("Budget")->required);
        // Approver took index 37, so the second addition goes to 38.
        EXPECT_EQ(def.fields[38].name, "Budget");
    }
}

// Two of the tables could take the column and the third cannot, so an add that stopped halfway
// without undoing its work would show up in Current_Requests or Completed_Requests.
TEST_F(CustomFieldsTest, AnAddThatOneRequestTableRefusesChangesNoTable)
{
    // The archive table holds a column of that name already: the three
    // layouts may not drift apart, so nothing is added anywhere.
    otherDb()->AppendField("Archived_Requests", {"Region"});
    CField* form = openCField();
    chooseEntity(form, "Service Requests", true);

    bool stayedOpen = false;
    // Queued in the order they are met: first the details dialog, then the error that its save
    // brings up.
    script.Dialog("CField2", fillDetails("Region", "Long", {}, false, &stayedOpen)).Answer(ui::Msg::Answer::Ok);
    script.Answer(ui::Msg::Answer::Ok); // the list is still empty afterwards
    form->findChild<QPushButton*>("addf")->click();
    EXPECT_TRUE(stayedOpen);
    const auto asked = script.Messages();
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[asked.size() - 2].title, "Add Custom Field");
    EXPECT_TRUE(asked[asked.size() - 2].text.startsWith(
        "An error occurred while trying to add the custom field definition.\n\n"));
    EXPECT_FALSE(columnNames("Current_Requests").contains("Region"));
    EXPECT_FALSE(columnNames("Completed_Requests").contains("Region"));
    // The 37 base columns plus the Region that the test itself put there.
    EXPECT_EQ(columnNames("Archived_Requests").size(), 38);
}

// Deleting is more lenient than adding: a request table that lacks the column is passed over. It
// is an error only when the table named in the call does not have it.
TEST_F(CustomFieldsTest, DeleteTakesTheColumnWhereverARequestTableHasIt)
{
    AddCustomColumn(appDb(), "Current_Requests", {"Region", db::FieldType::Long, 0, false});
    // An archive table from before the column existed lacks it.
    otherDb()->DeleteField("Archived_Requests", "Region");
    DeleteCustomColumn(appDb(), "Current_Requests", "Region");
    for (const QString& table : kRequestTables)
        EXPECT_EQ(columnNames(table).size(), 37) << table.toStdString();

    // A column the entity's own table lacks fails and changes nothing.
    otherDb()->AppendField("Completed_Requests", {"Stray"});
    // Stray exists in Completed_Requests, but the call names Current_Requests, so it throws and
    // Completed_Requests keeps its column.
    EXPECT_THROW(DeleteCustomColumn(appDb(), "Current_Requests", "Stray"), db::Error);
    EXPECT_TRUE(columnNames("Completed_Requests").contains("Stray"));
}

// A missing archive table does not stop the add, and the add does not create one.
TEST_F(CustomFieldsTest, WithoutAnArchiveTableTheColumnWaitsForTheFirstArchiveRun)
{
    otherDb()->DeleteTable("Archived_Requests");
    AddCustomColumn(appDb(), "Current_Requests", {"Region", db::FieldType::Long, 0, false});
    // value() returns an empty string for an index out of range, so a missing column fails the
    // comparison instead of stopping the whole run.
    EXPECT_EQ(columnNames("Current_Requests").value(37), "Region");
    EXPECT_EQ(columnNames("Completed_Requests").value(37), "Region");
    EXPECT_FALSE(otherDb()->TableExists("Archived_Requests"));
}

// Items has 27 base columns, so C1 to C5 take indexes 27 to 31 and the form lists those at 27 to
// 30.
TEST_F(CustomFieldsTest, OtherEntitiesChangeOnlyTheirOwnTableAndListAtMostFour)
{
    CField* form = openCField();
    chooseEntity(form, "Inventory Items", true);
    EXPECT_EQ(form->CurrentTable, "Items");
    const int fixed = int(columnNames("Items").size());
    ASSERT_EQ(fixed, 27);
    // Written straight to the table, because the form would not let a fifth column through.
    for (const char* name : {"C1", "C2", "C3", "C4", "C5"})
        otherDb()->AppendField("Items", {name, db::FieldType::Long});
    // Chosen again to reload the list, which was filled before these columns existed.
    chooseEntity(form, "Inventory Items", false);
    EXPECT_EQ(listed(form), (QStringList{"C1", "C2", "C3", "C4"}));

    // One Ok and no dialog action: the limit is reported before the details dialog opens.
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("addf")->click();
    EXPECT_EQ(script.Messages().back().text,
              "Unable to add custom field.\n\nYou can only define up to four custom fields for each data entity.");
    EXPECT_EQ(columnNames("Current_Requests").size(), 37);
}

// Collects the refusals in one run of the form and compares them together at the end, each as
// title and text joined by a bar.
TEST_F(CustomFieldsTest, AddAndDeleteRefuseWithoutAnEntityASelectionOrTheRight)
{
    CField* form = openCField();
    // One answer for each of the next two clicks, as neither button can work before an entity is
    // chosen.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("addf")->click();
    form->findChild<QPushButton*>("deletef")->click();
    chooseEntity(form, "Purchase Orders", true);
    // An entity is chosen now but its list is empty, so there is no selection to delete.
    script.Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("deletef")->click();

    // Added without the form knowing, so the entity has to be chosen again before Carrier is
    // listed.
    AddCustomColumn(appDb(), "Orders", {"Carrier", db::FieldType::Text, 20, false});
    chooseEntity(form, "Purchase Orders", false);
    // Taken away while the form is open and its list loaded. An entity is chosen and a row gets
    // selected, so the missing right is the one thing left to refuse, and it has to be looked up
    // on the click.
    dropAdminRight();
    form->findChild<QListWidget*>("List1")->setCurrentRow(0);
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("addf")->click();
    form->findChild<QPushButton*>("deletef")->click();

    // Leaves out the opening warning. Six remain: two without an entity, one for the empty list,
    // one without a selection and two without the right.
    const QStringList asked = AskedMessages(script).mid(1);
    ASSERT_EQ(asked.size(), 6);
    EXPECT_EQ(asked[0], "Add Custom Field|Unable to add custom field.\n\nYou must first select a data entity to be modified.");
    EXPECT_EQ(asked[1],
              "Delete Custom Field|Unable to delete custom field.\n\nYou must first select a data entity to be modified.");
    EXPECT_EQ(asked[2], "Show Custom Fields|No custom fields found for selected data entity.");
    EXPECT_EQ(asked[3], "Delete Custom Field|Unable to delete custom field.\n\nYou must first select an existing "
                        "custom field from the list.");
    EXPECT_TRUE(asked[4].startsWith("Add Custom Field|Unable to add custom field.\n\nYou need the administration right"));
    EXPECT_TRUE(asked[5].startsWith("Delete Custom Field|Unable to delete custom field.\n\nYou need the administration right"));
    EXPECT_TRUE(columnNames("Orders").contains("Carrier"));
}

// Compared in full, so a change to the dialog's wording or naming rules has to be repeated here.
const char* const kBadName = "The field name must be at most 64 characters long, must not hold [, ], . or !, "
                             "and must not be rowid, oid or _rowid_.";

// The details dialog's refusals: the message, and the box that gets the focus.
struct DetailsCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    const char* label;
    const char* name;
    const char* type;
    const char* size;  // nullptr: as the type left it
    // What follows the common opening of the message, which the test puts in front.
    const char* reason;
};

class CustomFieldDetailsTest : public CustomFieldsTest, public ::testing::WithParamInterface<DetailsCase> {};

// Each case must leave three things true: the dialog is still open, the exact reason was shown,
// and Requisitions has kept its 26 columns.
TEST_P(CustomFieldDetailsTest, SaveRefusesAndAddsNothing)
{
    const DetailsCase& c = GetParam();
    CField* form = openCField();
    chooseEntity(form, "Purchase Requisitions", true);
    bool stayedOpen = false;
    // A nullptr size turns into a null QString rather than an empty one, which is the difference
    // fillDetails looks for.
    script.Dialog("CField2", fillDetails(c.name, c.type, c.size ? QString::fromLatin1(c.size) : QString(), false,
                                         &stayedOpen));
    // The first Ok answers the refusal, the second the no-fields message that comes up again
    // because nothing was added.
    script.Answer(ui::Msg::Answer::Ok).Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("addf")->click();
    EXPECT_TRUE(stayedOpen);
    const QStringList asked = AskedMessages(script);
    ASSERT_GE(asked.size(), 3);
    EXPECT_EQ(asked[asked.size() - 2], QStringLiteral("Add Custom Field|Unable to add custom field.\n\n") + c.reason);
    EXPECT_EQ(columnNames("Requisitions").size(), 26);
}

// The size cases divide between two messages: 0 and abc count as no size given, while -5, 256 and
// 99999 are numbers outside 1 to 255, with 256 the first one past the top. OID in capitals shows
// that reserved names are matched without regard to case; it carries a valid size of 10, so the
// name is all that is wrong with it.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CustomFieldDetailsTest,
    ::testing::Values(DetailsCase{"NoName", "", "Long", nullptr, "You must specify a field name."},
                      DetailsCase{"NoType", "Carrier", "", nullptr, "You must specify a field type."},
                      DetailsCase{"TextOfSizeZero", "Carrier", "Text", "0", "You must specify a field size for text fields."},
                      DetailsCase{"TextSizeNoNumber", "Carrier", "Text", "abc", "You must specify a field size for text fields."},
                      DetailsCase{"TextSizeNegative", "Carrier", "Text", "-5",
                                  "You must specify a field size from 1 to 255 for text fields."},
                      DetailsCase{"TextSizeBeyondShort", "Carrier", "Text", "99999",
                                  "You must specify a field size from 1 to 255 for text fields."},
                      DetailsCase{"TextSizeBeyondTheLongest", "Carrier", "Text", "256",
                                  "You must specify a field size from 1 to 255 for text fields."},
                      DetailsCase{"RowidName", "rowid", "Long", nullptr, kBadName},
                      DetailsCase{"OidNameInCapitals", "OID", "Text", "10", kBadName},
                      DetailsCase{"RowidWithUnderscores", "_rowid_", "Long", nullptr, kBadName},
                      DetailsCase{"ClosingBracket", "Cost]Centre", "Long", nullptr, kBadName},
                      DetailsCase{"OpeningBracket", "Cost[Centre", "Long", nullptr, kBadName},
                      DetailsCase{"Dot", "Cost.Centre", "Long", nullptr, kBadName},
                      DetailsCase{"Bang", "Cost!Centre", "Long", nullptr, kBadName}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(CustomFieldsTest, TheSizeBoxServesTextOnlyAndTheDatabaseRefusesAnExistingName)
{
    CField* form = openCField();
    chooseEntity(form, "Purchase Requisitions", true);
    // A size typed for a number column is ignored; Text starts at ten.
    script.Dialog("CField2", [](QWidget* dialog) {
        // The dialog can be examined only from inside this action, while it is open.
        EXPECT_EQ(dialog->pos(), CentredAt(dialog));
        auto* types = dialog->findChild<QComboBox*>("CFieldType");
        auto* size = dialog->findChild<QLineEdit*>("CFieldSize");
        // Text goes first so that there is a 10 to clear: switching to Date/Time must put the size
        // back to 0 and disable the box.
        types->setCurrentIndex(types->findText("Text"));
        static_cast<CField2*>(dialog)->TypeClicked();
        EXPECT_TRUE(size->isEnabled());
        EXPECT_EQ(size->text(), "10");
        types->setCurrentIndex(types->findText("Date/Time"));
        static_cast<CField2*>(dialog)->TypeClicked();
        EXPECT_FALSE(size->isEnabled());
        EXPECT_EQ(size->text(), "0");
        dialog->findChild<QLineEdit*>("CFieldName")->setText("Needed");
        dialog->findChild<QPushButton*>("savef")->click();
    });
    form->findChild<QPushButton*>("addf")->click();
    // New columns go to the end, so back() is the one just added.
    EXPECT_EQ(otherDb()->GetTableDef("Requisitions").fields.back().type, db::FieldType::Date);

    bool stayedOpen = false;
    // The name is valid, so the dialog's own checks pass and the add itself fails. One Ok is
    // enough, because the list already holds Needed and brings no message of its own; for the same
    // reason the error is the last message.
    script.Dialog("CField2", fillDetails("Needed", "Long", {}, false, &stayedOpen)).Answer(ui::Msg::Answer::Ok);
    form->findChild<QPushButton*>("addf")->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(script.Messages().back().text.startsWith("An error occurred while trying to add the custom field definition."));
    EXPECT_EQ(listed(form), QStringList{"Needed"});
}

} // namespace
