#include "DbError.h"

namespace db {

Error::Error(int number, const QString& text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(text)
{
}

QString Error::message() const
{
    return QStringLiteral("%1 (%2).").arg(m_text).arg(m_number);
}

} // namespace db
