#pragma once

#include "ui/Form.h"

#include <optional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvane::reporting {

// "Report Selection Criteria": builds the record selection of a report
// over its table, one condition at a time ({Table.Field} op value joined
// by "And " or " Or "), or takes the criteria of a filter that the desk
// saved for the table, written in the report's notation. Select hands the
// selection back (Result()) and hides the window; Close hides it with no
// result. A selection that does not read is named in a message and the
// window stays open with the text as typed.
//
// Reads session().AppDatabase. Owned by the run window, shown modally;
// GUI thread only.
class ReportSelect : public ui::Form {
    Q_OBJECT
public:
    ReportSelect(const QString& table, const QString& criteria, QWidget* parent = nullptr);

    // The selection chosen with Select; nothing after Close.
    std::optional<QString> Result() const { return m_result; }

    void AndClicked();
    void OrClicked();
    void GetValuesClicked();
    void FilterChosen();
    void SelectClicked();
    void ClearClicked();
    void CloseClicked();

    QComboBox* cboField() const { return m_field; }
    QComboBox* cboOperator() const { return m_operator; }
    QComboBox* cboValue() const { return m_value; }
    QPushButton* cmdAnd() const { return m_and; }
    QPushButton* cmdOr() const { return m_or; }
    QPushButton* cmdGetValues() const { return m_getValues; }
    QPlainTextEdit* txtCriteria() const { return m_criteria; }
    QComboBox* FilterName() const { return m_filterName; }
    QPushButton* cmdRunQuery() const { return m_select; }
    QPushButton* cmdClear() const { return m_clear; }
    QPushButton* cmdClose() const { return m_close; }

protected:
    void Load() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddCondition(bool orJoin);

    QString m_table;
    std::optional<QString> m_result;
    QComboBox* m_field = nullptr;
    QComboBox* m_operator = nullptr;
    QComboBox* m_value = nullptr;
    QPushButton* m_and = nullptr;
    QPushButton* m_or = nullptr;
    QPushButton* m_getValues = nullptr;
    QPlainTextEdit* m_criteria = nullptr;
    QComboBox* m_filterName = nullptr;
    QPushButton* m_select = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_close = nullptr;
};

} // namespace orvane::reporting
