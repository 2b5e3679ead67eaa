#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace db {
class Database;
}

namespace bench {

// A benchmark's database of the suite's tables under the temporary folder
// orvane-bench-<name>/<size>.
struct SampleDatabase {
    std::shared_ptr<db::Database> database;
    QString folder;
};

// Built on first use by fill, in one transaction, then marked built, so
// later runs reuse it (delete the folder to build it again); kept open,
// one connection a name and size, for the program's life.
SampleDatabase Sample(const QString& name, int size, const std::function<void(db::Database&)>& fill);

// A fresh desk session on the sample as the user "bench"; the windows'
// data controls share its connection.
void UseInSession(const SampleDatabase& sample);

} // namespace bench
