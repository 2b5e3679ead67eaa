/*
 * Declares the cross reference window, its two axes and the state between its steps. The public
 * methods stand behind the buttons, and the protected ones answer the form's life cycle. Load has
 * to run before a calculation can find any fields to offer.
 */
#pragma once

#include "statistics/CrossReferenceCalc.h"
#include "ui/Form.h"

#include <QTimer>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace ui {
class Grid;
}

namespace stats {

// The window "Orvane 3.3 Cross Reference Statistics": two request columns
// cross-referenced by a count, sum or average under criteria the user
// builds, with the result shown, saved, printed and charted. The window
// keeps the last result; CalculateCrossReference computes it. GUI thread
// only.
class CrossReference : public ui::Form {
    Q_OBJECT
public:
    explicit CrossReference(QWidget* parent = nullptr);

    void Calculate();
    void SaveAs();
    void PrintResult();
    void DisplayGraph();
    void AddCriteria(bool useOr);
    void ListPossibleValues();
    void ArrangeCrossReferenceForm();

    // Refers to the member itself, so the next successful Calculate changes what the caller sees;
    // copy it to keep it.
    const CrossReferenceResult& Result() const { return m_result; }
    bool HasResult() const { return m_hasResult; }

protected:
    void Load() override;
    void Activate() override;
    void Unload(bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The controls of one axis. The parent widgets own them, so the pointers are not deleted here.
    // Whether options is hidden, and what optionLabel says, together record the axis's mode.
    struct Axis {
        QComboBox* field = nullptr;
        QListWidget* options = nullptr;
        QLabel* optionLabel = nullptr;
        QPushButton* selectOn = nullptr;
        QPushButton* selectOff = nullptr;
        const char* letter = "X";
    };
    void BuildAxis(Axis& axis, QWidget* panel, const char* letter, int row);
    void AxisChosen(Axis& axis);
    void OptionClicked(Axis& axis, int row);
    AxisChoice ChoiceOf(const Axis& axis) const;
    void LoadFieldLists();
    void ShowResult();
    QString CalcName() const;

    QTabWidget* m_tabs = nullptr;
    Axis m_x;
    Axis m_y;
    QList<QRadioButton*> m_calcType;
    QComboBox* m_calcField = nullptr;
    QComboBox* m_cboField = nullptr;
    QComboBox* m_cboOperator = nullptr;
    QComboBox* m_cboValue = nullptr;
    QPlainTextEdit* m_criteria = nullptr;
    ui::Grid* m_grid = nullptr;
    QPushButton* m_calculatef = nullptr;
    QPushButton* m_savef = nullptr;
    QPushButton* m_printf = nullptr;
    QPushButton* m_graphf = nullptr;
    QPushButton* m_cancelf = nullptr;
    QLabel* m_statusPanel = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer* m_timer = nullptr;
    QString m_table = QStringLiteral("Completed_Requests");
    // True between Activate and Unload; clicks on options are ignored outside that time.
    bool m_active = false;
    // Set while AxisChosen fills an option list, so that OptionClicked leaves the selection alone.
    bool m_filling = false;
    bool m_resizePending = false;
    // Becomes true with the first successful calculation and is not reset afterwards.
    bool m_hasResult = false;
    CrossReferenceResult m_result;
};

} // namespace stats
