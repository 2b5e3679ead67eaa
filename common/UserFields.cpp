/*
 * Binds up to four trailing columns of a table to a window's spare boxes and formats what is typed
 * in them. SetUserFields reads the table's definition, picks a text or check box for each column,
 * binds it, and then arranges the window by how many were used. When a box is left,
 * ReformatUserField finds the column's type and lets UserFieldText rewrite the text. Database
 * errors while reading a definition are taken as no more columns or an unknown type.
 */
#include "common/UserFields.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/BoundCheck.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Twips.h"

#include <QGridLayout>
#include <QLabel>

namespace orvane {

double LeadingNumber(QString text)
{
    // Blanks inside the number go as well: "1 234.5 kg" becomes "1234.5kg", the scan stops at the
    // k and the result is 1234.5.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\t'));
    qsizetype n = 0;
    if (n < text.size() && (text[n] == QLatin1Char('+') || text[n] == QLatin1Char('-')))
        ++n;
    while (n < text.size() && text[n].isDigit())
        ++n;
    if (n < text.size() && text[n] == QLatin1Char('.')) {
        ++n;
        while (n < text.size() && text[n].isDigit())
            ++n;
    }
    // An exponent counts only with a digit after it: "2e3" gives 2000, but "2e+" leaves n at the e
    // and gives 2.
    if (n < text.size() && (text[n] == QLatin1Char('e') || text[n] == QLatin1Char('E'))) {
        qsizetype m = n + 1;
        if (m < text.size() && (text[m] == QLatin1Char('+') || text[m] == QLatin1Char('-')))
            ++m;
        if (m < text.size() && text[m].isDigit()) {
            while (m < text.size() && text[m].isDigit())
                ++m;
            n = m;
        }
    }
    bool ok = false;
    // A lone sign or point fails to convert and gives 0, as does a number too large for a double.
    const double value = text.left(n).toDouble(&ok);
    return ok ? value : 0.0;
}

QString UserFieldText(int typeCode, const QString& text)
{
    // Without this the numeric cases would turn an empty box into 0.
    if (text.isEmpty())
        return text;
    switch (db::FieldType(typeCode)) {
    case db::FieldType::Boolean:
        return db::jet::Format(text, QStringLiteral("Yes/No"));
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Single:
    case db::FieldType::Double:
        return db::jet::ToJetText(LeadingNumber(text), db::FieldType::Double);
    case db::FieldType::Currency:
        // A box already showing an amount ("$1,234.50", "($4.00)") keeps it:
        // leaving it again must not read it as the 0 before its "$".
        try {
            const QVariant amount = db::jet::ToStorage(text, db::FieldType::Currency);
            if (!amount.isNull())
                return db::jet::Format(amount, QStringLiteral("Currency"));
        } catch (const db::Error&) {
        }
        // Reached when ToStorage throws or gives Null: the amount is then the number at the start
        // of the text.
        return db::jet::Format(LeadingNumber(text), QStringLiteral("Currency"));
    case db::FieldType::Date:
        return db::jet::Format(text, QStringLiteral("General Date"));
    default:
        return text;
    }
}

int ColumnTypeAt(db::Database* database, const QString& table, int position)
{
    try {
        if (const auto def = database ? database->FindTableDef(table) : std::nullopt)
            if (position >= 0 && size_t(position) < def->fields.size())
                return int(def->fields[size_t(position)].type);
    } catch (const db::Error&) {
    }
    return 0;
}

void ReformatUserField(ui::BoundText& box, db::Database* database, const QString& table, int position)
{
    if (box.text().isEmpty())
        return;
    const int type = ColumnTypeAt(database, table, position);
    if (type == 0)
        return;
    // The box is written only when the formatted text differs, so one already in its final form is
    // left alone.
    const QString shown = UserFieldText(type, box.text());
    if (shown != box.text())
        box.setText(shown);
}

int SetUserFields(db::Database* database, const QString& table, int first, ui::DataControl& data,
                  const UserFieldBoxes& boxes)
{
    int used = 0;
    // The check box each column took, or -1 for none. Check boxes are handed out in turn, not by
    // column: if columns 0 and 2 are yes/no, they take check boxes 0 and 1.
    std::array<int, 4> checkOf{-1, -1, -1, -1};
    try {
        const std::optional<db::TableDef> def = database ? database->FindTableDef(table) : std::nullopt;
        const db::Recordset* record = data.Recordset();
        // A value can be read only while the recordset stands on a record. At either end the boxes
        // are bound but not filled here.
        const bool current = record && record->IsOpen() && !record->AtBOF() && !record->AtEOF();
        int checks = 0;
        for (int i = 0; def && i < 4; ++i) {
            const size_t position = size_t(first + i);
            // The first missing or unnamed column ends the loop. With 14 columns and first = 12, i
            // = 2 asks for position 14 and stops with used = 2.
            if (position >= def->fields.size() || def->fields[position].name.isEmpty())
                break;
            const db::FieldDef& column = def->fields[position];
            if (QLabel* label = boxes.label[size_t(i)]) {
                label->setText(column.name + QLatin1Char(':'));
                label->show();
            }
            ui::BoundControl* control = nullptr;
            // A yes/no column with no check box to take falls through to the text box.
            if (column.type == db::FieldType::Boolean && checks < 4 && boxes.check[size_t(checks)]) {
                checkOf[size_t(i)] = checks;
                control = boxes.check[size_t(checks++)];
                // The text box would otherwise share the grid cell with the check box that
                // replaces it.
                if (boxes.field[size_t(i)])
                    boxes.field[size_t(i)]->hide();
            } else if (boxes.field[size_t(i)]) {
                control = boxes.field[size_t(i)];
                if (column.type == db::FieldType::Text)
                    control->SetMaxLength(column.size);
            }
            if (control) {
                control->SetDataField(column.name);
                control->SetDataSource(&data);
                if (current)
                    control->ShowValue(record->Value(column.name), column.type);
                control->Widget()->show();
            }
            ++used;
        }
    } catch (const db::Error&) {
    }
    // Heights go by 0, 1 to 2, or 3 to 4 columns: two columns take index 1, which is 1665 twips by
    // default. After an error, used holds the columns bound before it.
    if (boxes.notes)
        boxes.notes->setFixedHeight(
            ui::Twips::ToPixelsY(boxes.notesHeights[size_t(used == 0 ? 0 : used <= 2 ? 1 : 2)]));
    if (boxes.grid) {
        // One or two columns move down to the lower row, under a taller
        // notes box.
        const int upper = used <= 2 ? 2 : 1;
        for (int i = 0; i < 4; ++i) {
            // Even i fills grid columns 0 and 1, odd i columns 2 and 3. With three columns used, i
            // = 1 lands in row 1 on the right and i = 2 in row 2 on the left.
            const int row = i < 2 ? upper : 2;
            if (boxes.label[size_t(i)])
                boxes.grid->addWidget(boxes.label[size_t(i)], row, (i % 2) * 2);
            QWidget* box = checkOf[size_t(i)] >= 0 ? static_cast<QWidget*>(boxes.check[size_t(checkOf[size_t(i)])])
                                                   : static_cast<QWidget*>(boxes.field[size_t(i)]);
            if (box)
                boxes.grid->addWidget(box, row, (i % 2) * 2 + 1);
        }
    }
    return used;
}

} // namespace orvane
