#pragma once

#include "ui/Form.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class DataControl;
}

namespace orvane {

// "Find": what to search for in a window's records, and how. The caller
// loads it, shows it modally, reads its controls (an empty tag means no
// search) and unloads it. "&Find" sets the tag to the text to find,
// "&Close" empties it; both only hide the dialog. GUI thread only.
class FindRecord : public ui::Form {
    Q_OBJECT
public:
    explicit FindRecord(QWidget* parent = nullptr);

    QLineEdit* findstring() const { return m_findString; }
    QComboBox* where() const { return m_where; }
    QRadioButton* direction(int index) const { return m_direction.at(size_t(index)); }
    QRadioButton* searchin(int index) const { return m_searchIn.at(size_t(index)); }
    QCheckBox* matchcase() const { return m_matchCase; }
    QPushButton* findf() const { return m_find; }
    QPushButton* closef() const { return m_close; }

protected:
    void Load() override;

private:
    QLineEdit* m_findString = nullptr;
    QComboBox* m_where = nullptr;
    std::array<QRadioButton*, 2> m_direction{};
    std::array<QRadioButton*, 2> m_searchIn{};
    QCheckBox* m_matchCase = nullptr;
    QPushButton* m_find = nullptr;
    QPushButton* m_close = nullptr;
};

// Where the text must stand in a field (the `where` list's order).
enum class FindWhere { AnyPart = 0, WholeField = 1, StartOfField = 2 };

// Walks a copy of the data control's records from the first row (the last
// when searching up), moves the window to each row that matches, gives the
// focus to the window's text box bound to the matching field and asks with
// FindRecord2 whether to go on. At the end of the records it offers once to
// continue from the other end; the second time the search ends with
// "Unable to locate records matching entered criteria.". With
// currentFieldOnly only the field named fieldName (the first field when none
// has that name) is tested. The window stays on the last row found.
void FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName,
                        const QString& text, int where, bool currentFieldOnly, bool matchCase,
                        bool searchUp);

// A window's Find command: asks with FindRecord, searches with
// FindMatchingRecord in the field of the window's active control (or the
// first field) and puts the window back on its row when no search was run.
void FindInWindow(ui::Form& window, ui::DataControl& data);

} // namespace orvane
