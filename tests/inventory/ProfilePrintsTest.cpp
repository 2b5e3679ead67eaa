/*
 * Prints contract and licence profiles from stored rows and checks what lands on the page. SetUp
 * stores the rows, reader() turns one record into a lookup by column name, and the two LayOut
 * functions fill a Document from that lookup, the database and the fixed footer. The tests then
 * either write the Document to a PDF and compare the text lines read back, or look at the fonts
 * and frame lines held in the Document itself. Whole pages are compared as ordered lists, so
 * changing a stored row means changing the expected lines too.
 */
#include "desk/inventory/ProfilePrints.h"
#include "print/Document.h"
#include "print/PdfText.h"
#include "support/WorkstationTest.h"

#include <optional>

namespace {

using namespace orvane::inventory;

class ProfilePrintsTest : public testsupport::DatabaseTest {
protected:
    void SetUp() override
    {
        testsupport::DatabaseTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // inserts below would still run.
        if (HasFatalFailure())
            return;
        // The values are picked for their printed form: the doubled quote stores the key as
        // O'Hara-7, the bar and semicolon in the description must come out unchanged, #1/4/2027#
        // is January 4 and prints as "Monday, January 4, 2027", and 1234.5 prints as "$1,234.50".
        execute("INSERT INTO Contracts (ContractId, Description, WorkGroup, ContactName, Telephone, FaxNo, "
                "SupportHours, StartDate, ExpiryDate, ContractCost) VALUES ('O''Hara-7', 'Desks | chairs; all floors', "
                "'NET', 'Ann Lee', '555-0101', '555-0199', '8-18 weekdays', #1/4/2027#, #12/31/2027#, 1234.5)");
        // Only the id is given, so this contract shows how a profile looks when its other columns
        // have nothing to print.
        execute("INSERT INTO Contracts (ContractId) VALUES ('O')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description, Department, Location, ContractId) "
                "VALUES ('000001', 'PC', 'Desk PC', 'FIN', 'HQ', 'O''Hara-7')");
        execute("INSERT INTO Items (ItemId, ProductCode, Description, Department, Location, ContractId) "
                "VALUES ('000002', 'MON', 'Monitor', 'FIN', 'HQ', 'O''Hara-7')");
        // Not the contract's: another id, and one that starts the same.
        execute("INSERT INTO Items (ItemId, ProductCode, Description, ContractId) VALUES ('000003', 'PRN', 'Printer', 'O')");
        // The product and supplier rows that licence L'42 points to; the profile prints their
        // names beside the codes kept in the licence.
        execute("INSERT INTO Products (ProductCode, ProductType, Description) VALUES ('OFF', 'SW', 'Office suite')");
        execute("INSERT INTO Suppliers (Supplier, SupplierName) VALUES ('ACME', 'Acme Software Ltd')");
        execute("INSERT INTO Software_Licenses (LicenseNo, LicenseDate, ProductCode, Supplier, LicensedCopies, Comments) "
                "VALUES ('L''42', #3/1/2027#, 'OFF', 'ACME', 25, 'Site licence')");
        execute("INSERT INTO Software_Licenses (LicenseNo, ProductCode, Supplier) VALUES ('L-0', 'NONE', 'NOBODY')");
    }

    // The record of table whose first column is key, as the window reads it.
    orvane::ProfileRecordReader reader(const QString& table, const QString& keyColumn, const QString& key)
    {
        // Names of tables and columns cannot be bound, so they go into the text in brackets. The
        // key is bound, which is why callers pass O'Hara-7 with a single quote while the inserts
        // above have to double it.
        auto rs = m_db->OpenRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = ?").arg(table, keyColumn),
                                      db::RecordsetType::Snapshot, {key});
        // An ASSERT cannot stand in a function that returns a value, so a missing record is
        // reported here without ending the test.
        EXPECT_FALSE(rs->AtEOF());
        QVariantMap values;
        for (int i = 0; i < rs->FieldCount(); ++i)
            values.insert(rs->FieldName(i), rs->Value(i));
        // The lambda keeps its own copy of the values and so outlives the recordset. Column names
        // must match in case, and a name that is not in the map gives an invalid QVariant.
        return [values](const QString& column) { return values.value(column); };
    }

    // Writes the document to a PDF and returns its text by layout line. Boxes that share a row
    // come back as one string, as in "Work Group: NET Start Date: Monday, January 4, 2027".
    QStringList printed(print::Document& doc)
    {
        // The count goes up before it is used, giving profile1.pdf, profile2.pdf and so on, so a
        // test that prints twice gets two files.
        const QString file = QDir(dataFolder()).filePath(QStringLiteral("profile%1.pdf").arg(++m_files));
        QString error;
        EXPECT_TRUE(doc.writePdf(file, &error)) << error.toStdString();
        return pdfLayoutLines(file);
    }

    // A fixed user and time keep the last line predictable: 14:30 on 6 May 2027 prints as
    // "5/6/2027 2:30:00 PM ann".
    const ProfileFooter m_footer{QStringLiteral("ann"), QDateTime(QDate(2027, 5, 6), QTime(14, 30), Qt::UTC)};
    int m_files = 0;
};

// Finds the font of the first body box on page one whose whole text equals the given one. A label
// and its value are separate boxes, so "Contract Id:" and "O'Hara-7" are looked up apart; without
// a match the result is empty.
std::optional<print::Font> FontOf(const print::Document& doc, const QString& text)
{
    for (const print::TextBox& box : doc.pages().first().boxes)
        if (box.text == text && box.role == print::TextBox::Role::Body)
            return box.font;
    return std::nullopt;
}

