#include "common/Session.h"

#include <QDir>

namespace orvane {

Session& session()
{
    static Session s;
    return s;
}

QString DatabaseFile(const QString& folder)
{
    // No folder is the root, as "\orvane3.mdb" is on Windows: never the
    // working directory's file.
    if (folder.isEmpty())
        return QStringLiteral("/orvane3.mdb");
    return QDir(folder).filePath(QStringLiteral("orvane3.mdb"));
}

} // namespace orvane
