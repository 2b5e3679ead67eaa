#pragma once

#include "ui/Form.h"

#include <array>
#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace db {
class Recordset;
}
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

// The text at the place `where` says in a value as shown, letter case
// ignored unless matchCase.
bool FindMatches(const QString& shown, const QString& text, int where, bool matchCase);

// The criteria (for FindFirst/FindNext) of a find for the text in the given
// fields of a record set, in their shown form, so the record set's own
// scan finds the next match in one statement. A yes/no field is asked for
// the value whose shown word matches; a binary field is never asked. ""
// when no field can hold the text.
QString FindCriteria(const db::Recordset& records, const std::vector<int>& fields, const QString& text, int where,
                     bool matchCase);

// The fields a find looks in: the one named fieldName (the first field when
// none has that name) with oneField, else every field.
std::vector<int> FindFields(const db::Recordset& records, const QString& fieldName, bool oneField);

// The first of the fields whose shown value on the current row holds the
// text; -1 when none does.
int MatchingField(const db::Recordset& records, const std::vector<int>& fields, const QString& text, int where,
                  bool matchCase);

// The search both finds share, on a copy of the records: from the first row
// (the last searching up) each row where one of the fields holds the text
// is handed to found with that field (it answers whether to go on); at the
// set's end it asks once whether to continue at the other end, and the
// second time says "Unable to locate records matching entered criteria.".
// Each step is one statement of the record set (FindNext on the criteria
// of FindCriteria), not a walk over the rows between.
void RunFind(ui::Form& window, db::Recordset& copy, const std::vector<int>& fields, const QString& text, int where,
             bool matchCase, bool up, const std::function<bool(int field)>& found);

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
