#pragma once

#include "print/TableText.h"
#include "ui/Form.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace db {
class Recordset;
}
namespace print {
class Document;
}
namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Print Table Listing": prints the records behind a grid as a table on the
// default printer, with the grid's shown columns in its display order and
// widths. The caller loads it, sets TableName, NumRecords and ReportHeading,
// hands over its grid and data control with SetControls and shows it
// modally; the dialog unloads itself after printing and on Cancel.
//
// The grid and data control stay the caller's; the dialog only reads them
// (the rows through a clone of the record set, so the caller's current
// record does not move). GUI thread only.
class PrintGrid : public ui::Form {
    Q_OBJECT
public:
    explicit PrintGrid(QWidget* parent = nullptr);
    ~PrintGrid() override;

    void SetControls(ui::Grid* thisGrid, ui::DataControl* thisData);

    // The device name and paper of the default printer into the labels;
    // what cannot be read leaves a label as it was.
    void ShowPrinterDetails();

    QLabel* TableName() const { return m_tableName; }
    QLabel* NumRecords() const { return m_numRecords; }
    QComboBox* PageOrientation() const { return m_pageOrientation; }
    QComboBox* TableBorders() const { return m_tableBorders; }
    QLineEdit* ReportHeading() const { return m_reportHeading; }
    QLabel* lblDefaultPrinter() const { return m_defaultPrinter; }
    QLabel* lblPageSize() const { return m_pageSize; }
    QPushButton* setprinter() const { return m_setPrinter; }
    QPushButton* Printf() const { return m_print; }
    QPushButton* Cancelf() const { return m_cancel; }

protected:
    // The columns of the printed table: widths and captions, and for each
    // where its values come from (a field position or name).
    struct Layout {
        QList<print::Column> columns;
        QStringList captions;
        QList<int> fieldPositions;
        QStringList fieldNames;
    };

    void FirstActivate() override;
    void Load() override;

    // What the two print dialogs do differently.
    virtual void SetBodyFont(print::Document& document);
    virtual Layout ChooseColumns(int widthAvailable);
    virtual QStringList RowCells(const Layout& layout, const db::Recordset& record);

    ui::DataControl* Data() const;

private:
    void PrintListing();
    void SetPrinter();
    void BuildDocument(print::Document& document);

    QLabel* m_tableName;
    QLabel* m_numRecords;
    QComboBox* m_pageOrientation;
    QComboBox* m_tableBorders;
    QLineEdit* m_reportHeading;
    QLabel* m_defaultPrinter;
    QLabel* m_pageSize;
    QPushButton* m_setPrinter;
    QPushButton* m_print;
    QPushButton* m_cancel;

    QPointer<ui::Grid> m_grid;
    QPointer<ui::DataControl> m_data;
    bool m_listsFilled = false;
};

} // namespace orvane
