#pragma once

#include "common/ProfilePage.h"

#include <QDateTime>
#include <QString>

namespace db {
class Database;
}
namespace print {
class Document;
}

// The "Service Contract Profile" and the "Software License Profile": one
// record as label and value rows on the profile page, the contract with the
// table of the items it covers. Plain functions of the saved record, so the
// windows and the tests share them; sending the document to the printer is
// the window's call. GUI thread (fonts).
namespace orvane::inventory {

// The footer of the inventory profiles: the moment of printing ("General
// Date") on the left and the user id on the right.
struct ProfileFooter {
    QString userId;
    QDateTime printedAt;
};

// Lays the contract's profile into doc (started afresh and ended). The
// covered items are read through database when it is given; a failing read
// prints the items table's caption row alone.
void LayOutContractProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                           const ProfileFooter& footer);

// Lays the licence's profile into doc; the product's description and the
// supplier's name are looked up through database when it is given.
void LayOutLicenseProfile(print::Document& doc, const ProfileRecordReader& record, db::Database* database,
                          const ProfileFooter& footer);

} // namespace orvane::inventory
