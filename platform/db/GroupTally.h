#pragma once

#include <QVariant>
#include <vector>

struct sqlite3;

namespace db {

// The SQL aggregate orvane_tally(key1, key2, value, ...) that every
// connection has. It groups the rows it is given by the two keys in a hash
// table, so a million rows group in one pass without the sort that GROUP BY
// makes, and returns one blob with every group's keys, its row count and the
// sums of its values (a Null value adds 0). Keys compare by their text,
// exactly (letter case counts); a Null key is a group of its own. ReadTally
// turns the blob back into groups, in no particular order.
struct TallyGroup {
    QVariant key1;              // a null QVariant for a Null key, else the key's text
    QVariant key2;
    long long count = 0;
    std::vector<double> sums;   // one per value argument
};
std::vector<TallyGroup> ReadTally(const QVariant& aggregateResult);

// For the layer: installs orvane_tally on a connection.
void RegisterGroupTally(sqlite3* handle);

} // namespace db