// Comparing the full list also catches surplus rows: item 000003 belongs to contract O, and would
// show up here if ids were matched by their beginning.
TEST_F(ProfilePrintsTest, AContractPrintsItsRowsAndExactlyTheItemsItCovers)
{
    print::Document doc;
    LayOutContractProfile(doc, reader("Contracts", "ContractId", "O'Hara-7"), m_db.get(), m_footer);
    const QStringList expected{
        "Orvane 3.3 Page 1",
        "Service Contract Profile",
        "Contract Id: O'Hara-7",
        "Work Group: NET Start Date: Monday, January 4, 2027",
        "Contact Name: Ann Lee Expiry Date: Friday, December 31, 2027",
        "Telephone No: 555-0101 Support Hours: 8-18 weekdays",
        "Facsimile No: 555-0199 Total Cost: $1,234.50",
        "Description: Desks | chairs; all floors",
        "Item Id Product Description Department Location",
        "000001 PC Desk PC FIN HQ",
        "000002 MON Monitor FIN HQ",
        "5/6/2027 2:30:00 PM ann",
    };
    EXPECT_EQ(printed(doc), expected);
}

TEST_F(ProfilePrintsTest, AContractWithoutItemsOrDatesEndsWithTheCaptionRow)
{
    // Takes item 000003 away from contract O, leaving the item table with nothing below its
    // captions.
    execute("UPDATE Items SET ContractId = Null");
    print::Document doc;
    LayOutContractProfile(doc, reader("Contracts", "ContractId", "O"), m_db.get(), m_footer);
    // Labels stay when their values are missing, and a missing cost prints as nothing rather than
    // as a zero amount.
    const QStringList expected{
        "Orvane 3.3 Page 1",
        "Service Contract Profile",
        "Contract Id: O",
        "Work Group: Start Date:",
        "Contact Name: Expiry Date:",
        "Telephone No: Support Hours:",
        "Facsimile No: Total Cost:",
        "Description:",
        "Item Id Product Description Department Location",
        "5/6/2027 2:30:00 PM ann",
    };
    EXPECT_EQ(printed(doc), expected);
}

TEST_F(ProfilePrintsTest, ALicencePrintsItsProductAndSupplierNames)
{
    print::Document doc;
    LayOutLicenseProfile(doc, reader("Software_Licenses", "LicenseNo", "L'42"), m_db.get(), m_footer);
    const QStringList expected{
        "Orvane 3.3 Page 1",
        "Software License Profile",
        "License No: L'42",
        "License Date: Monday, March 1, 2027",
        "Product Code: OFF Product Name: Office suite",
        "Supplier Id: ACME Supplier Name: Acme Software Ltd",
        "Licensed Copies: 25",
        "Comments: Site licence",
        "5/6/2027 2:30:00 PM ann",
    };
    EXPECT_EQ(printed(doc), expected);

    // Codes without a row in their table leave the names empty.
    print::Document unknown;
    LayOutLicenseProfile(unknown, reader("Software_Licenses", "LicenseNo", "L-0"), m_db.get(), m_footer);
    const QStringList lines = printed(unknown);
    // The page's lines are added to the failure message, since contains() alone would not show
    // what was printed instead.
    EXPECT_TRUE(lines.contains("Product Code: NONE Product Name:")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains("Supplier Id: NOBODY Supplier Name:")) << lines.join('\n').toStdString();
}

TEST_F(ProfilePrintsTest, ValuesPrintBoldLabelsRegularAndTheItemRowsRegularAndFramed)
{
    // These documents are laid out but not written, because fonts and frame lines are read from
    // the Document's pages.
    print::Document contract;
    LayOutContractProfile(contract, reader("Contracts", "ContractId", "O'Hara-7"), m_db.get(), m_footer);
    print::Document licence;
    LayOutLicenseProfile(licence, reader("Software_Licenses", "LicenseNo", "L'42"), m_db.get(), m_footer);
    const struct {
        const print::Document* doc;
        const char* text;
        bool bold;
        bool underline;
        double size;
    } cases[] = {
        {&contract, "Service Contract Profile", true, true, 16},
        {&contract, "Contract Id:", false, false, 10},
        {&contract, "O'Hara-7", true, false, 10},
        {&contract, "Total Cost:", false, false, 10},
        {&contract, "$1,234.50", true, false, 10},
        {&contract, "Item Id", false, false, 10},
        {&contract, "Desk PC", false, false, 10},
        {&licence, "Software License Profile", true, true, 16},
        {&licence, "Licensed Copies:", false, false, 10},
        {&licence, "25", true, false, 10},
        {&licence, "Site licence", true, false, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto font = FontOf(*c.doc, c.text);
        // Stops at a text that was not found, since the checks below read through the optional;
        // the trace above names the text.
        ASSERT_TRUE(font.has_value());
        EXPECT_EQ(font->bold, c.bold);
        EXPECT_EQ(font->underline, c.underline);
        EXPECT_EQ(font->size, c.size);
        EXPECT_EQ(font->family, "Arial");
    }
    // Only the item table is framed.
    EXPECT_FALSE(contract.pages().first().lines.isEmpty());
    EXPECT_TRUE(licence.pages().first().lines.isEmpty());
}

} // namespace
