#pragma once

#include "ui/Form.h"

#include <QPointer>
#include <QString>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;

namespace ui {
class BoundCombo;
class BoundLabel;
class BoundMemo;
class DataControl;
}

namespace orvane::useraccess {

// What tells the two registration windows apart.
struct RegistrationKind {
    const char* name;              // the window's name
    const char* caption;
    const char* table;             // Data1's design record source and the counter's name
    const char* keyColumn;         // numbered from the counter when the row is saved
    const char* dateColumn;        // the moment the row is raised
    const char* descriptionColumn; // where Description goes
    const char* validationTitle;
    const char* failureText;       // the first line of the save-failure message
    const char* failureTitle;
};

// The window where an end user registers one new row (a request or a
// requisition): a fixed dialog over Data1 whose activation begins one new
// row with the user's id, the moment, the status "new" and the user's
// defaults. "&Register" validates, numbers the row from the counter and
// saves it; "&Cancel" writes nothing. A save that fails (the counter
// included) is reported, its number is given back and the window stays
// open with the row pending, so that "&Register" may be pressed again. The
// pending row is written only by "&Register". The user id comes from the
// tag of the window it was opened from. GUI thread only.
class Registration : public ui::Form {
    Q_OBJECT
public:
    ~Registration() override;

    ui::DataControl* Data1() const { return m_data; }
    ui::BoundLabel* userid() const { return m_userId; }
    ui::BoundLabel* requested() const { return m_requested; }
    ui::BoundLabel* currentstatus() const { return m_status; }
    ui::BoundLabel* contact() const { return m_contact; }
    ui::BoundCombo* Priority() const { return m_priority; }
    ui::BoundCombo* Department() const { return m_department; }
    ui::BoundCombo* SubDept() const { return m_subDept; }
    ui::BoundCombo* Location() const { return m_location; }
    ui::BoundMemo* Description() const { return m_description; }
    QPushButton* Register() const { return m_register; }
    QPushButton* Cancelf() const { return m_cancel; }

    // The number the last "&Register" saved the row under (0: none yet).
    qint32 SavedNumber() const { return m_savedNumber; }

    // Register: true when the row was saved and the window unloaded.
    bool RegisterRow();
    void CancelRow();

protected:
    Registration(const RegistrationKind& kind, ui::Form* owner);

    // The window's rule: a control that must not be empty and its message.
    struct Rule {
        QWidget* control;
        const char* message;
    };
    // The window's rules in the order they are checked; the first failing
    // one is shown.
    virtual std::vector<Rule> Rules() const = 0;
    // The lists to fill: each control with column 0 of its table.
    struct List {
        QWidget* control;
        const char* table;
    };
    virtual std::vector<List> Lists() const = 0;
    // The user's defaults from the Users row (by position) beyond the
    // department, sub-department and location; nothing when there is no row.
    virtual void SetUserDefaults(const QVariantList& user) = 0;
    // Where the focus goes when the new row has begun.
    virtual QWidget* FirstField() const = 0;

    // A captioned field, on the row below the ones before it; the user id
    // row (with the contact beside it) is the first.
    void AddField(const QString& caption, QWidget* field);
    // A list bound to column, not yet on the window.
    ui::BoundCombo* MakeList(const QString& name, const char* column);
    QString UserId() const;

    void Load() override;
    void FirstActivate() override;

private:
    bool Validate();
    void Fail(const QString& reason, qint32 number);
    void LoadLists();

    const RegistrationKind& m_kind;
    QPointer<ui::Form> m_owner;
    ui::DataControl* m_data = nullptr;
    ui::BoundLabel* m_userId = nullptr;
    ui::BoundLabel* m_requested = nullptr;
    ui::BoundLabel* m_status = nullptr;
    ui::BoundLabel* m_contact = nullptr;
    ui::BoundCombo* m_priority = nullptr;
    ui::BoundCombo* m_department = nullptr;
    ui::BoundCombo* m_subDept = nullptr;
    ui::BoundCombo* m_location = nullptr;
    ui::BoundMemo* m_description = nullptr;
    QPushButton* m_register = nullptr;
    QPushButton* m_cancel = nullptr;
    QGridLayout* m_fields = nullptr;
    bool m_registering = false;
    qint32 m_savedNumber = 0;
};

} // namespace orvane::useraccess
