#pragma once

#include "ui/Form.h"

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace orvane {

// "Set Mandatory Fields": the Required flag of every column of a chosen
// table, flipped line by line and written at Save. Needs the administration
// right. Modal; owned by its opener.
class Mandatory : public ui::Form {
    Q_OBJECT
public:
    explicit Mandatory(QWidget* parent = nullptr);

    void LoadTableList();
    void TableClicked();
    void LineClicked(QListWidgetItem* line);
    void SaveClicked();
    void CancelClicked();

protected:
    void Load() override;
    void FirstActivate() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    QComboBox* m_tables;
    QListWidget* m_columns;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

} // namespace orvane
