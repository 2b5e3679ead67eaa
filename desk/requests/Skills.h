#pragma once

#include "ui/Form.h"

class QLineEdit;
class QPushButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// "Personnel Skills": the support staff with their skills, searched for a
// word; each person found is offered for the request ("Allocate Request").
// The caller shows it modally and reads the tag: the chosen person's Name,
// "" after Cancel; then unloads it. GUI thread only.
class Skills : public ui::Form {
    Q_OBJECT
public:
    explicit Skills(QWidget* parent = nullptr);
    ~Skills() override;

    QLineEdit* searchstring() const { return m_search; }
    QPushButton* Searchf() const { return m_searchButton; }
    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    QPushButton* Selectf() const { return m_select; }
    QPushButton* Cancelf() const { return m_cancel; }

    void SearchSkills();
    void SelectPerson();
    void CancelSkills();

protected:
    void Load() override;
    void Activate() override;

private:
    bool CurrentMatches(const QString& upper) const;

    QLineEdit* m_search = nullptr;
    QPushButton* m_searchButton = nullptr;
    ui::DataControl* m_data = nullptr;
    ui::Grid* m_grid = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_found = false;
};

} // namespace orvane
