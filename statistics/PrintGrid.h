#pragma once

#include "ui/Form.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace print {
class Document;
}
namespace ui {
class Grid;
}

namespace stats {

// The statistics program's own "Print Table" dialog: prints the grid it is
// handed with a heading, orientation and borders, leaving out the columns
// that pass the page width unless wrapping is asked for. It stays open
// after printing so the same table can be printed again. GUI thread only.
class PrintGrid : public ui::Form {
    Q_OBJECT
public:
    explicit PrintGrid(QWidget* parent = nullptr);

    void SetControls(ui::Grid* thisGrid);
    void SetTableName(const QString& name);
    void SetNumRecords(const QString& count);
    void SetReportHeading(const QString& heading);

    // The document Print sends, for the printer or a test.
    void BuildDocument(print::Document& document) const;
    void Print();

protected:
    void Load() override;

private:
    QLabel* m_tableName = nullptr;
    QLabel* m_numRecords = nullptr;
    QComboBox* m_orientation = nullptr;
    QComboBox* m_borders = nullptr;
    QLineEdit* m_heading = nullptr;
    QCheckBox* m_wrapCols = nullptr;
    QPushButton* m_printf = nullptr;
    QPushButton* m_cancelf = nullptr;
    QPointer<ui::Grid> m_grid;
};

} // namespace stats
