#pragma once

#include <QColor>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <vector>

namespace ui {

// A value item of a grid column: the stored value and what is shown for it.
struct ValueItem {
    QVariant value;
    QString display;
};

// A cell style by pattern: a cell of the column whose text matches the
// regular expression (anywhere in the text, as the grid component's regex
// styles did) is drawn in these colours. An invalid colour leaves that
// colour as it was.
struct CellStyle {
    QRegularExpression pattern;
    QColor foreground;
    QColor background;
};

// One column of a grid, in the grid's column collection (not its display
// order, which the view keeps).
struct GridColumn {
    QString dataField;        // bound: the record set's field; unbound: free
    QString caption;
    QString numberFormat;     // Jet format text ("0.00", "000000"); empty: none
    std::vector<ValueItem> valueItems;
    bool translate = false;   // show the display text of a matching value item
    bool dropDown = false;    // edit through a drop-down list of the items
    bool yesNo = false;       // show "Yes"/"No"; a click switches the value
    bool button = false;      // the cell shows a button (Grid::ButtonClicked)
    bool locked = false;      // not editable
    bool secret = false;      // a password: never shown, typed blind
    bool wrapText = false;
    int maxLength = 0;        // typed characters; 0 = no limit
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    std::vector<CellStyle> styles;
};

} // namespace ui
