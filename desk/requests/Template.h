#pragma once

#include "common/RecordWindow.h"

#include <QString>
#include <array>

class QPushButton;
class QTabWidget;

namespace ui {
class BoundCombo;
class BoundMemo;
class BoundText;
class DataControl;
class Grid;
class MdiForm;
}

namespace orvane {


// "Manage Templates": the request templates, named and partly filled
// requests that the request window applies to new requests, each with its
// pre-defined activities. A record window of the common frame over
// Templates; its rules (deleting, renaming, numbering the activities) are
// plain functions of RequestTemplates.h.
//
// The window exists once; open it with ShowTemplateWindow. GUI thread only.
class Template : public RecordWindow {
    Q_OBJECT
public:
    explicit Template(QWidget* parent = nullptr);
    ~Template() override;

    void ShowAllTemplates();
    // The frame's add, save and delete (toolbar 0, 1, 7): a template is
    // stored under the name typed; its activities go with it and follow a
    // new name.
    void AddNewTemplate() { AddNewRecord(); }
    bool SaveTemplate() { return SaveRecord(); }
    void DeleteTemplate() { DeleteRecord(); }
    // Toolbar button 5.
    void SendTemplateMessage();
    // Toolbar button 4: the stored template's profile, straight to the
    // current printer.
    void PrintTemplate();
    // The activity buttons: 0 add, 1 edit, 2 delete.
    void ActivityAction(int index);
    // The activity grid on the current template's activities.
    void LoadActivities();
    // The name the current template is stored under ("" for a new one).
    QString StoredName() const;

    ui::BoundText* TemplateName() const { return m_templateName; }
    ui::BoundText* EntryDate() const { return m_entryDate; }
    ui::BoundCombo* SystemCode() const { return m_systemCode; }
    ui::BoundCombo* ProductCode() const { return m_productCode; }
    ui::BoundMemo* Description() const { return m_description; }
    ui::BoundCombo* RequestType() const { return m_requestType; }
    ui::BoundCombo* Priority() const { return m_priority; }
    ui::BoundCombo* CurrentStatus() const { return m_currentStatus; }
    ui::BoundCombo* WorkGroup() const { return m_workGroup; }
    ui::BoundCombo* Personnel() const { return m_personnel; }
    ui::BoundMemo* AllocateNotes() const { return m_allocateNotes; }
    ui::BoundCombo* ResolutionCode() const { return m_resolutionCode; }
    ui::BoundMemo* Resolution() const { return m_resolution; }
    QTabWidget* SSTab1() const { return m_tabs; }
    ui::Grid* TDBGrid1() const { return m_grid1; }
    ui::DataControl* Data2() const { return m_data2; }
    QPushButton* ActivityButton(int index) const { return m_activityButton.at(size_t(index)); }

    // The message of a save without a name.
    static QString NameRequiredText();

protected:
    void ShowAllRecords() override;
    void FirstActivation() override;
    void RecordShown() override;
    void NewRecordStarted() override;
    void SaveFinished(bool stored) override;
    void PrintRecord() override { PrintTemplate(); }
    void SendRecordMessage() override { SendTemplateMessage(); }

private:
    void BuildControls();
    // True when the activities can be reached: the template is stored.
    bool HasStoredName();

    ui::BoundText* m_templateName = nullptr;
    ui::BoundText* m_entryDate = nullptr;
    ui::BoundCombo* m_systemCode = nullptr;
    ui::BoundCombo* m_productCode = nullptr;
    ui::BoundMemo* m_description = nullptr;
    ui::BoundCombo* m_requestType = nullptr;
    ui::BoundCombo* m_priority = nullptr;
    ui::BoundCombo* m_currentStatus = nullptr;
    ui::BoundCombo* m_workGroup = nullptr;
    ui::BoundCombo* m_personnel = nullptr;
    ui::BoundMemo* m_allocateNotes = nullptr;
    ui::BoundCombo* m_resolutionCode = nullptr;
    ui::BoundMemo* m_resolution = nullptr;
    QTabWidget* m_tabs = nullptr;
    ui::Grid* m_grid1 = nullptr;
    ui::DataControl* m_data2 = nullptr;
    std::array<QPushButton*, 3> m_activityButton{};
};

// Shows the template window in main (loading it when it is not open) and
// brings it forward; without main it shows on its own (tests).
Template* ShowTemplateWindow(ui::MdiForm* main);
// The window when it is open, else nullptr.
Template* OpenTemplateWindow();
// Enters the template window in the main window's menu and the listings.
void RegisterTemplateWindows();

} // namespace orvane
