#pragma once

#include "common/RecordWindow.h"

#include <QString>
#include <QStringList>

namespace orvane {

// The five standard record windows of inventory and purchasing, each the
// frame (RecordWindow) with its own values:
//   "Iitems"    Items              key ItemId (counter Items, "000000")
//   "Contracts" Contracts          key ContractId (typed)
//   "Software"  Software_Licenses  key LicenseNo (typed)
//   "Order"     Orders             key OrderNo (counter Orders)
//   "Requis"    Requisitions       key RequisitionNo (counter Requisitions)
// with their captions, sizes, show-all statements, grid layout sections,
// save and delete messages, child rows, toolbars, object links, user
// look-ups, custom-column starts and tip tables. A window passes the setup
// to the frame's constructor and may change what is its own afterwards.
// An unknown name gives an empty setup.
RecordWindowSetup StandardRecordWindow(const QString& name);

// The window names above, in that order.
QStringList StandardRecordWindowNames();

} // namespace orvane
