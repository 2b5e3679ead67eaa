#pragma once

#include "BoundControl.h"

#include <QCheckBox>

namespace ui {

// A bound check box over a yes/no field: checked stores -1 (True),
// unchecked 0; Null shows unchecked.
class BoundCheck : public QCheckBox, public BoundControl {
    Q_OBJECT
public:
    explicit BoundCheck(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QVariant BoundValue() const override;
    void ShowValue(const QVariant& value, db::FieldType type) override;
    // 1 checked, 0 unchecked, as the check box's Value reads.
    int Value() const { return isChecked() ? 1 : 0; }
    void SetValue(int value) { setChecked(value != 0); }
};

} // namespace ui
