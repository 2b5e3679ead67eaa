/*
 * Fills the box with today's date and rewrites a recognised date in one format, both through the
 * same Jet formatting, when focus leaves.
 */
#include "chargeback/DateBox.h"

#include "db/JetValue.h"

namespace chargeback {

QString ShortDateToday()
{
    return db::jet::Format(db::jet::WallClock(db::jet::Now().date()), QStringLiteral("Short Date"));
}

DateBox::DateBox(const QString& name, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(name);
    setMaxLength(10);
    SetToday();
}

void DateBox::SetToday()
{
    setText(ShortDateToday());
}

void DateBox::Tidy()
{
    const QString typed = text().trimmed();
    if (typed.isEmpty()) {
        SetToday();
        return;
    }
    const auto date = db::jet::ParseDate(typed);
    if (date && date->isValid())
        setText(db::jet::Format(db::jet::WallClock(date->date()), QStringLiteral("Short Date")));
}

void DateBox::focusOutEvent(QFocusEvent* event)
{
    // Runs before the base handler, which emits editingFinished, so slots on that signal read the
    // tidied text.
    Tidy();
    QLineEdit::focusOutEvent(event);
}

} // namespace chargeback
