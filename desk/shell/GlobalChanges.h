#pragma once

#include "ui/Form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvane {

// "Replace": replaces a value in one column of every matching row of a
// table. Needs the administration right. Modal; owned by its opener.
class GlobalChanges : public ui::Form {
    Q_OBJECT
public:
    explicit GlobalChanges(QWidget* parent = nullptr);

    void TableClicked();
    void RunClicked();

protected:
    void Load() override;
    void FirstActivate() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    void Unload(bool& cancel) override;

private:
    QComboBox* m_table;
    QComboBox* m_field;
    QLineEdit* m_old;
    QLineEdit* m_new;
    std::array<QCheckBox*, 2> m_options{};
    QPushButton* m_run;
    QLabel* m_status;
};

} // namespace orvane
