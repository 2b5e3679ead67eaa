#pragma once

#include "ui/Form.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QHBoxLayout;
class QToolButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

// What one record window is: its table and caption, its key, its size and
// its toolbar. Everything else of the frame is the same for every window.
struct RecordWindowSetup {
    QString name;               // object name: "SRequest", "Iitems"...
    QString table;              // the window's tag and CurrentTableName
    QString caption;
    double widthTwips = 7905;
    double heightTwips = 5610;
    QString keyField;           // field 0 of the record set
    bool numericKey = true;     // keys compared as whole numbers, else as texts
    // toolbutton(i) for i in 0..tips.size()-1; tips[i] is its tool tip.
    QStringList toolTips;
    // The order of the buttons on screen (indexes); empty: index order.
    std::vector<int> toolbarOrder;  // -1 leaves a gap between groups
    // A filter run without criteria empties the caption and gives the pale
    // bar; windows without this show the statement in yellow every time.
    bool clearedFilterIsPale = true;
    // The settings section of each grid whose layout the window keeps.
    struct GridLayoutEntry {
        ui::Grid* grid = nullptr;
        QString section;
    };
};

// The frame of the desk program's record windows (requests, completed
// requests, templates, items, contracts, licences, orders, requisitions).
//
// It owns the life cycle: load (CurrentTableName, binding, size, field
// lengths, the show-all hook), the first activation (grid layouts, the
// window's own work, engine idle, the move to the last record unless an
// opener named a key, the activated flag), reposition (the status caption
// emptied, the window's hook), the validate event (passed to the window's
// key rule), the toolbar dispatched by button index (a button acts when it
// goes down and is released afterwards), find, filter, refresh, undo, the
// grid layouts saved at query-unload, and the one rule for another user's
// change or delete of the current record (message, refresh).
//
// A window builds its controls in its constructor, bound to Data1(), adds
// its grids with KeepGridLayout() and overrides the hooks it needs.
// GUI thread only.
class RecordWindow : public ui::Form {
    Q_OBJECT
public:
    ~RecordWindow() override;

    const RecordWindowSetup& Setup() const { return m_setup; }
    ui::DataControl* Data1() const { return m_data1; }
    QWidget* Toolbar() const { return m_toolbar; }
    QToolButton* toolbutton(int index) const;
    int ToolButtonCount() const { return int(m_buttons.size()); }

    // Set at the end of the first activation, cleared at load and when the
    // window is about to unload.
    bool WindowActivated() const { return m_activated; }

    // The opener protocol: an opener that shows the window and then looks
    // for a record sets this key first, so that the first activation does
    // not move away to the last record. The first activation empties it.
    virtual QString OpenerKey() const { return m_openerKey; }
    virtual void SetOpenerKey(const QString& key) { m_openerKey = key; }

    // Jet criteria that find the record whose key equals key, the key taken
    // as a value (a number for numeric keys, a quoted text otherwise); empty
    // when no record can have that key (a numeric key that is no whole
    // number).
    QString KeyCriteria(const QString& key) const;
    // Finds the first record with that key; false when none matched (the
    // window stays where it was) or the key can match nothing.
    bool GoToKey(const QString& key);
    // The key of the current record as text; "" for a new record.
    QString CurrentKey() const;
    bool IsAdding() const;
    int RecordCountHint() const;

    // The toolbar's common actions.
    void SearchRecords();
    void FilterRecordList();
    void RefreshRecordList();
    void UndoChanges();

    // Data1 on a new record source (table name or statement), refreshed.
    void SetRecordSourceAndRefresh(const QString& source);

    // The name of the saved filter last run in this window.
    QString LastFilterName() const { return m_lastFilter; }

    // Runs step; a database error is reported by the window's rule (another
    // user's change or delete: the message and a refresh; anything else:
    // the engine's message). False when step failed.
    bool Guarded(const std::function<void()>& step);
    // The rule itself, also for errors caught elsewhere.
    void ReportDataError(int number, const QString& text);

    // Whether the current record is still in the table as it was shown:
    // 0, db::err::RecordDeleted or db::err::ChangedByAnotherUser.
    int CheckRecordAsShown() const;
    // True once after a validate step that the frame refused because
    // another user had changed or deleted the record (already reported).
    bool TakeConcurrencyRefusal();

    static QColor PaleFilterColour() { return QColor(255, 255, 192); }
    static QColor FilterColour() { return QColor(255, 255, 0); }

protected:
    RecordWindow(RecordWindowSetup setup, QWidget* parent);

    // Hooks. Load: the records the window shows after loading (default: the
    // whole table).
    virtual void ShowAllRecords();
    // Window work of the first activation, before the move to the last
    // record.
    virtual void FirstActivation() {}
    // After the first activation has set the activated flag.
    virtual void AfterFirstActivation() {}
    // Another record became current (the caption is already emptied unless
    // KeepCaptionOnReposition()).
    virtual void RecordShown() {}
    virtual bool KeepCaptionOnReposition() const { return false; }
    // The key rule: the validate event of Data1.
    virtual void ValidateRecord(int& action, bool& save) {}
    // A record was stored through Data1 (wasNew for an added one).
    virtual void RecordStored(const QByteArray& bookmark, bool wasNew) {}
    // A toolbar button went down; the frame releases it afterwards.
    virtual void ToolbarAction(int index) {}
    // The message for another user's change or delete of the current record.
    virtual QString ChangedByAnotherUserText() const;
    // Undo on a record that has never been stored.
    virtual void UndoNewRecord();

    // The grids whose layouts are loaded at the first activation and saved
    // at query-unload, each in its settings section.
    void KeepGridLayout(ui::Grid* grid, const QString& section);

    void Load() override;
    void FirstActivate() override;
    void QueryUnload(bool& cancel, ui::UnloadMode mode) override;

    // The toolbar row, for windows that add their own widgets beside it.
    QHBoxLayout* ToolbarLayout() const { return m_toolbarLayout; }

private:
    void OnToolButton(int index, bool down);
    void OnValidate(int& action, bool& save);
    void OnReposition();
    void OnDataError(int number, const QString& text, bool& showDefault);

    void TakeSnapshot();

    RecordWindowSetup m_setup;
    // The current record's key and values as they were shown.
    QVariant m_shownKey;
    QVariantList m_shownValues;
    ui::DataControl* m_data1 = nullptr;
    QWidget* m_toolbar = nullptr;
    QHBoxLayout* m_toolbarLayout = nullptr;
    std::vector<QToolButton*> m_buttons;
    std::vector<RecordWindowSetup::GridLayoutEntry> m_grids;
    bool m_activated = false;
    bool m_reporting = false;
    bool m_concurrencyRefused = false;
    QString m_openerKey;
    QString m_lastFilter;
};

} // namespace orvane
