#pragma once

#include "BoundControl.h"

#include <QLineEdit>

namespace ui {

// A bound text box. Shows the field in its display form (FieldText); an
// empty box stores Null. MaxLength limits what can be typed.
class BoundText : public QLineEdit, public BoundControl {
    Q_OBJECT
public:
    explicit BoundText(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QVariant BoundValue() const override;
    void ShowValue(const QVariant& value, db::FieldType type) override;
    void SetMaxLength(int length) override;

private:
    db::FieldType m_type = db::FieldType::Text;
};

} // namespace ui
