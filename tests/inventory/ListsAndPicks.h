#pragma once

// What the inventory tests read off a window's lists and how they answer
// the item pick list.
#include "common/SelList.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/MessageScript.h"

#include <QPushButton>
#include <QStringList>

namespace testsupport {

// One column of every row a data control lists, in its order.
inline QStringList ListedColumn(ui::DataControl* data, int column = 0)
{
    QStringList rows;
    auto clone = data->Recordset()->Clone();
    if (clone->AtBOF() && clone->AtEOF())
        return rows;
    for (clone->MoveFirst(); !clone->AtEOF(); clone->MoveNext())
        rows << clone->Text(column);
    return rows;
}

// Answers the next "Select Record from List" with the item whose key is
// itemId ("" cancels); caption and offered, when given, receive what the
// list showed.
inline void AnswerItemPick(ui::MessageScript& script, const QString& itemId, QString* caption = nullptr,
                           QStringList* offered = nullptr)
{
    script.Dialog("SelList", [=](QWidget* shown) {
        auto* list = static_cast<orvane::SelList*>(shown);
        if (caption)
            *caption = list->windowTitle();
        if (offered)
            *offered = ListedColumn(list->Data1(), 0);
        if (itemId.isEmpty()) {
            list->Cancelf()->click();
            return;
        }
        list->Data1()->FindFirst(QString("[ItemId]='%1'").arg(itemId));
        list->Selectf()->click();
    });
}

} // namespace testsupport
