/*
 * Builds an entry form for a made-up Gadgets table and checks which control each field gets, where
 * it sits and what its lookup shows. The fixture writes the table, its Table_Columns rows and the
 * lookup rows before a data control opens the table; each test then calls BuildEntryForm on the
 * fixture's panel and reads the returned control lists. Those lists are indexed per kind of
 * control, while the labels follow field order. Two tests delete lookup or metadata rows first, so
 * the same table yields a different form.
 */
#include "LookupsFixture.h"

#include "desk/listings/EntryFormBuilder.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

using orvane::BuildEntryForm;
using orvane::EntryFormControls;

namespace {

// 15 twips a pixel, so the layout's twips read back exactly.
class EntryFormBuilderTest : public LookupsTest {
protected:
    void SetUp() override
    {
        // The base set-up must come first: the table and rows below go into its m_db.
        LookupsTest::SetUp();
        ui::Twips::OverrideTwipsPerPixel(15);
        db::TableDef t;
        t.name = "Gadgets";
        // Type and size pick the plain controls: Code with 10 characters gets a one-line box,
        // while Long with 255 gets a several-line one just as the memo does.
        t.fields = {{"Code", db::FieldType::Text, 10}, {"Notes", db::FieldType::Memo},
                    {"Long", db::FieldType::Text, 255},  {"Count", db::FieldType::Long},
                    {"Flag", db::FieldType::Boolean},   {"Dept", db::FieldType::Text, 10},
                    {"Owner", db::FieldType::Text, 20}};
        t.indexes = {{"PrimaryKey", true, true, {"Code"}}};
        m_db->CreateTable(t);
        // ColumnKind 1 makes Flag a check box; 2 makes a lookup, which LookupByFind splits into a
        // combo (Dept) and a text box with a button (Owner). A width of 0 or null leaves the
        // default of 2115 twips, while Dept's 3000 replaces it.
        rows("INSERT INTO Table_Columns (OwnerTable, ColumnName, ColumnWidth, ColumnKind, LookupTable, LookupColumn, "
             "LookupByFind) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {{"Gadgets", "Flag", 0, 1, QVariant(), QVariant(), false},
              {"Gadgets", "Dept", 3000, 2, "Departments", 1, false},
              {"Gadgets", "Owner", QVariant(), 2, "Users", 1, true}});
        rows("INSERT INTO Departments (Department, DepartmentName) VALUES (?, ?)", {{"IT", "Information Technology"}});
        rows("INSERT INTO Users (UserId, UserName) VALUES (?, ?)", {{"ann", "Ann Archer"}});
        m_db->Execute("INSERT INTO Gadgets (Code, Dept, Owner) VALUES ('G1', 'IT', 'ann')");
        // The panel is the parent and owns the data control, so no test deletes it.
        data = new ui::DataControl(&panel);
        data->SetDatabase(m_db);
        data->SetRecordSource("Gadgets");
        data->Refresh();
    }
    void TearDown() override
    {
        // The override is set through a static call and would outlast the fixture, so it is taken
        // back here.
        ui::Twips::OverrideTwipsPerPixel(0);
        LookupsTest::TearDown();
    }

    static QRect Twips(double left, double top, double width, double height)
    {
        return ui::Twips::ToPixelsRect(left, top, width, height);
    }

    QWidget panel;
    ui::DataControl* data = nullptr;
};

