// The suite's text order as a loadable SQLite extension, for tools outside
// the suite that read or change its files:
//   sqlite3 orvane3.mdb -cmd ".load /path/to/libjettext"
// It registers the same JETTEXT collation the layer registers on its own
// connections, so the text columns' indexes are read and kept in one order.

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "db/TextCollation.h"

namespace {

int Collate(void*, int na, const void* a, int nb, const void* b)
{
    return db::detail::CompareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int sqlite3_jettext_init(sqlite3* db, char** error,
                                                                          const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    return sqlite3_create_collation_v2(db, db::detail::TextCollationName, SQLITE_UTF8, nullptr, Collate, nullptr);
}
