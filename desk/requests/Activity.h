#pragma once

#include "ui/Form.h"

#include <QByteArray>
#include <QString>

class QPushButton;

namespace db {
class Recordset;
}
namespace ui {
class BoundCombo;
class BoundLabel;
class BoundMemo;
class BoundText;
class DataControl;
}

namespace orvane {

// Request Activity Details: adds or edits one activity of a request, on a
// clone of the caller's activity list so both share rows and bookmarks.
//
// The caller loads it; sets its tag ("Add" or "Edit"), the tags of the
// RequestNo and ActivityNo labels (request and activity number), for an add
// the proposed work group and person, DialogValues(10) ("Current" from the
// request window, "Complete" from the completed-requests window) and the
// list with SetCallerList; then shows it modally. Save stores the row and
// unloads; a failed store keeps the dialog open with its values. Cancel
// drops the add or edit. Deleted on unload. GUI thread.
class Activity : public ui::Form {
    Q_OBJECT
public:
    explicit Activity(QWidget* parent = nullptr);

    // The caller's activity list; for "Edit" its current row is the one
    // edited. It must outlive the dialog.
    void SetCallerList(const db::Recordset* list) { m_callerList = list; }
    void SetProposedAllocation(const QString& workGroup, const QString& personnel);

    ui::DataControl* Data1() const { return m_data; }
    ui::BoundLabel* RequestNo() const { return m_requestNo; }
    ui::BoundLabel* ActivityNo() const { return m_activityNo; }
    ui::BoundText* DateTime() const { return m_dateTime; }
    ui::BoundCombo* WorkGroup() const { return m_workGroup; }
    ui::BoundCombo* Personnel() const { return m_personnel; }
    ui::BoundMemo* Description() const { return m_description; }
    ui::BoundText* Duration() const { return m_duration; }
    ui::BoundText* ChargeRate() const { return m_chargeRate; }
    ui::BoundText* Scheduled() const { return m_scheduled; }
    ui::BoundText* Completed() const { return m_completed; }
    QPushButton* SaveDetails() const { return m_save; }
    QPushButton* Cancelf() const { return m_cancel; }

    // Fills the work-group and personnel lists from their tables.
    void LoadActivityLists();

protected:
    void Load() override;
    void Activate() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PersonnelChanged();
    void DateTimeLostFocus();
    void OptionalDateLostFocus(ui::BoundText* box);
    void AmountLostFocus(ui::BoundText* box);
    void RefuseDate(ui::BoundText* box);
    void SaveClicked();
    void CancelClicked();
    void Idle();

    const db::Recordset* m_callerList = nullptr;
    QString m_proposedWorkGroup;
    QString m_proposedPersonnel;

    ui::DataControl* m_data;
    ui::BoundLabel* m_requestNo;
    ui::BoundLabel* m_activityNo;
    ui::BoundText* m_dateTime;
    ui::BoundCombo* m_workGroup;
    ui::BoundCombo* m_personnel;
    ui::BoundMemo* m_description;
    ui::BoundText* m_duration;
    ui::BoundText* m_chargeRate;
    ui::BoundText* m_scheduled;
    ui::BoundText* m_completed;
    QPushButton* m_save;
    QPushButton* m_cancel;
    bool m_refusing = false;
    bool m_closing = false;
};

} // namespace orvane
