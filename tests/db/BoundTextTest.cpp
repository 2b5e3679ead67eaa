// A text bound as a parameter of an INSERT or UPDATE is stored as the same
// text set on a record set's field is: read as a date, number or yes/no for
// such a column, refused the same way when it reads as none.

#include "DbCoreFixture.h"
#include "support/QStringPrint.h"

using dbtest::ErrorOf;
using dbtest::F;
using dbtest::I;

namespace {

class BoundText : public dbtest::DbCoreTest {
protected:
    void SetUp() override
    {
        DbCoreTest::SetUp();
        db::TableDef t;
        t.name = QStringLiteral("Typed");
        t.fields = {F("Id", db::FieldType::Long),     F("D", db::FieldType::Date),      F("N", db::FieldType::Long),
                    F("C", db::FieldType::Currency), F("B", db::FieldType::Boolean),   F("S", db::FieldType::Single),
                    F("T", db::FieldType::Text, 20), F("When, (due) = ?", db::FieldType::Date)};
        t.indexes = {I("PrimaryKey", {"Id"}, true)};
        m_db->CreateTable(t);
    }

    // Id's column, as the record set reads it back ("<null>" for Null).
    QString Stored(int id, const QString& column)
    {
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT [%1] FROM Typed WHERE Id = %2").arg(column).arg(id),
                                      db::RecordsetType::Snapshot);
        if (rs->AtEOF())
            return QStringLiteral("<no row>");
        const QVariant v = rs->Value(0);
        return v.isNull() ? QStringLiteral("<null>") : rs->Text(0) + QLatin1Char(' ') + QLatin1String(v.typeName());
    }

    // The text set on a new row's field through a record set: 0 or the error.
    int SetThroughRecordset(int id, const QString& column, const QString& text)
    {
        return ErrorOf([&] {
            auto rs = m_db->OpenRecordset(QStringLiteral("Typed"), db::RecordsetType::Table);
            rs->AddNew();
            rs->SetValue(QStringLiteral("Id"), id);
            rs->SetValue(column, text);
            rs->Update();
        });
    }
};

TEST_F(BoundText, InsertConvertsAsTheRecordsetDoes)
{
    struct Case {
        const char* column;
        const char* text;
        const char* stored; // as read back, or "" when refused
        int error;
    };
    const Case cases[] = {
        {"D", "1/2/2026", "1/2/2026 QDateTime", 0},
        {"D", "Dec 21, 2026 1:05 PM", "12/21/2026 1:05:00 PM QDateTime", 0},
        {"D", "2026-03-08 02:30", "3/8/2026 2:30:00 AM QDateTime", 0},
        {"D", "", "<null>", 0},
        {"D", "45000", "3/15/2023 QDateTime", 0},
        {"D", "not a date", "", 3464},
        {"N", "12", "12 qlonglong", 0},
        {"N", "$1,200", "1200 qlonglong", 0},
        {"N", "12.5", "12 qlonglong", 0},
        {"N", " 7 ", "7 qlonglong", 0},
        {"N", "", "<null>", 0},
        {"N", "twelve", "", 3464},
        {"N", "99999999999", "", 3349},
        {"C", "$1,234.56789", "1234.5679 double", 0},
        {"S", "0.1", "0.1 double", 0},
        {"B", "Yes", "True qlonglong", 0},
        {"B", "false", "False qlonglong", 0},
        {"B", "", "False qlonglong", 0},
        {"B", "5", "True qlonglong", 0},
        {"B", "maybe", "", 3464},
        {"T", "1/2/2026", "1/2/2026 QString", 0},
        {"T", "0012", "0012 QString", 0},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " <- '" + c.text + "'");
        const QString column = QString::fromLatin1(c.column);
        const QString text = QString::fromUtf8(c.text);
        const int bound = ++id;
        EXPECT_EQ(ErrorOf([&] {
                      m_db->Execute(QStringLiteral("INSERT INTO Typed (Id, [%1]) VALUES (?, ?)").arg(column), {bound, text});
                  }),
                  c.error);
        EXPECT_EQ(Stored(bound, column), c.error ? QStringLiteral("<no row>") : QString::fromUtf8(c.stored));
        // The same text through a record set: the same value or the same error.
        const int set = ++id;
        EXPECT_EQ(SetThroughRecordset(set, column, text), c.error);
        if (!c.error) {
            EXPECT_EQ(Stored(set, column), Stored(bound, column));
        }
    }
}

TEST_F(BoundText, EachStatementShapeFindsItsColumns)
{
    // Without a column list the values go in the table's column order; an
    // expression between the parameters; a parameter of a
    // Where stays as given.
    m_db->Execute(QStringLiteral("INSERT INTO Typed VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {1, "1/2/2026", "$5", "2.5", "Yes", "1.5", "1/2/2026", QVariant()});
    EXPECT_EQ(Stored(1, "D"), "1/2/2026 QDateTime");
    EXPECT_EQ(Stored(1, "N"), "5 qlonglong");
    EXPECT_EQ(Stored(1, "C"), "2.5 double");
    EXPECT_EQ(Stored(1, "B"), "True qlonglong");
    EXPECT_EQ(Stored(1, "T"), "1/2/2026 QString");

    m_db->Execute(QStringLiteral("INSERT INTO Typed (Id, N, T) VALUES (?, ?, 'x')"), {2, "$1,000"});
    EXPECT_EQ(Stored(2, "N"), "1000 qlonglong");

    m_db->Execute(QStringLiteral("INSERT INTO Typed (Id, T, D) VALUES (?, Left(?, 3), ?)"), {4, "abcdef", "3/4/2026"});
    EXPECT_EQ(Stored(4, "T"), "abc QString");
    EXPECT_EQ(Stored(4, "D"), "3/4/2026 QDateTime");

    EXPECT_EQ(m_db->Execute(QStringLiteral("UPDATE Typed SET T = ? & '!', D = ?, B = ?, N = ? WHERE T = ?"),
                            {"new", "Jan 5, 2027", "On", "$9", "abc"}),
              1);
    EXPECT_EQ(Stored(4, "T"), "new! QString");
    EXPECT_EQ(Stored(4, "D"), "1/5/2027 QDateTime");
    EXPECT_EQ(Stored(4, "B"), "True qlonglong");
    EXPECT_EQ(Stored(4, "N"), "9 qlonglong");

    // A quoted name with the statement's punctuation in it does not lose
    // count of the parameters.
    EXPECT_EQ(m_db->Execute(QStringLiteral("UPDATE Typed SET [When, (due) = ?] = ?, N = ? WHERE Id = ?"),
                            {"2/3/2026", "$4", 1}),
              1);
    EXPECT_EQ(Stored(1, "When, (due) = ?"), "2/3/2026 QDateTime");
    EXPECT_EQ(Stored(1, "N"), "4 qlonglong");

    // A refused text leaves the row as it was.
    EXPECT_EQ(ErrorOf([&] { m_db->Execute(QStringLiteral("UPDATE Typed SET D = ? WHERE Id = ?"), {"soon", 1}); }), 3464);
    EXPECT_EQ(Stored(1, "D"), "1/2/2026 QDateTime");
}

} // namespace
