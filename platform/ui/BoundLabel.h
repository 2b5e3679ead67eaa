#pragma once

#include "BoundControl.h"

#include <QLabel>

namespace ui {

// A bound label. The program writes its caption with SetCaption, which
// counts as a change, so the caption is stored with the record.
class BoundLabel : public QLabel, public BoundControl {
    Q_OBJECT
public:
    explicit BoundLabel(QWidget* parent = nullptr);
    QWidget* Widget() override { return this; }
    QVariant BoundValue() const override;
    void ShowValue(const QVariant& value, db::FieldType type) override;
    void SetCaption(const QString& caption);
    QString Caption() const { return text(); }
    QString Tag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }

private:
    db::FieldType m_type = db::FieldType::Text;
    QString m_tag;
};

} // namespace ui
