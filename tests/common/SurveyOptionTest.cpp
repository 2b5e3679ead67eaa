/*
 * Checks the survey setting, kept as one row of the Options table and read as -1 for yes and 0 for
 * no. The functions under test take no database and use the one in the session, which the last
 * test removes.
 */
#include "CommonFixture.h"

#include "common/SurveyOption.h"

using namespace orvane;

using SurveyOptionTest = CommonDbTest;

TEST_F(SurveyOptionTest, MissingTableReadsNoAndIsMadeOnSave)
{
    m_db->DeleteTable("Options");
    EXPECT_EQ(GetSurveyRequired(), 0);
    // Reading does not need the table; saving makes it, with the layout checked below.
    SetSurveyRequired(-1);
    ASSERT_TRUE(m_db->TableExists("Options"));
    EXPECT_EQ(GetSurveyRequired(), -1);

    const db::TableDef def = m_db->GetTableDef("Options");
    ASSERT_EQ(def.fields.size(), 2u);
    EXPECT_EQ(def.fields[0].name, "Option");
    EXPECT_EQ(def.fields[0].type, db::FieldType::Text);
    EXPECT_EQ(def.fields[0].size, 30);
    EXPECT_EQ(def.fields[1].name, "Setting");
    EXPECT_EQ(def.fields[1].type, db::FieldType::Boolean);
    ASSERT_NE(def.primaryKey(), nullptr);
    EXPECT_EQ(def.primaryKey()->name, "PrimaryKey");
}

TEST_F(SurveyOptionTest, SavingEditsTheOneRow)
{
    struct Step { int value; int expected; };
    // The column is Boolean, so a saved 1 reads back as -1.
    const Step steps[] = {{-1, -1}, {0, 0}, {1, -1}, {0, 0}};
    for (const Step& s : steps) {
        SetSurveyRequired(s.value);
        EXPECT_EQ(GetSurveyRequired(), s.expected) << s.value;
    }
    // Four saves leave one row, so saving again edits it and adds none.
    EXPECT_EQ(count("Options"), 1);
}

TEST_F(SurveyOptionTest, StoredValuesRead)
{
    struct Case { const char* insert; int expected; };
    // A row without a Setting and a table holding only some other option both read as no.
    const Case cases[] = {
        {"INSERT INTO Options VALUES ('UserSurveyRequired', True)", -1},
        {"INSERT INTO Options VALUES ('UserSurveyRequired', False)", 0},
        {"INSERT INTO Options (Option) VALUES ('UserSurveyRequired')", 0},
        {"INSERT INTO Options VALUES ('OtherOption', True)", 0},
    };
    for (const Case& c : cases) {
        // Clears the previous case's row, which could otherwise decide the result.
        m_db->Execute("DELETE FROM Options");
        m_db->Execute(c.insert);
        EXPECT_EQ(GetSurveyRequired(), c.expected) << c.insert;
    }
}

TEST_F(SurveyOptionTest, CreatingAgainIsSilent)
{
    SetSurveyRequired(-1);
    EXPECT_NO_THROW(CreateOptionsTable(*m_db));
    EXPECT_EQ(GetSurveyRequired(), -1);
}

TEST_F(SurveyOptionTest, NoDatabaseMeansNo)
{
    session().AppDatabase.reset();
    EXPECT_EQ(GetSurveyRequired(), 0);
    EXPECT_NO_THROW(SetSurveyRequired(-1));
}
