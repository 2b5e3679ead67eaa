#pragma once

#include "DataControl.h"
#include "db/TableDef.h"

#include <QPointer>
#include <QString>
#include <QVariant>

class QWidget;

namespace ui {


// What every bound control has: the data control it is bound to, its data
// field, the changed flag (set when the user or code changes the shown
// value, cleared when a record is shown) and a maximum length (0 = none).
// A mix-in of the bound widgets; the widget owns it. GUI thread only.
class BoundControl {
public:
    virtual ~BoundControl();

    DataControl* DataSource() const { return m_source; }
    void SetDataSource(DataControl* source);
    QString DataField() const { return m_field; }
    void SetDataField(const QString& field) { m_field = field; }
    bool DataChanged() const { return m_changed; }
    void SetDataChanged(bool changed) { m_changed = changed; }
    int MaxLength() const { return m_maxLength; }
    virtual void SetMaxLength(int length) { m_maxLength = length; }

    virtual QWidget* Widget() = 0;
    // The value for the record: a null QVariant when the box is empty.
    virtual QVariant BoundValue() const = 0;
    // Shows a record's value (Null shows empty) and clears DataChanged.
    virtual void ShowValue(const QVariant& value, db::FieldType type) = 0;

    // The bound control behind a widget, or nullptr.
    static BoundControl* From(QWidget* widget);

protected:
    // Widgets call this from their change signals.
    void MarkChanged();
    // While set, changes come from ShowValue and do not count.
    bool m_showing = false;

private:
    QPointer<DataControl> m_source;
    QString m_field;
    bool m_changed = false;
    int m_maxLength = 0;
};

} // namespace ui
