#pragma once

#include "desk/listings/EntryFormBuilder.h"
#include "ui/Form.h"

class QScrollArea;

namespace ui {
class DataControl;
}

namespace orvane {

class ListToolbar;

// The form editor of one lookup table: one record at a time in a form whose
// controls are built at the first activation from the table's fields and
// its Table_Columns rows, with link labels beside the codes and find
// buttons, under the list windows' toolbar (add, save, delete, find,
// filter, print, refresh). Its load binds Data1 to CurrentTableName and
// takes the table as its tag; the opener sets caption and help context.
// The field panel scrolls when the fields do not fit. GUI thread only.
class FormEntry : public ui::Form {
    Q_OBJECT
public:
    explicit FormEntry(QWidget* parent = nullptr);
    ~FormEntry() override;

    ui::DataControl* Data1() const { return m_data; }
    ListToolbar* Toolbar() const { return m_toolbar; }
    QWidget* FieldPanel() const { return m_panel; }
    const EntryFormControls& Controls() const { return m_controls; }

    // The toolbar's actions, by button index 0 to 6.
    void StartNewRecord();
    bool SaveCurrentRecord();
    bool DeleteCurrentRecord();
    void SearchRecords();
    bool FilterRecordList();
    bool PrintListing();
    void RefreshRecords();
    bool ShowRecordCount();

    void ShowComboLink(int index);
    void ShowExtLink(int index);
    void ExtButtonClicked(int index);

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void ButtonPressed(int index);
    void BuildForm();
    void ShowDataError(int number, const QString& text, bool& showDefault);

    ListToolbar* m_toolbar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_panel = nullptr;
    ui::DataControl* m_data = nullptr;
    EntryFormControls m_controls;
    QString m_lastFilter;
    int m_count = 0;
};

} // namespace orvane
