/*
 * Stores a grid's layout as settings text and puts it back, and separately carries a layout across
 * a model reset in memory. The stored lists go by column number, both when written and when
 * applied. The in-memory path hangs a helper object on the grid, which takes a snapshot just
 * before the model resets and reapplies it just after.
 */
#include "common/GridLayout.h"

#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/RecordsetModel.h"

#include <cmath>
#include <vector>

namespace orvane {

namespace {

// Rounds because the settings reader stops at the first non-digit: 1200.6 is stored as 1201, where
// "1200.6" would read back as 1200.
QString Whole(double value)
{
    return QString::number(static_cast<long long>(std::llround(value)));
}

// What a grid's columns looked like before its model was reset.
class HeldColumns : public QObject {
public:
    // The grid is the QObject parent, so the helper is deleted with it and its connections end
    // then.
    explicit HeldColumns(ui::Grid& grid) : QObject(&grid), m_grid(grid) {}

    void Keep()
    {
        m_columns.clear();
        for (int i = 0; i < m_grid.ColumnCount(); ++i)
            m_columns.push_back({m_grid.Column(i).dataField, m_grid.ColumnWidth(i), m_grid.ColumnVisible(i),
                                 m_grid.ColumnOrder(i)});
    }

    void Restore()
    {
        // Restoring is all or nothing: a different column count, or another field at one index,
        // leaves the new columns as they are.
        if (m_columns.empty() || int(m_columns.size()) != m_grid.ColumnCount())
            return;
        for (int i = 0; i < m_grid.ColumnCount(); ++i)
            if (m_grid.Column(i).dataField != m_columns[size_t(i)].field)
                return;
        // Twice, as setting one position moves others.
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < m_grid.ColumnCount(); ++i)
                m_grid.SetColumnOrder(i, m_columns[size_t(i)].order);
        for (int i = 0; i < m_grid.ColumnCount(); ++i) {
            m_grid.SetColumnWidth(i, m_columns[size_t(i)].width);
            m_grid.SetColumnVisible(i, m_columns[size_t(i)].visible);
        }
    }

private:
    struct Column {
        QString field;
        double width;
        bool visible;
        int order;
    };
    ui::Grid& m_grid;
    std::vector<Column> m_columns;
};

} // namespace

void SetDefaultColumnWidths(ui::Grid& grid, const QString& section,
                            const std::vector<std::pair<QString, double>>& widths)
{
    // SaveGridLayout() writes a non-empty list for a grid with at least one column, so text here
    // means a saved layout.
    if (!ReadIniValue(section, QStringLiteral("Widths"), QStringLiteral("S")).isEmpty())
        return;
    for (const auto& [name, twips] : widths)
        if (const int i = grid.ColumnIndex(name); i >= 0)
            grid.SetColumnWidth(i, twips);
}

void SaveGridLayout(ui::Grid& grid, const QString& section)
{
    QString widths;
    QString order;
    for (int i = 0; i < grid.ColumnCount(); ++i) {
        // The last value gets its comma too, as ParseLayoutList() drops an unended one: widths
        // 1200 and 800 give "1200,800,".
        widths += Whole(grid.ColumnWidth(i)) + QLatin1Char(',');
        order += QString::number(grid.ColumnOrder(i)) + QLatin1Char(',');
    }
    WriteIniValue(section, QStringLiteral("Widths"), widths);
    WriteIniValue(section, QStringLiteral("Order"), order);
    WriteIniValue(section, QStringLiteral("RowHeight"), Whole(grid.RowHeight()));
}

std::vector<int> ParseLayoutList(const QString& text)
{
    std::vector<int> values;
    QString collected;
    for (const QChar c : text) {
        if (c == QLatin1Char(',')) {
            values.push_back(IniLeadingNumber(collected));
            collected.clear();
        } else {
            collected += c;
        }
    }
    // "1200,abc,90" gives 1200 and 0. The settings read cuts text at 159 characters, and a number
    // cut there has no comma, so it is dropped, not misread.
    return values;
}

bool LoadGridLayout(ui::Grid& grid, const QString& section)
{
    grid.SetDividerStyle(deskSettings().ShowDividers != 0 ? 2 : 0);
    const std::vector<int> widths = ParseLayoutList(ReadIniValue(section, QStringLiteral("Widths"), QStringLiteral("A")));
    const std::vector<int> order = ParseLayoutList(ReadIniValue(section, QStringLiteral("Order"), QStringLiteral("A")));
    const int rowHeight = IniLeadingNumber(ReadIniValue(section, QStringLiteral("RowHeight"), QStringLiteral("N")));

    const int columns = grid.ColumnCount();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        // A list that is too long stops before positions and row height are applied; with a
        // shorter one, the remaining columns keep their widths.
        if (static_cast<int>(i) >= columns)
            return false;
        grid.SetColumnWidth(static_cast<int>(i), widths[i]);
    }
    // Setting one column's position moves others; the second pass puts
    // every column where the list says.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < order.size(); ++i) {
            if (static_cast<int>(i) >= columns)
                return false;
            grid.SetColumnOrder(static_cast<int>(i), order[i]);
        }
    }
    // A missing height reads as 0 and leaves the grid's own.
    if (rowHeight > 0)
        grid.SetRowHeight(rowHeight);
    return true;
}

void HoldColumnLayout(ui::Grid& grid)
{
    auto* held = new HeldColumns(grid);
    // The model is taken at the time of the call, so one set on the grid later is not watched.
    QObject::connect(grid.model(), &QAbstractItemModel::modelAboutToBeReset, held, [held] { held->Keep(); });
    QObject::connect(grid.model(), &QAbstractItemModel::modelReset, held, [held] { held->Restore(); });
}

void HoldGridColumns(ui::Grid& grid)
{
    if (ui::RecordsetModel* model = grid.BoundModel())
        model->SetHoldFields(true);
    HoldColumnLayout(grid);
}

} // namespace orvane
