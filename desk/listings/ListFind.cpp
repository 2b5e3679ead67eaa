#include "desk/listings/ListFind.h"

#include "common/FindRecord.h"
#include "common/FindRecord2.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Form.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <memory>
#include <vector>

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Find Record");

// Without match case both sides compare in upper case; comparing without
// regard to case does that without copying every value.
bool Matches(const QString& value, const QString& wanted, int where, Qt::CaseSensitivity cs)
{
    switch (FindWhere(where)) {
    case FindWhere::WholeField: return value.compare(wanted, cs) == 0;
    case FindWhere::StartOfField: return value.startsWith(wanted, cs);
    case FindWhere::AnyPart: break;
    }
    return value.contains(wanted, cs);
}

void ReleaseLocks(ui::DataControl& data)
{
    try {
        if (data.Database())
            data.Database()->Idle();
    } catch (const db::Error&) {
    }
}

} // namespace

FindTarget GridFindTarget(ui::Grid& grid)
{
    FindTarget target;
    target.currentField = [&grid]() -> QString {
        const int column = grid.CurrentColumn();
        if (column < 0 || column >= grid.ColumnCount())
            return QString();
        return grid.Column(column).dataField;
    };
    target.showField = [&grid](const QString& field) {
        const int column = grid.ColumnIndex(field);
        if (column >= 0) {
            grid.SetCurrentColumn(column);
            if (grid.CurrentRow() >= 0) {
                const QModelIndex found = grid.model()->index(grid.CurrentRow(), column);
                // The row found is highlighted, not only the current one.
                grid.selectionModel()->select(found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                grid.scrollTo(found, QAbstractItemView::EnsureVisible);
            }
        }
    };
    return target;
}

bool FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName, const QString& text,
                        int where, bool oneField, bool matchCase, bool up, const FindTarget& target)
{
    db::Recordset* records = data.Recordset();
    if (!records || text.isEmpty())
        return false;
    const QString wanted = matchCase ? text : text.toUpper();
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    std::unique_ptr<db::Recordset> copy;
    std::vector<int> fields;
    try {
        copy = records->Clone();
        if (oneField) {
            int only = 0;
            for (int i = 0; i < copy->FieldCount(); ++i)
                if (copy->FieldName(i) == fieldName) {
                    only = i;
                    break;
                }
            fields.push_back(only);
        } else {
            for (int i = 0; i < copy->FieldCount(); ++i)
                fields.push_back(i);
        }
    } catch (const db::Error&) {
        return false;
    }

    auto toStart = [&] {
        if (copy->AtBOF() && copy->AtEOF())
            return;
        up ? copy->MoveLast() : copy->MoveFirst();
    };
    auto pastEnd = [&] { return up ? copy->AtBOF() : copy->AtEOF(); };
    auto hitField = [&]() -> int {
        for (int field : fields) {
            try {
                const QVariant value = copy->Value(field);
                if (value.isNull())
                    continue;
                const QString shown = value.typeId() == QMetaType::QString ? value.toString() : copy->Text(field);
                if (Matches(shown, wanted, where, cs))
                    return field;
            } catch (const db::Error&) {
                // A field that cannot be read is no match.
            }
        }
        return -1;
    };

    bool wrapped = false;
    try {
        toStart();
        for (;;) {
            while (!pastEnd()) {
                if (const int matched = hitField(); matched >= 0) {
                    data.GoToBookmark(copy->Bookmark());
                    if (target.showField)
                        target.showField(copy->FieldName(matched));
                    FindRecord2 next(&window);
                    next.LoadForm();
                    next.ShowModal();
                    const bool goOn = !next.Tag().isEmpty();
                    next.UnloadForm();
                    if (!goOn)
                        return false;
                }
                up ? copy->MovePrevious() : copy->MoveNext();
            }
            if (wrapped) {
                ui::Msg::Warn(&window, QStringLiteral("Unable to locate records matching entered criteria."), kTitle);
                break;
            }
            wrapped = true;
            const auto answer = ui::Msg::Show(&window,
                                              QStringLiteral("The find process has reached the end of the record set.\n\n"
                                                             "Do you want to continue at the start?"),
                                              ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kTitle);
            if (answer != ui::Msg::Answer::Yes)
                break;
            toStart();
        }
    } catch (const db::Error&) {
    }
    ReleaseLocks(data);
    return false;
}

void SearchRecords(ui::Form& window, ui::DataControl& data, const FindTarget& target)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    QByteArray before;
    try {
        if (!records->AtBOF() && !records->AtEOF())
            before = records->Bookmark();
    } catch (const db::Error&) {
    }

    FindRecord options(&window);
    options.LoadForm();
    options.ShowModal();
    const QString text = options.Tag();
    if (text.isEmpty()) {
        try {
            if (!before.isEmpty() && data.Recordset() && data.Recordset()->Bookmark() != before)
                data.GoToBookmark(before);
        } catch (const db::Error&) {
        }
    } else {
        QString field = target.currentField ? target.currentField() : QString();
        try {
            if (field.isEmpty() && records->FieldCount() > 0)
                field = records->FieldName(0);
        } catch (const db::Error&) {
        }
        FindMatchingRecord(window, data, field, text, options.where()->currentIndex(),
                           options.searchin(0)->isChecked(), options.matchcase()->isChecked(),
                           options.direction(0)->isChecked(), target);
    }
    options.UnloadForm();
}

} // namespace orvane
