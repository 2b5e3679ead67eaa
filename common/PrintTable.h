#pragma once

#include "common/PrintGrid.h"

namespace orvane {

// "Print Table Listing" for a form-view window: the same dialog as
// PrintGrid, with the columns taken from the fields of the table named by
// the source window's caption that have a bound control on that window,
// each as wide as its control. The source window and data control stay the
// caller's. GUI thread only.
class PrintTable : public PrintGrid {
    Q_OBJECT
public:
    explicit PrintTable(QWidget* parent = nullptr);

    void SetControls(ui::Form* sourceForm, ui::DataControl* thisData);

protected:
    void SetBodyFont(print::Document& document) override;
    Layout ChooseColumns(int widthAvailable) override;
    QStringList RowCells(const Layout& layout, const db::Recordset& record) override;

private:
    QPointer<ui::Form> m_source;
};

} // namespace orvane
