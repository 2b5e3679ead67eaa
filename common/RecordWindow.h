#pragma once

#include "ui/Form.h"

#include <QByteArray>
#include <QColor>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <vector>

class QHBoxLayout;
class QLineEdit;
class QTabWidget;
class QToolButton;

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

class RecordToolTip;

// Where a tip stands beside its button (see RecordToolTip).
enum class TipPlace {
    RightOfPointer,     // toolbar buttons: starts 120 twips right of the pointer
    EndsAtPointer,      // buttons on a tab: ends at the pointer
    EndsLeftOfPointer,  // buttons on the window beside a grid: ends 60 twips left of it
};

// One tip of a record window: its kind (1..), the Qt object name of its
// button ("toolbutton(0)", "ConnectButton(1)", "olebutton"), its text (with
// its leading blank), its width in twips and its place.
struct RecordTipSpec {
    int kind = 0;
    QString button;
    QString text;
    double width = 0;
    TipPlace place = TipPlace::RightOfPointer;
};

// Rows of another table that belong to a record and go with it (Delete),
// or that only name it and are let go (Clear: their key column emptied,
// as the items of a deleted contract). With followsRename a save that
// changes the record's key moves the rows to the new key in the same
// transaction (a template's activities).
struct RecordChildRows {
    enum class Action { Delete, Clear };
    QString table;
    QString keyColumn;
    Action action = Action::Delete;
    bool followsRename = false;
};

// A box of the window that FillUserDetails fills from the user's row.
struct UserDetailBox {
    int column = 0;          // position in Users
    QString box;             // Qt object name of a bound combo or text box
    bool onlyWhenNotEmpty = false;
};

// A grid whose layout the window loads at its first activation from a
// settings section, and saves at query-unload when `saved`.
struct NamedGridLayout {
    QString grid;            // Qt object name of the ui::Grid
    QString section;
    bool saved = true;
};

