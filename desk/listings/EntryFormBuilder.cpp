/*
 * Turns a table's definition into rows of bound controls on a panel. BuildEntryForm first reads
 * the table's column metadata into a hash, then walks the fields once, picking a control by kind,
 * binding it to the data control and stacking it below the row before. A look-up control also gets
 * a link label and an entry in LookupLinks, and carries that entry's index in its "link" property.
 * LookupLinkText goes the other way: from that index back to the table and column, and from there
 * to the description of a code.
 */
#include "desk/listings/EntryFormBuilder.h"

#include "common/Binding.h"
#include "common/Lookups.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/BoundCheck.h"
#include "ui/BoundCombo.h"
#include "ui/BoundMemo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Twips.h"

#include <QLabel>
#include <QToolButton>

namespace orvane {

namespace {

// Positions are kept in twips and turned into pixels in Place, so rounding in one row does not add
// up down the panel.
constexpr double kLabelLeft = 180;
constexpr double kControlLeft = 2460;
constexpr double kRowGap = 60;
constexpr double kFirstTop = 120;

// The defaults describe a field without metadata: kind 0 is a plain field, 1 a check box, and
// other values a look-up. A width of 0 keeps the control's standard width.
struct ColumnMeta {
    int kind = 0;
    double width = 0;
    QString lookupTable;
    int lookupColumn = 0;
    bool byFind = false;
};

// The Table_Columns rows of one table, by column name (letter case ignored).
QHash<QString, ColumnMeta> ReadColumnMeta(db::Database& database, const QString& table)
{
    // Keys are stored in lower case, and BuildEntryForm lowers the field name before it looks one
    // up. If two rows differ just in letter case, the one read last wins.
    QHash<QString, ColumnMeta> out;
    // Rows read before an error stay in the hash, so a failure half-way loses the metadata of the
    // remaining columns and not of the ones already read.
    try {
        auto rows = database.OpenRecordset(
            QStringLiteral("SELECT ColumnName, ColumnWidth, ColumnKind, LookupTable, LookupColumn, LookupByFind "
                           "FROM Table_Columns WHERE OwnerTable = ?"),
            db::RecordsetType::Snapshot, {table});
        for (; !rows->AtEOF(); rows->MoveNext()) {
            ColumnMeta m;
            m.width = rows->Value(1).toDouble();
            m.kind = rows->Value(2).toInt();
            m.lookupTable = rows->Text(3);
            m.lookupColumn = rows->Value(4).toInt();
            m.byFind = rows->Value(5).toLongLong() != 0;
            out.insert(rows->Text(0).toLower(), m);
        }
    } catch (const db::Error&) {
        // No metadata: every field is a plain one.
    }
    database.Idle();
    return out;
}

QLabel* LinkLabel(QWidget& panel, const QString& name, double width)
{
    auto* label = new QLabel(&panel);
    label->setObjectName(name);
    // A child label does not paint its own background unless told to, so the Window colour set
    // below would not show without this.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 192));
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(p);
    label->setFrameShape(QFrame::Box);
    label->resize(ui::Twips::ToPixels(width, 315));
    return label;
}

// Callers pass the array's size before they append, so the number in the name equals the control's
// index: the third text field is built while the size is 2.
QString Indexed(const char* array, qsizetype index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(array)).arg(index);
}

void Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(ui::Twips::ToPixelsRect(left, top, width, height));
}

// The field's size as the record set defines it (bytes for numbers and
// dates, 0 for memo and binary fields).
int DefinedSize(const ui::DataControl& data, int position, const db::FieldDef& field)
{
    try {
        // The record set's size is taken when the column at this position has exactly this field's
        // name. With no open record set, fewer columns or another column order, the size from the
        // table definition is used instead.
        if (const db::Recordset* rows = data.Recordset();
            rows && position < rows->FieldCount() && rows->FieldName(position) == field.name)
            return rows->FieldSize(position);
    } catch (const db::Error&) {
    }
    return field.size;
}

} // namespace

