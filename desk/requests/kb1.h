#pragma once

#include "desk/requests/SolutionSearch.h"
#include "ui/Form.h"

#include <QHash>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

class kb1;

// What the solution search reads from the window it was opened from and
// where a chosen resolution goes. The window may close while the search is
// open: each call then answers nothing and takes nothing (the callers
// capture a guarded pointer), so the search never reaches a window that is
// gone.
struct SolutionSearchHost {
    // The entries of one of the window's drop-downs, in list order.
    std::function<QStringList(const QString& dropDown)> listEntries;
    // Fills the seven lists of the search itself, in place of copying
    // listEntries (a program without a request window fills them from the
    // lookup tables).
    std::function<void(kb1& search)> fillLists;
    // A column of the window's current record, as text: "" empties its
    // field, nullopt leaves the field as it is.
    std::function<std::optional<QString>(const QString& column)> columnValue;
    // The chosen resolution code and text into the window's record, after
    // which the search closes. Without it nothing is taken back: a chosen
    // row closes only the results and the search stays open.
    std::function<void(const QString& code, const QString& text)> takeResolution;
    // How the results window binds its data control when it loads (empty:
    // to Completed_Requests as the current table).
    std::function<void(ui::Form& results)> bindResults;
};

// "Search for Solutions": the search of closed requests and known solutions
// by the request's fields and key words, beside the window it was opened
// from (not modal; one at a time). Find shows the rows in kb2; a row chosen
// there goes back to the host and the search closes. GUI thread only.
class kb1 : public ui::Form {
    Q_OBJECT
public:
    explicit kb1(SolutionSearchHost host, QWidget* parent = nullptr);
    ~kb1() override;

    // Shows the one search dialog for host, loading it when none is open
    // (an open one is brought forward), and lets the engine release its locks.
    static kb1* OpenSolutionSearch(SolutionSearchHost host, QWidget* parent);
    // Shows a search for host modally and returns once it has closed.
    static void RunSolutionSearch(SolutionSearchHost host, QWidget* parent);

    QComboBox* requesttypes() const { return m_combos.at(0); }
    QComboBox* systemcodes() const { return m_combos.at(1); }
    QComboBox* productcodes() const { return m_combos.at(2); }
    QComboBox* departments() const { return m_combos.at(3); }
    QComboBox* SubDept() const { return m_combos.at(4); }
    QComboBox* locations() const { return m_combos.at(5); }
    QComboBox* rescodes() const { return m_combos.at(6); }
    QLineEdit* userid() const { return m_userId; }
    QLineEdit* ItemId() const { return m_itemId; }
    QPlainTextEdit* keywords() const { return m_keywords; }
    QRadioButton* AndOrOption(int index) const { return m_andOr.at(size_t(index)); }
    QRadioButton* SearchType(int index) const { return m_searchType.at(size_t(index)); }
    QPushButton* findf() const { return m_find; }
    QPushButton* cancelf() const { return m_cancel; }
    QPushButton* ClearAll() const { return m_clearAll; }
    QPushButton* SetAll() const { return m_setAll; }

    void LoadSearchLists();
    void SetAllFields();
    void ClearAllFields();
    void FindSolutions();
    SolutionCriteria Criteria() const;

protected:
    void FirstActivate() override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;

private:
    // The text of a search field, by its column.
    QString FieldText(int index) const;
    void SetFieldText(int index, const QString& text);

    SolutionSearchHost m_host;
    std::array<QComboBox*, 7> m_combos{};
    QLineEdit* m_userId = nullptr;
    QLineEdit* m_itemId = nullptr;
    QPlainTextEdit* m_keywords = nullptr;
    std::array<QRadioButton*, 2> m_andOr{};
    std::array<QRadioButton*, 3> m_searchType{};
    QPushButton* m_find = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clearAll = nullptr;
    QPushButton* m_setAll = nullptr;
};

} // namespace orvane