// What one record window is: its table and caption, its key, its size, its
// toolbar, and every value by which the record windows differ (the standard
// five take theirs from StandardRecordWindow(), RecordWindowKinds.h).
// Everything else of the frame is the same for every window.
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
    // Under the user-support login the window shows only the login's rows of
    // its table, also through its filter, although the table is not one of
    // the restricted ones.
    bool loginRestricted = false;
    // The title of the message about another user's change or delete;
    // empty: the window's caption.
    QString dataErrorTitle;
    // The settings section of each grid whose layout the window keeps.
    struct GridLayoutEntry {
        ui::Grid* grid = nullptr;
        QString section;
    };

    // ---- The key rule and the records shown (StandardKeyRule) ----
    // Object name of the bound key box (its text decides whether the record
    // still needs a key); empty: field 0 of the record decides.
    QString keyBox;
    // The counter whose next number a new record takes at its first write;
    // empty: the user types the key (an empty key is refused on saving).
    QString counter;
    // How the drawn number is written: "000000" gives 000042; empty: the
    // number itself (numeric keys).
    QString keyFormat;
    // The counter a failed save gives a drawn number back to (empty: none);
    // a new record dropped after its number was drawn gives it back too.
    QString returnCounter;
    // A counter behind the table: numbers already in the table are passed
    // over when one is drawn, and a store that still meets a duplicate key
    // takes the counter's following numbers (the request windows).
    bool takenNumbersPassedOver = false;
    // The key box shows a drawn key at once; else only once the record is
    // stored (the request number label: a request is new while it is empty).
    bool drawnKeyShownAtOnce = true;
    // ShowAll(): the statement; empty: the whole table. With
    // showAllLoginFilter the user-support login keeps only its rows (the
    // value bound, the column checked against the table).
    QString showAllStatement;
    bool showAllLoginFilter = false;
    // The load lists the records through ShowAll() (else the whole table).
    bool showAllAtLoad = false;
    // The first activation starts a new record when the list is empty.
    bool newRecordWhenEmpty = false;
    // The first activation moves to the last record (unless an opener named
    // a key); the request windows and the standard five all do.
    bool moveLastAtFirstActivation = true;
    // The caption stays when another record is shown (Contracts).
    bool keepCaptionOnReposition = false;

    // ---- Save and delete (SaveRecord, DeleteRecord) ----
    // "Item": "Item 000042 saved.", "Item 000042 deleted."
    QString noun;
    // "inventory item": "An error occurred while trying to save the current
    // inventory item." Every failed save says so, titled saveTitle.
    QString saveFailedNoun;
    QString saveTitle;          // "Save Item"
    // "item": "Deleting item: 000042 from database." titled deleteTitle.
    QString deleteNoun;
    QString deleteTitle;        // "Delete Item"
    // Shown when a window without a counter is saved with an empty key.
    QString keyRequiredText;
    // After every save the window goes to the first record whose key is at
    // least the saved one (the request windows); else it finds the saved
    // key again only after storing a new or keyless record.
    bool findAtOrAfterEverySave = false;
    // The window has no adding state: a new record is never begun (the
    // completed requests).
    bool addsRecords = true;
    // Deleted (or let go) with the record, in this order, in the same
    // transaction (the key bound as a text or a number as the key is).
    std::vector<RecordChildRows> childRows;
    // Deleting the last record starts a new one (Items).
    bool newRecordWhenEmptyAfterDelete = false;

    // ---- Object link, user look-up, custom columns ----
    // The Object_Links table name of the window's records ("Items"); empty:
    // no object link. The record's links are deleted with it.
    QString objectLinkTable;
    // ExtButton(0) by user id and ExtButton(1) by user name (FindUser and
    // FillUserDetails on the box UserId). The by-name search starts from
    // the text of userNameStart (the items' label UserName, the request's
    // Contact box); empty: it starts empty.
    bool userLookup = false;
    QString userNameStart;
    std::vector<UserDetailBox> userDetails;
    // Position of the first custom column of the table (-1: none).
    int customColumnStart = -1;

    // ---- Grids and tips ----
    std::vector<NamedGridLayout> gridLayouts;
    std::vector<RecordTipSpec> tips;
    // The toolbar panel hides the tip on a click (Order, Requis) instead of
    // a mouse move.
    bool tipHiddenByToolbarClick = false;
    // Further surfaces (Qt object names) over which a mouse move hides the
    // tip, besides the window, its tip panel, SSTab1 and the toolbar panel
    // (the request and template windows' activities grid "TDBGrid1").
    QStringList tipHiders;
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
// its grids with KeepGridLayout() and overrides the hooks it needs. A
// window with a validate rule of its own (the request window's decision
// table) overrides ValidateRecord() and uses DrawRecordKey() and
// RefuseStore(); the save, its failures and the numbers stay the frame's.
//
// The standard record windows (items, contracts, licences, orders,
// requisitions) take their whole setup from StandardRecordWindow(name)
// (RecordWindowKinds.h) and get, without code of their own:
//  - load: ShowAll() when showAllAtLoad; first activation: the named grid
//    layouts, FirstActivation(), the move to the last record, a new record
//    when the list is empty; query-unload: the saved grid layouts;
//  - the key rule on the validate event (StandardKeyRule): a counter number
//    only at the first write of a new record, in the key format; none while
//    loading or unloading, none for a move to the first record, a close or
//    an unload; a failed save gives it back, and so does a new record
//    dropped after its number was drawn;
//  - the save (SaveRecord): the validate step's refusals said once, the
//    duplicate-key retry where taken numbers are passed over, the record
//    found again, the saved caption; the rows that follow a renamed key;
//  - the toolbar: 0 AddNewRecord, 1 SaveRecord, 2 SearchRecords,
//    3 FilterRecordList, 4 PrintRecord, 5 SendRecordMessage, 6 UndoChanges,
//    7 DeleteRecord, 8 RefreshRecordList (override PrintRecord and
//    SendRecordMessage; ToolbarAction only to change the mapping);
//  - olebutton (LinkObject), ExtButton(0)/(1) (FindUser + FillUserDetails),
//    the tips of setup.tips (buttons found by object name at load; the
//    window, its tip panel, SSTab1, the toolbar panel and the surfaces of
//    setup.tipHiders hide the tip).
// Name the controls as the table of the window says ("ItemId", "UserId",
// "SubDept", "olebutton", "ExtButton(0)", "SSTab1", "TDBGrid1"...): the
// frame finds them by object name.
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

    // Jet criteria that find the record whose key equals key (or compares
    // to it by op: ">=" finds it or the one after it), the key taken as a
    // value (a number for numeric keys, a quoted text otherwise); empty when
    // no record can have that key (a numeric key that is no whole number).
    QString KeyCriteria(const QString& key, const QString& op = QStringLiteral("=")) const;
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

    // ---- The standard record operations ----
    // The show-all member (ShowAllItems, ShowAllOrders...): every record in
    // key order, or the user-support login's rows.
    void ShowAll() { ShowAllRecords(); }
    // The add-new member (AddNewItem...): a new record; the key stays empty
    // until the key rule or the user fills it. Then NewRecordStarted().
    virtual void AddNewRecord();
    // The save (SaveItem, SaveRequest, SaveTemplate...): true when the
    // record was stored; a failure is said in the window's words and a
    // drawn number given back; a refusal of the validate step is said once.
    // Then SaveFinished().
    virtual bool SaveRecord();
    // The delete (DeleteItem...): an unsaved new record is only dropped (no
    // number drawn, nothing stored); a stored one is saved first, confirmed,
    // and deleted with its child rows and object links in one transaction;
    // the window then shows the record that followed it in key order.
    virtual void DeleteRecord();
    // The print and send buttons (4, 5).
    virtual void PrintRecord() {}
    virtual void SendRecordMessage() {}
    // Sends the record as a message through the send form: the subject, and
    // when userId is not empty that user as the recipient (name and mail
    // address from Users, "Local Mail" chosen); the form is shown when the
    // ApplicationPreview setting is on, else the message goes at once. No
    // text, no attachment, no audit.
    void SendRecordAsMessage(const QString& subject, const QString& userId);
    // The object-link button: frmOLE for the current stored record.
    void LinkObject();
    // The user look-up: FindValue over Users by id or by name; true with the
    // chosen id put into the UserId box.
    bool FindUser(bool byName);
    // Fills setup.userDetails from the user's row and shows the user's
    // warning (beep, "User Warning").
    void FillUserDetails(const QString& userId);

    // The key rule as the validate event runs it (see the class comment);
    // windows whose validate does more call it from ValidateRecord.
    void StandardKeyRule(int& action, bool& save);
    // The key box's text is empty (also when the window has no key box and
    // field 0 of the current record is empty).
    bool KeyBoxEmpty() const;
    // The key the last save or key rule worked on ("000042", "7").
    QString SavedKey() const { return m_savedKey; }
    // The number drawn for the new record being written (0: none); still
    // set while RecordStored() runs for it.
    std::int32_t DrawnNumber() const { return m_drawnNumber; }
    // Whether the user may change this window's records (default: yes).
    // Without the right nothing typed reaches the row, whatever the action:
    // the validate step drops the changes and refuses a delete, and the
    // save stores nothing.
    virtual bool MayChangeRecords() const { return true; }

    // The statement and values of ShowAll().
    QString ShowAllStatement(QVariantList* values) const;

    // The tip panel and its rules (nullptr for a window without tips).
    RecordToolTip* ToolTips() const { return m_tips; }

    // A control of the window by its object name, nullptr when absent. A
    // name not found while tab pages still wait to be built (DeferTabPage)
    // builds them all and is looked for again: a control is there whenever
    // it is asked for.
    QWidget* Control(const QString& objectName) const;
    // A control among those already built, building nothing.
    QWidget* BuiltControl(const QString& objectName) const;
    // The label the window shows beside the box bound to field, without its
    // accelerator and colon; the field's name when no box of it is labelled.
    QString FieldLabelText(const QString& field) const;
    // "<label> must be filled in before the <noun> is <deed>." for a column
    // the database requires and the record leaves empty: the save ("saved")
    // and the request's close ("closed") name the box so.
    QString FilledInText(const QString& field, const QString& deed) const;
    // Builds every tab page still waiting; false when none was.
    bool BuildDeferredPages();
    // Puts text into a box found by name (a bound combo runs its change
    // handler, a text box its textChanged); false when there is no such box.
    bool SetBoxText(const QString& objectName, const QString& text);
    QString BoxText(const QString& objectName) const;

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
    // The key rule: the validate event of Data1 (default: StandardKeyRule
    // for windows with a key box or a counter, else nothing).
    virtual void ValidateRecord(int& action, bool& save);
    // A record was stored through Data1 (wasNew for an added one; its drawn
    // number is DrawnNumber()).
    virtual void RecordStored(const QByteArray& bookmark, bool wasNew) {}
    // The end of every SaveRecord(): stored, or not (failed, refused, or
    // another user's change reported).
    virtual void SaveFinished(bool stored) {}
    // A toolbar button went down; the frame releases it afterwards.
    // Default: the standard mapping of the class comment.
    virtual void ToolbarAction(int index);
    // The message for another user's change or delete of the current record.
    virtual QString ChangedByAnotherUserText() const;
    // Undo on a record that has never been stored.
    virtual void UndoNewRecord();
    // After AddNewRecord() began a record (orders: Raised := now).
    virtual void NewRecordStarted() {}
    // After a record was deleted (its key as text).
    virtual void RecordDeleted(const QString& key) {}

    // The grids whose layouts are loaded at the first activation and saved
    // at query-unload, each in its settings section.
    void KeepGridLayout(ui::Grid* grid, const QString& section);

    // For validate hooks of their own. Draws the new record's key (the
    // number kept from a failed store, else the counter's next one) and
    // writes it into field 0; a counter that cannot serve refuses the
    // store. True with the key written.
    bool DrawRecordKey(int& action, bool& save);
    // The validate step refuses to store the record: the operation stops
    // and the record stays as it is on screen. message is said at once, or
    // by the save that is running; empty: the step has said why already.
    void RefuseStore(int& action, bool& save, const QString& message);
    // The message of a failed save in the window's words; an empty required
    // column is named by its box's label (FilledInText).
    QString SaveFailedText(int number, const QString& text) const;

    // A tab page whose controls are built only when the page is first shown
    // or when Control() asks for one that is not there yet, so that opening
    // the window builds only what it shows. build adds the controls to
    // page. The frame then sets them up as at load: Data1's boxes get their
    // field lengths and the current record (the boxes built before keep
    // what they hold, edits included), the page's buttons their tips, link
    // and look-up actions, its grids their layouts (once the first
    // activation has loaded the others'). Then TabPageBuilt. Call from the
    // constructor, before connecting to the tab control's currentChanged:
    // the page is built before such handlers run.
    void DeferTabPage(QTabWidget* tabs, int index, std::function<void(QWidget& page)> build);
    // Builds the page now when it still waits; true when it is built.
    bool BuildTabPage(const QTabWidget* tabs, int index);
    bool TabPageWaiting(const QTabWidget* tabs, int index) const;
    // After a waiting page was built and set up.
    virtual void TabPageBuilt(QTabWidget* tabs, int index, QWidget& page) {}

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
    // The tips, link and look-up buttons of the controls inside within
    // (the whole window at load, with the tip hiders).
    void InstallStandardControls(const QWidget* within = nullptr);
    void LoadGridLayouts(const QWidget* within);
    void BuildWaitingPage(const QWidget* page);
    std::int32_t DrawNumber();
    void WriteDrawnKey(std::int32_t number);
    void GiveBackDrawnNumber();
    // Stores a record whose key box was changed, with the rows that follow
    // its key, in one transaction; false (nothing done) when it is no such
    // record.
    bool StoreRenamedWithChildRows();

    RecordWindowSetup m_setup;
    // The current record's key and values as they were shown.
    QVariant m_shownKey;
    QVariantList m_shownValues;
    ui::DataControl* m_data1 = nullptr;
    QWidget* m_toolbar = nullptr;
    QHBoxLayout* m_toolbarLayout = nullptr;
    std::vector<QToolButton*> m_buttons;
    std::vector<RecordWindowSetup::GridLayoutEntry> m_grids;
    struct DeferredPage {
        QPointer<QTabWidget> tabs;
        QPointer<QWidget> page;
        std::function<void(QWidget& page)> build;
    };
    std::vector<DeferredPage> m_deferredPages;
    // Load has set the controls up (field lengths, tips, buttons); the
    // first activation has loaded the grid layouts.
    bool m_controlsSetUp = false;
    bool m_layoutsLoaded = false;
    bool m_activated = false;
    bool m_reporting = false;
    bool m_concurrencyRefused = false;
    QString m_openerKey;
    QString m_lastFilter;
    RecordToolTip* m_tips = nullptr;
    QString m_savedKey;
    std::int32_t m_drawnNumber = 0;
    // A refusal of the validate step (no number, no typed key, a window's
    // own rule) and what the save is to say of it.
    bool m_refused = false;
    QString m_refusalMessage;
    bool m_saving = false;
};

} // namespace orvane
