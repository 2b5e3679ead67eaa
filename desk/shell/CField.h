#pragma once

#include "ui/Form.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace orvane {

// "Custom Field Maintenance": lists, adds and deletes the custom columns of
// a data entity. Everyone may look; adding and deleting change the shared
// database's structure and need the administration right. Modal; owned by
// its opener.
class CField : public ui::Form {
    Q_OBJECT
public:
    explicit CField(QWidget* parent = nullptr);

    // The table of the chosen entity; empty while none is chosen.
    QString CurrentTable;

    void ListCustomFields();
    void EntityClicked();
    void AddClicked();
    void DeleteClicked();

protected:
    void Load() override;
    void FirstActivate() override;

private:
    QComboBox* m_entities;
    QListWidget* m_fields;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_close;
};

} // namespace orvane
