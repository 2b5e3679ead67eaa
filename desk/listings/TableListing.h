#pragma once

#include "ui/Form.h"

#include <QVariantList>
#include <vector>

namespace ui {
class DataControl;
class Grid;
}

namespace orvane {

class ListToolbar;
class ListingDelegate;
class ListingModel;
struct DeleteContext;

// The listing window: the rows of one table of the shared database in a
// read-only grid, with the toolbar to add, open, delete, find, filter,
// print and refresh. A new window for every listing command, so several
// listings of one table live side by side, each with its own filter, count
// and tip.
//
// Its load binds Data1 to CurrentTableName and takes the table as its tag;
// the opener then sets caption and help context and, under the
// user-support login, SetLoginFilter. The grid reads rows by position as
// they are shown and the count comes from the database, so a listing of a
// million rows opens as quickly as one of fifty. GUI thread only.
class TableListing : public ui::Form {
    Q_OBJECT
public:
    explicit TableListing(QWidget* parent = nullptr);
    ~TableListing() override;

    // The opener's restriction: a statement with '?' parameters and their
    // values (bound, never pasted into the statement).
    void SetLoginFilter(const QString& statement, const QVariantList& parameters);

    ui::DataControl* Data1() const { return m_data; }
    ui::Grid* TDBGrid1() const { return m_grid; }
    ListToolbar* Toolbar() const { return m_toolbar; }
    ListingModel* Model() const { return m_model; }
    QString LastFilterName() const { return m_lastFilter; }

    // The toolbar's actions.
    bool AddNewRecord();
    bool OpenCurrentRecord();
    bool DeleteCurrentRecord();
    void SearchRecords();
    bool FilterRecordList();
    bool PrintListing();
    void RefreshListing();
    bool ShowRecordCount();
    void SetListingFormat();

    // The window's size when created, which its frame takes.
    QSize sizeHint() const override;

protected:
    void Load() override;
    void FirstActivate() override;
    void Unload(bool& cancel) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    void ButtonPressed(int index);
    // The record source queried again, keeping the login filter's values.
    void Requery();
    int CountListedRows();
    DeleteContext DeleteTarget();
    // Steps of OpenCurrentRecord.
    // False when there is no key to open (no row, or the row was deleted
    // by another user: told, and the listing refreshed).
    bool ReadListedKey(QString& key);
    // Shows the row in the table's record window (steps 5 to 7 of Open).
    // quietWhenMissing: a window this program does not have says nothing.
    void OpenInRecordWindow(const QString& table, const QString& key, bool quietWhenMissing = false,
                            ui::Form* loaded = nullptr);
    bool KeyInTable(const QString& table, const QString& field, const QString& key, bool numeric);

    ListToolbar* m_toolbar = nullptr;
    ui::Grid* m_grid = nullptr;
    ui::DataControl* m_data = nullptr;
    ListingModel* m_model = nullptr;
    ListingDelegate* m_delegate = nullptr;
    QString m_paramSource;
    QVariantList m_params;
    QString m_lastFilter;
};

} // namespace orvane
