/*
 * Registers the inventory's record windows by key: Contracts and Software each get a create
 * function that returns a new window at every call, while the items window is entered through
 * RegisterItemsWindow.
 */
#include "desk/inventory/InventoryWindows.h"

#include "desk/inventory/Contracts.h"
#include "desk/inventory/Iitems.h"
#include "desk/inventory/Software.h"
#include "desk/shell/RecordWindowOpeners.h"

namespace orvane {

void RegisterInventoryWindows()
{
    RegisterItemsWindow();
    RecordWindowType contracts;
    contracts.create = [] { return new Contracts; };
    RegisterRecordWindowType(QStringLiteral("Contracts"), std::move(contracts));
    RecordWindowType licences;
    licences.create = [] { return new Software; };
    RegisterRecordWindowType(QStringLiteral("Software"), std::move(licences));
}

} // namespace orvane
