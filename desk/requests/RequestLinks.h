#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace db {
class Database;
}

// Links between outstanding requests: requests that share a non-empty
// LinkId in Current_Requests belong together, and closing one offers to
// close the others (RequestClose.h). Plain functions without a window.
namespace orvane::requests {

// A link key made from `random` (numbers from 0 up to 1): five pieces, each
// the number times 100 as a whole number of at least two digits (99.5 and
// above give "100"), joined and cut to the first 10 characters.
QString MakeLinkId(const std::function<double()>& random);

struct LinkOutcome {
    QString linkId;   // the key given; "" when nothing was linked
    int linked = 0;   // requests that took it (one gone meanwhile is passed over)
    QString error;    // the database's text when the links could not be set
};

// Gives every request of `numbers` one new link key. The key is drawn, made
// sure to be held by no outstanding or completed request, and written in
// one short write transaction, so two programs linking at the same moment
// never share a key by chance. `random` draws the key's numbers; empty: the
// program's own generator, seeded by the system.
LinkOutcome LinkRequests(db::Database& database, const std::vector<qint32>& numbers,
                         std::function<double()> random = {});

// Empties the link key of every request of `numbers`, each on its own; one
// that cannot be changed is passed over. Returns how many were cleared.
int ClearRequestLinks(db::Database& database, const std::vector<qint32>& numbers);

} // namespace orvane::requests
