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
    return QDir(folder).filePath(QStringLiteral("orvane3.mdb"));
}

} // namespace orvane
