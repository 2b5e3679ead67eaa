/*
 * Carries a yes/no field through a check box; ShowValue raises m_showing around setChecked so that
 * the toggled signal does not mark the field changed.
 */
#include "BoundCheck.h"

namespace ui {

BoundCheck::BoundCheck(QWidget* parent) : QCheckBox(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { MarkChanged(); });
}

QVariant BoundCheck::BoundValue() const { return qint64(isChecked() ? -1 : 0); }

void BoundCheck::ShowValue(const QVariant& value, db::FieldType type)
{
    m_showing = true;
    setChecked(!value.isNull() && value.toLongLong() != 0);
    m_showing = false;
    SetDataChanged(false);
}

} // namespace ui