TEST_F(EntryFormBuilderTest, EachFieldGetsItsKindOfControlOnItsOwnRow)
{
    const EntryFormControls c = BuildEntryForm(panel, *data, *m_db, "Gadgets");
    ASSERT_EQ(c.fieldlabel.size(), 7);
    ASSERT_EQ(c.TextField.size(), 2);    // Code, Count
    ASSERT_EQ(c.multitext.size(), 2);    // Notes, Long
    ASSERT_EQ(c.CheckField.size(), 1);
    ASSERT_EQ(c.ComboField.size(), 1);
    ASSERT_EQ(c.ExtTextField.size(), 1);
    // One "table:column" entry per lookup field, in field order across both lookup kinds: Dept is
    // 0 and Owner is 1. LookupLinkText takes the same index.
    EXPECT_EQ(c.LookupLinks, QStringList({"Departments:1", "Users:1"}));

    EXPECT_EQ(c.fieldlabel[0]->text(), "Code:");
    EXPECT_EQ(c.fieldlabel[6]->text(), "Owner:");
    EXPECT_EQ(c.TextField[0]->DataField(), "Code");
    EXPECT_EQ(c.TextField[0]->maxLength(), 10);
    EXPECT_EQ(c.TextField[1]->DataField(), "Count");
    EXPECT_EQ(c.multitext[0]->DataField(), "Notes");
    EXPECT_EQ(c.multitext[1]->DataField(), "Long");
    EXPECT_EQ(c.ExtButton[0]->property("field").toString(), "Owner");
    EXPECT_EQ(c.TextField[0]->objectName(), "TextField(0)");
    EXPECT_EQ(c.multitext[1]->objectName(), "multitext(1)");

    // Rows: a one-line box steps 345, a several-line one 915, a check box
    // 315, a combo 375.
    EXPECT_EQ(c.fieldlabel[0]->geometry(), Twips(180, 120, 2175, 255));
    // Each top is the previous one plus that row's step: 120 + 345 = 465 for Notes, 465 + 915 =
    // 1380 for Long, 1380 + 915 = 2295 for Count.
    EXPECT_EQ(c.TextField[0]->geometry(), Twips(2460, 120, 2115, 285));
    EXPECT_EQ(c.multitext[0]->geometry(), Twips(2460, 465, 6075, 855));
    EXPECT_EQ(c.multitext[1]->geometry(), Twips(2460, 1380, 6075, 855));
    EXPECT_EQ(c.TextField[1]->geometry(), Twips(2460, 2295, 2115, 285));
    EXPECT_EQ(c.CheckField[0]->geometry(), Twips(2460, 2640, 2115, 255));
    // The width from Table_Columns moves the link label along.
    EXPECT_EQ(c.ComboField[0]->geometry(), Twips(2460, 2955, 3000, 315));
    // Left edge is 2460 + 3000 + a gap of 60 = 5520; with the default width it would be 4635, as
    // for the button below.
    EXPECT_EQ(c.ComboLinkField[0]->geometry(), Twips(5520, 2955, 3855, 315));
    EXPECT_EQ(c.ExtTextField[0]->geometry(), Twips(2460, 3330, 2115, 285));
    EXPECT_EQ(c.ExtButton[0]->geometry(), Twips(4635, 3330, 255, 270));
    EXPECT_EQ(c.ExtLinkField[0]->geometry(), Twips(4950, 3330, 3495, 315));
    EXPECT_EQ(c.fieldlabel[6]->geometry().top(), Twips(0, 3330, 1, 1).top());
}

TEST_F(EntryFormBuilderTest, TheComboListsItsCodesAndLinkTextsComeFromTheLookupTable)
{
    const EntryFormControls c = BuildEntryForm(panel, *data, *m_db, "Gadgets");
    ASSERT_EQ(c.ComboField.size(), 1);
    EXPECT_EQ(c.ComboField[0]->count(), 1);
    EXPECT_EQ(c.ComboField[0]->itemText(0), "IT");
    EXPECT_EQ(orvane::LookupLinkText(c, 0, "IT"), "Information Technology");
    EXPECT_EQ(orvane::LookupLinkText(c, 1, "ann"), "Ann Archer");
    // A code with no row in the lookup table gives an empty text, and so does an empty code.
    EXPECT_EQ(orvane::LookupLinkText(c, 1, "nobody"), "");
    EXPECT_EQ(orvane::LookupLinkText(c, 0, ""), "");
}

TEST_F(EntryFormBuilderTest, AnEmptyLookupTableStillGivesTheComboItsLinkLabel)
{
    m_db->Execute("DELETE FROM Departments");
    const EntryFormControls c = BuildEntryForm(panel, *data, *m_db, "Gadgets");
    ASSERT_EQ(c.ComboField.size(), 1);
    EXPECT_EQ(c.ComboField[0]->count(), 0);
    ASSERT_EQ(c.ComboLinkField.size(), 1);
    EXPECT_EQ(c.ComboLinkField[0]->geometry().top(), c.ComboField[0]->geometry().top());
    EXPECT_TRUE(script.Messages().empty());
}

TEST_F(EntryFormBuilderTest, WithoutMetadataEveryFieldIsPlain)
{
    m_db->Execute("DELETE FROM Table_Columns");
    const EntryFormControls c = BuildEntryForm(panel, *data, *m_db, "Gadgets");
    // Code, Count, Flag, Dept and Owner. The several-line boxes stay at two because they depend on
    // the table definition alone.
    EXPECT_EQ(c.TextField.size(), 5);   // the yes/no field has a size of one byte
    EXPECT_EQ(c.multitext.size(), 2);
    EXPECT_TRUE(c.ComboField.isEmpty() && c.ExtTextField.isEmpty() && c.CheckField.isEmpty());
    EXPECT_TRUE(c.LookupLinks.isEmpty());
}

} // namespace

namespace {

TEST_F(EntryFormBuilderTest, ControlsBuiltOnAPanelAlreadyOnScreenAreShown)
{
    // Qt shows existing children along with their parent, but a child added to a visible parent
    // stays hidden until it is shown itself. The panel must therefore be shown before the build,
    // or this test would prove nothing.
    panel.show();
    const EntryFormControls c = BuildEntryForm(panel, *data, *m_db, "Gadgets");
    ASSERT_FALSE(c.fieldlabel.isEmpty());
    for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The data control is a direct child too, but the fixture made it, not BuildEntryForm.
        if (w == data)
            continue;
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    }
}

} // namespace
