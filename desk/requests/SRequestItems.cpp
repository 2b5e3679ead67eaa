// The request's inventory item on the Inventory tab: the item list with its
// four options, the item id (or serial number) typed into the ItemId box, a
// double-click on the list, and the item's defaults copied into the request.
#include "desk/requests/SRequest.h"
#include "desk/requests/SRequestWork.h"

#include "common/BoxRules.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "desk/requests/RequestContacts.h"
#include "ui/BoundCombo.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QDateTime>
#include <QFocusEvent>
#include <QRadioButton>
#include <QTimer>

namespace orvane {

namespace {

// Offers inventory items in a list and copies the chosen item's values into the request.
// LoadItemsList fills m_data3, which the grid reads, when the tab is shown or an option is
// clicked. A double-clicked row goes straight to ApplyItemDefaults, while a typed id first passes
// through ItemIdLostFocus, which looks it up by id and then, if the user agrees, by serial number.
// ApplyItemDefaults then writes the boxes and may ask two questions of its own.
const QString kSelectItemTitle = QStringLiteral("Select Inventory Item");

} // namespace

void SRequest::ConnectItems()
{
    for (QRadioButton* option : m_inventoryOption)
        connect(option, &QRadioButton::clicked, this, [this] {
            ui::WaitCursor wait;
            LoadItemsList();
        });
    connect(this, &SRequest::TabShown, this, [this](int tab) {
        // The number is the tab's position in BuildTabs, counted from 0, so a tab inserted before
        // Inventory changes it.
        if (tab == 5)
            LoadItemsList();
    });
    OnLeavingBox(m_itemId, [this] { ItemIdLostFocus(); });
    connect(m_grid2, &ui::Grid::RowDoubleClicked, this, [this] {
        const db::Recordset* row = m_data3->Recordset();
        if (!row || !row->IsOpen() || row->AtBOF() || row->AtEOF())
            return;
        const requests::InventoryItem item = requests::ItemFromRecord(*row);
        m_itemId->setText(item.itemId);
        ApplyItemDefaults(item);
    });
}

void SRequest::LoadItemsList()
{
    const auto database = WorkingDatabase();
    if (!database)
        return;
    int option = -1;
    for (int i = 0; i < 4 && option < 0; ++i)
        if (m_inventoryOption[size_t(i)]->isChecked())
            option = i;
    try {
        // Without a checked option there is no statement to choose, so the present list is simply
        // read again.
        if (option < 0) {
            m_data3->Refresh();
            return;
        }
        const requests::ItemListSource source = requests::ItemListFor(option);
        QVariantList parameters;
        if (!source.requestColumn.isEmpty()) {
            // The request's saved value; a new request has none.
            QString saved;
            const db::Recordset* record = Data1()->Recordset();
            // The stored value counts here, not an unsaved edit in the box. When there is none,
            // the empty text is still passed, so the statement gets its parameter either way.
            if (record && record->IsOpen() && !IsAdding() && !record->AtBOF() && !record->AtEOF())
                saved = record->Text(source.requestColumn);
            parameters << saved;
        }
        m_data3->SetRecordSource(source.statement);
        m_data3->SetRecordset(database->OpenRecordset(source.statement, db::RecordsetType::Dynaset, parameters));
    } catch (const db::Error&) {
        // The list keeps what it showed.
    }
}

void SRequest::ItemIdLostFocus()
{
    const QString typed = m_itemId->text();
    if (typed.isEmpty())
        return;
    const auto database = WorkingDatabase();
    std::optional<requests::InventoryItem> item;
    try {
        // No database, a failed read and an unknown id all leave the item empty and lead to the
        // same question.
        if (database)
            item = requests::ReadItem(*database, typed);
    } catch (const db::Error&) {
    }
    auto refuse = [this] {
        m_itemId->clear();
        // Focus is still moving away at this point, so the box takes it back on the next turn of
        // the event loop.
        QTimer::singleShot(0, m_itemId, [this] { m_itemId->setFocus(); });
    };
    // An item without a product code counts as unknown.
    if (!item || item->productCode.isEmpty()) {
        // Without this reset, a failed serial number search would leave the item found by id in
        // place and pass the check below.
        item.reset();
        if (ui::Msg::Show(this, requests::ItemNotFoundQuestion(typed), ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                          kSelectItemTitle)
            != ui::Msg::Answer::Yes) {
            refuse();
            return;
        }
        try {
            if (database)
                item = requests::FindItemBySerial(*database, typed);
        } catch (const db::Error&) {
        }
        if (!item) {
            ui::Msg::Warn(this, requests::SerialNotFoundText(typed), kSelectItemTitle);
            refuse();
            return;
        }
        m_itemId->setText(item->itemId);
    }
    ApplyItemDefaults(*item);
}

void SRequest::ApplyItemDefaults(const requests::InventoryItem& item)
{
    auto* work = findChild<SRequestWork*>();
    m_product->SetText(item.productCode);
    m_networkId->setText(item.networkId);
    // A blank priority or system keeps what the request has, whereas product and network id are
    // overwritten even with blanks.
    if (!item.priority.isEmpty()) {
        m_priority->SetText(item.priority);
        if (work)
            work->PriorityChanged();
    }
    if (!item.system.isEmpty())
        m_systemCode->SetText(item.system);

    // A sub-department on its own does not count as details and is replaced without asking.
    const bool detailsGiven =
        !m_userId->text().isEmpty() || !m_department->Text().isEmpty() || !m_location->Text().isEmpty();
    if (!detailsGiven
        || ui::Msg::Show(this, QStringLiteral("Replace existing request details with defaults from selected Item profile?"),
                         ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, QStringLiteral("Replace Field Values"))
            == ui::Msg::Answer::Yes) {
        // Noted before FillUserDetails, because that call can end the adding of a new request.
        const bool adding = IsAdding();
        m_userId->setText(item.userId);
        FillUserDetails(item.userId);
        // Choosing one of the user's open requests dropped the new request:
        // the item's values are not for the request now shown.
        if (adding && !IsAdding())
            return;
        m_department->SetText(item.department);
        m_subDept->SetText(item.subDepartment);
        m_location->SetText(item.location);
    }

    if (item.workGroup.isEmpty() && item.personnel.isEmpty())
        return;
    if (ui::Msg::Show(this, requests::AllocateToItemSupportQuestion(item), ui::Msg::Buttons::YesNo,
                      ui::Msg::Icon::Question, QStringLiteral("Allocate Request"))
        != ui::Msg::Answer::Yes)
        return;
    // Both boxes are written, so an item with a work group but no person clears Personnel.
    m_workGroup->SetText(item.workGroup);
    m_personnel->SetText(item.personnel);
    // Naming the person runs the allocation's person rule.
    if (work)
        work->AllocateToPerson(false);
    m_allocated->setText(db::jet::Format(db::jet::Now(), QStringLiteral("General Date")));
}

} // namespace orvane
