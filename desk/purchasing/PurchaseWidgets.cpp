/*
 * Creates the text boxes, code lists and buttons of the purchasing windows under the parent given,
 * which owns them, and sets dialog rows into a grid.
 */
#include "desk/purchasing/PurchaseWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace orvane::purchasing {

QLineEdit* TextBox(QWidget* parent, const char* name, int length)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // A length of 0 or less leaves Qt's own default limit in place.
    if (length > 0)
        box->setMaxLength(length);
    return box;
}

QComboBox* CodeBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

DetailButtons MakeDetailButtons(QWidget* parent)
{
    auto* save = new QPushButton(QStringLiteral("&Save"), parent);
    save->setObjectName(QStringLiteral("SaveDetails"));
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), parent);
    cancel->setObjectName(QStringLiteral("Cancelf"));
    return {save, cancel};
}

void LayOutDetails(QGridLayout& grid, const std::vector<DetailRow>& rows, const DetailButtons& buttons)
{
    int r = 0;
    for (const DetailRow& row : rows) {
        grid.addWidget(row.label, r, 0);
        grid.addWidget(row.control, r, 1);
        ++r;
    }
    // Made without a parent because addLayout below hands it to the grid.
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    foot->addWidget(buttons.save);
    foot->addWidget(buttons.cancel);
    // After the loop r is the first free row: with three rows of controls the buttons go into row
    // 3, across both columns.
    grid.addLayout(foot, r, 0, 1, 2);
}

} // namespace orvane::purchasing
