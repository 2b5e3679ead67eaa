#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QToolButton;
class QWidget;

namespace db {
class Database;
}

namespace ui {
class BoundCheck;
class BoundCombo;
class BoundMemo;
class BoundText;
class DataControl;
}

namespace orvane {

// The field controls of the form editor, built at run time from a table's
// definition and its Table_Columns rows: one row per field down the panel,
// a label at 180 twips and the control at 2460, 60 twips between rows.
// Each array holds its controls in build order, named "TextField(0)",
// "TextField(1)"...; every control is bound to the data control.
struct EntryFormControls {
    QList<QLabel*> fieldlabel;
    QList<ui::BoundText*> TextField;
    QList<ui::BoundMemo*> multitext;
    QList<ui::BoundCheck*> CheckField;
    QList<ui::BoundCombo*> ComboField;
    QList<QLabel*> ComboLinkField;
    QList<ui::BoundText*> ExtTextField;
    QList<QToolButton*> ExtButton;
    QList<QLabel*> ExtLinkField;
    // "table:column" per look-up control, in build order; a look-up
    // control's property "link" holds its index here.
    QStringList LookupLinks;
    // The bottom of the last row, in twips.
    double bottom = 0;
};

// Builds the controls for every field of table on panel. A step that fails
// leaves that control out and the build goes on; a field without a
// Table_Columns row is a plain one. The combo lists are filled from their
// lookup tables (a table that cannot be read says so, as drop-downs do).
// GUI thread only.
EntryFormControls BuildEntryForm(QWidget& panel, ui::DataControl& data, db::Database& database,
                                 const QString& table);

// The description of a look-up control's code: LookupFieldValue of the
// control's "table:column" entry, "" for an empty code.
QString LookupLinkText(const EntryFormControls& controls, int link, const QString& code);

} // namespace orvane
