/*
 * Builds the error object, keeping its text both as the standard exception string and as a
 * QString, and picks a refused column's name out of that text by pattern.
 */
#include "DbError.h"

#include <QRegularExpression>

namespace db {

Error::Error(int number, const QString& text)
    : std::runtime_error(text.toStdString()), m_number(number), m_text(text)
{
}

QString Error::message() const
{
    return QStringLiteral("%1 (%2).").arg(m_text).arg(m_number);
}

QString Error::RequiredField() const
{
    if (m_number != err::FieldRequired && m_number != err::ZeroLengthNotAllowed)
        return QString();
    static const QRegularExpression named(QStringLiteral("'([^']+)'"));
    const QRegularExpressionMatch match = named.match(m_text);
    if (!match.hasMatch())
        return QString();
    const QString name = match.captured(1);
    const qsizetype dot = name.indexOf(u'.');
    // 'Orders.Code' gives Code; a quoted name with no dot comes back whole.
    return dot < 0 ? name : name.mid(dot + 1);
}

} // namespace db
