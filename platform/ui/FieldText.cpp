#include "FieldText.h"

#include "db/JetValue.h"

namespace ui {

QString FieldText::ToText(const QVariant& value, db::FieldType type)
{
    return db::jet::ToJetText(value, type);
}

QVariant FieldText::FromText(const QString& text, db::FieldType type)
{
    if (text.isEmpty())
        return QVariant();
    if (type == db::FieldType::Boolean) {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("-1") || t == QLatin1String("on"))
            return qint64(-1);
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0") || t == QLatin1String("off"))
            return qint64(0);
    }
    // The database layer reads numbers and dates from their text and
    // refuses what does not read.
    return text;
}

} // namespace ui
