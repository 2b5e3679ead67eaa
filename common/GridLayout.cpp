#include "common/GridLayout.h"

#include "common/DeskSettings.h"
#include "common/IniManager.h"
#include "ui/Grid.h"

#include <cmath>

namespace orvane {

namespace {

QString Whole(double value)
{
    return QString::number(static_cast<long long>(std::llround(value)));
}

} // namespace

void SetDefaultColumnWidths(ui::Grid& grid, const QString& section,
                            const std::vector<std::pair<QString, double>>& widths)
{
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
    if (rowHeight > 0)
        grid.SetRowHeight(rowHeight);
    return true;
}

} // namespace orvane
