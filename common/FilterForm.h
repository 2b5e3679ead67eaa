#pragma once

#include "db/TableDef.h"
#include "ui/Form.h"

#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace orvane {

// "Filter Record List": builds one Select statement over the caller's table
// from the user's criteria, keeps named filters per table in `Filters` and
// says which fields the caller should show.
//
// The caller loads it, sets Tag() to its table name (and SetFiltersTag() to
// the filter it used last), shows it modally and then reads Tag() (the
// statement, empty after Close), FiltersTag(), lstShowFields() and
// DialogValues slot 1 ("Cleared" after a run without criteria) before it
// unloads the dialog. Run and Close only hide it. GUI thread only.
class FilterForm : public ui::Form {
    Q_OBJECT
public:
    explicit FilterForm(QWidget* parent = nullptr);

    // The saved filters of the table into the name list; the last used one
    // (FiltersTag) is loaded again.
    void LoadFilters();

    // The name box's tag: the last used filter name, in and out.
    QString FiltersTag() const { return m_filtersTag; }
    void SetFiltersTag(const QString& name) { m_filtersTag = name; }
    QString TableName() const { return m_table; }
    // The window keeps the user-support restriction on its table although
    // the table is not one of the restricted ones (the completed requests).
    void SetLoginRestricted(bool restricted) { m_loginRestricted = restricted; }

    QComboBox* filters() const { return m_filters; }
    QPushButton* filterbutton(int index) const { return m_filterButton.at(size_t(index)); }
    QLabel* lblShowFields() const { return m_lblShowFields; }
    QListWidget* lstShowFields() const { return m_showFields; }
    QPushButton* showcommand(int index) const { return m_showCommand.at(size_t(index)); }
    QComboBox* cboOrderByField() const { return m_orderBy; }
    QRadioButton* optOrder(int index) const { return m_order.at(size_t(index)); }
    QComboBox* cboField() const { return m_field; }
    QComboBox* cboOperator() const { return m_operator; }
    QComboBox* cboValue() const { return m_value; }
    QPushButton* cmdAnd() const { return m_and; }
    QPushButton* cmdOr() const { return m_or; }
    QPushButton* cmdGetValues() const { return m_getValues; }
    QPlainTextEdit* txtCriteria() const { return m_criteria; }
    QPushButton* cmdRunQuery() const { return m_run; }
    QPushButton* cmdClear() const { return m_clear; }
    QPushButton* cmdClose() const { return m_close; }

    // The handlers, callable as the buttons call them.
    void SaveFilter();
    void DeleteFilter();
    void LoadFilterDetails();
    void ResetFilter();
    // False when the value could not be written for its field (told).
    bool AddCondition(bool orConnective);
    void ListPossibleValues();
    void RunQuery();
    void ClearFilter();
    void CloseFilter();

protected:
    void Load() override;
    void Unload(bool& cancel) override;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadFilterFields();
    bool FieldShownByCaller(const QString& field) const;
    QString TablePrefix() const { return m_table.left(10); }
    QString FieldsToShowText() const;
    void SetAllShown(bool shown);

public:
    // The criteria box's text with its lines separated by CR LF.
    QString CriteriaText() const;
    void SetCriteriaText(const QString& criteria);

private:

    QString m_table;
    QString m_filtersTag;
    bool m_loginRestricted = false;
    db::TableDef m_def;

    QComboBox* m_filters = nullptr;
    std::array<QPushButton*, 2> m_filterButton{};
    QLabel* m_lblShowFields = nullptr;
    QListWidget* m_showFields = nullptr;
    std::array<QPushButton*, 2> m_showCommand{};
    QComboBox* m_orderBy = nullptr;
    std::array<QRadioButton*, 2> m_order{};
    QComboBox* m_field = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_value = nullptr;
    QPushButton* m_and = nullptr;
    QPushButton* m_or = nullptr;
    QPushButton* m_getValues = nullptr;
    QPlainTextEdit* m_criteria = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace orvane
