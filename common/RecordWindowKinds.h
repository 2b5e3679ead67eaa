#pragma once

#include "common/RecordWindow.h"

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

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

// Rows of a window's tip table (setup.tips), for these windows and for the
// request, completed-request and template windows alike.
struct RecordTipText {
    const char* text;   // with its leading blank
    double width;       // twips
};
// The buttons group(0), group(1)... arm the kinds first, first + 1...
void AddTipGroup(RecordWindowSetup& setup, int first, const char* group, TipPlace place,
                 std::initializer_list<RecordTipText> tips);
// The object-link button (on a tab: the tip ends at the pointer).
void AddObjectLinkTip(RecordWindowSetup& setup, int kind, const char* text, double width);
// toolbutton(i) arms kind i + 1 with setup.toolTips[i] and widths[i]; a
// button without a text (one the window does not show) has no tip.
void AddToolbarTipRows(RecordWindowSetup& setup, const std::vector<double>& widths);

} // namespace orvane
