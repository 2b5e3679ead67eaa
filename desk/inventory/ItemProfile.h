#pragma once

#include "common/ProfilePage.h"
#include "desk/inventory/ProfilePrints.h"

namespace db {
class Database;
}
namespace print {
class Document;
}

// The "Inventory Item Profile": the item's own fields as label and value
// rows, then the sections chosen by the workstation's Inventory settings
// (connections, sub-items, service history, current issues), then the
// notes. A plain function of the saved item, as the other profiles.
namespace orvane::inventory {

struct ItemProfileSections {
    bool connections = false;
    bool subItems = false;
    bool history = false;
    bool current = false;
};

// The sections as the program's settings hold them now.
ItemProfileSections ItemProfileSectionsFromSettings();

// Lays the item's profile into doc (started afresh and ended). The detail
// rows are read through database when it is given, each query taking the
// item id as a bound value; a failing query prints its caption row alone.
void LayOutItemProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                       const ItemProfileSections& sections, const ProfileFooter& footer);

} // namespace orvane::inventory