EntryFormControls BuildEntryForm(QWidget& panel, ui::DataControl& data, db::Database& database,
                                 const QString& table)
{
    EntryFormControls c;
    std::optional<db::TableDef> def;
    try {
        def = database.FindTableDef(table);
    } catch (const db::Error&) {
    }
    // Without a definition the result has empty arrays and a bottom of 0, which the caller can lay
    // out like any other.
    if (!def)
        return c;
    const QHash<QString, ColumnMeta> meta = ReadColumnMeta(database, table);
    double top = kFirstTop;
    int p = 0;
    for (const db::FieldDef& field : def->fields) {
        // A name missing from the hash gives a default ColumnMeta, and so a plain field.
        const ColumnMeta m = meta.value(field.name.toLower());
        QWidget* control = nullptr;
        double width = 0;
        double height = 0;
        ui::BoundControl* bound = nullptr;
        if (m.kind == 0) {
            // By the defined size: numbers and dates have sizes of a few
            // bytes, memo fields none.
            const int size = DefinedSize(data, p, field);
            // A 4-byte number or a text of 254 gets one line; a text of 255 and a memo of size 0
            // get the scrolling box.
            const bool oneLine = size >= 1 && size <= 254;
            if (oneLine) {
                auto* text = new ui::BoundText(&panel);
                text->setObjectName(Indexed("TextField", c.TextField.size()));
                // The limit is set for text fields alone. A number's size counts bytes, so a size
                // of 4 would stop the user after four digits.
                if (field.type == db::FieldType::Text)
                    text->SetMaxLength(field.size);
                c.TextField << text;
                control = text;
                bound = text;
                width = 2115;
                height = 285;
            } else {
                auto* memo = new ui::BoundMemo(&panel);
                memo->setObjectName(Indexed("multitext", c.multitext.size()));
                memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
                if (field.type == db::FieldType::Text)
                    memo->SetMaxLength(field.size);
                c.multitext << memo;
                control = memo;
                bound = memo;
                width = 6075;
                height = 855;
            }
        } else if (m.kind == 1) {
            auto* check = new ui::BoundCheck(&panel);
            check->setObjectName(Indexed("CheckField", c.CheckField.size()));
            c.CheckField << check;
            control = check;
            bound = check;
            width = 2115;
            height = 255;
        } else {
            // Taken before the entry is appended at the end of this branch, so it is that entry's
            // index. Combos and find fields share LookupLinks: with a combo, a find field and
            // another combo, the second combo is ComboField(1) but has link 2.
            const int link = static_cast<int>(c.LookupLinks.size());
            if (!m.byFind) {
                auto* combo = new ui::BoundCombo(&panel);
                combo->setObjectName(Indexed("ComboField", c.ComboField.size()));
                combo->setEditable(true);
                if (field.type == db::FieldType::Text)
                    combo->SetMaxLength(field.size);
                LoadDropDown(m.lookupTable, *combo);
                combo->setProperty("link", link);
                c.ComboField << combo;
                c.ComboLinkField << LinkLabel(panel, Indexed("ComboLinkField", c.ComboLinkField.size()), 3855);
                control = combo;
                bound = combo;
                width = 2115;
                height = 315;
            } else {
                auto* text = new ui::BoundText(&panel);
                text->setObjectName(Indexed("ExtTextField", c.ExtTextField.size()));
                if (field.type == db::FieldType::Text)
                    text->SetMaxLength(field.size);
                text->setProperty("link", link);
                auto* button = new QToolButton(&panel);
                button->setObjectName(Indexed("ExtButton", c.ExtButton.size()));
                button->setText(QStringLiteral("..."));
                // The button keeps the field name so that the form can pass it to the value finder
                // when the button is clicked.
                button->setProperty("field", field.name);
                c.ExtTextField << text;
                c.ExtButton << button;
                c.ExtLinkField << LinkLabel(panel, Indexed("ExtLinkField", c.ExtLinkField.size()), 3495);
                control = text;
                bound = text;
                width = 2115;
                height = 285;
            }
            // The two parts are split again at the first colon, so the table name must not contain
            // one.
            c.LookupLinks << m.lookupTable + QLatin1Char(':') + QString::number(m.lookupColumn);
        }
        // A width from the metadata replaces the standard one; zero or less is ignored. The height
        // still follows from the kind of control.
        if (m.width > 0)
            width = m.width;
        bound->SetDataField(field.name);
        bound->SetDataSource(&data);
        control->setEnabled(true);

        auto* label = new QLabel(field.name + QLatin1Char(':'), &panel);
        label->setObjectName(Indexed("fieldlabel", c.fieldlabel.size()));
        Place(label, kLabelLeft, top, 2175, 255);
        c.fieldlabel << label;
        Place(control, kControlLeft, top, width, height);

        // The companions of a look-up stand on the same row, to its right.
        if (m.kind != 0 && m.kind != 1) {
            // last() is the companion appended in this same pass. At the standard width of 2115 a
            // combo's link label starts at 2460 + 2115 + 60 = 4635; a find button starts there
            // too, with its label at 4635 + 255 + 60 = 4950.
            if (!m.byFind) {
                Place(c.ComboLinkField.last(), kControlLeft + width + 60, top, 3855, 315);
            } else {
                const double buttonLeft = kControlLeft + width + 60;
                Place(c.ExtButton.last(), buttonLeft, top, 255, 270);
                Place(c.ExtLinkField.last(), buttonLeft + 255 + 60, top, 3495, 315);
            }
        }
        // Built on a panel that may already be on screen: each is shown.
        label->show();
        control->show();
        if (m.kind != 0 && m.kind != 1) {
            if (!m.byFind) {
                c.ComboLinkField.last()->show();
            } else {
                c.ExtButton.last()->show();
                c.ExtLinkField.last()->show();
            }
        }
        // The first row starts at 120; if it is 285 high, the next starts at 120 + 285 + 60 = 465.
        top += height + kRowGap;
        // Must advance for every field, whatever control it got, because DefinedSize uses it as
        // the column position in the record set.
        ++p;
    }
    // Tab order follows the rows.
    QWidget* previous = nullptr;
    // Direct children come in the order they were created, so a find button follows its text box.
    // Inner widgets, such as an editable combo's own line edit, are left out, as are labels and
    // widgets that take no focus.
    for (QWidget* w : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (qobject_cast<QLabel*>(w) || !w->focusPolicy())
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    // This includes the gap after the last row: a single row of 285 gives 465, although the
    // control ends at 405.
    c.bottom = top;
    return c;
}

// An empty code, an index out of range or an entry without a colon gives an empty text before any
// look-up is made. For the entry "Units:2" the colon is at 5, so the table is "Units" and the
// column 2.
QString LookupLinkText(const EntryFormControls& controls, int link, const QString& code)
{
    if (code.isEmpty() || link < 0 || link >= controls.LookupLinks.size())
        return {};
    const QString entry = controls.LookupLinks.at(link);
    const int colon = entry.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    return LookupFieldValue(entry.left(colon), code, entry.mid(colon + 1).toInt());
}

} // namespace orvane
