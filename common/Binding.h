#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace ui {
class DataControl;
class Form;
class Grid;
}

namespace orvane {

// Points every data control of the window at the shared database with
// CurrentTableName as record source and refreshes it. Failures are skipped.
void BindFormToTable(ui::Form& window);

// A bound control of kind T (ui::BoundText, ui::BoundCombo...) on field of
// data, with the Qt object name the window's table gives it.
template <class T>
T* NewBoundControl(QWidget* parent, ui::DataControl* data, const char* name, const char* field)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->SetDataField(QString::fromUtf8(field));
    control->SetDataSource(data);
    return control;
}

// Limits the window's bound text boxes on Data1 to their fields' sizes in
// the table named by the window's tag (memo and binary fields: no limit);
// with within, only the boxes inside it (a part built later).
void SetFieldLengths(ui::Form& window, const QWidget* within = nullptr);

// Refreshes the window's Data1 on statement; while it fails the user may
// correct it in the input box. Only a table name or one read-only Select
// runs, and the engine lets it read only the window's own table (the one its
// tag names; untagged, the first table the statement reads). Under the
// user-support restriction an untagged window reads nothing, and a
// restricted table (or the window's own with restrictOwnTable) is read only
// by one plain Select that keeps the restriction as the filter builder joins
// it (no sub-select). check, when given, may refuse a statement with a reason
// of its own (empty: accepted). True with the working statement in
// statement; false (statement emptied) when the user cancelled.
using StatementCheck = std::function<QString(const QString& statement)>;
bool SetRecordSource(ui::Form& window, QString& statement, const StatementCheck& check = {},
                     bool restrictOwnTable = false);

// Fills list with the keys of table in key order. False for an empty table
// (list untouched, nothing shown) and after a failure (shown).
bool LoadDropDown(const QString& table, QComboBox& list);

// Colours the cells of the grid's column that show a priority code with
// the priority's palette colour. Silent.
void SetPriorityColours(ui::Grid& grid, const QString& column);

// Palette colour 0..15 (an invalid colour for any other number).
QColor PaletteColour(int number);

} // namespace orvane
