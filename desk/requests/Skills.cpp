/*
 * Lets the user find a person by a piece of text in their skills and hands the name back through
 * the form's tag. The current record of the data control is the state that everything shares:
 * SearchSkills moves it from person to person, the grid is bound to it, and SelectPerson reads the
 * name from wherever it stands. Choosing and cancelling both hide the form instead of unloading
 * it, so that the caller can still read the tag.
 */
#include "desk/requests/Skills.h"

#include "common/Binding.h"
#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/Grid.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

namespace {
const QString kSkills = QStringLiteral("Skills");
}

Skills::Skills(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Skills"));
    SetCaption(QStringLiteral("Personnel Skills"));
    // No control box: the buttons close it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* label = new QLabel(QStringLiteral("Search String"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchstring"));
    m_search->setMaxLength(50);
    label->setBuddy(m_search);
    m_searchButton = new QPushButton(QStringLiteral("S&earch"), this);
    m_searchButton->setObjectName(QStringLiteral("Searchf"));

    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetReadOnly(true);
    m_grid = new ui::Grid(this);
    m_grid->setObjectName(QStringLiteral("TDBGrid1"));
    m_grid->SetDataSource(m_data);
    m_grid->SetAllowUpdate(false);

    m_select = new QPushButton(QStringLiteral("&Select"), this);
    m_select->setObjectName(QStringLiteral("Selectf"));
    m_select->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_search, 1);
    top->addWidget(m_searchButton);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(m_select);
    bottom->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_data);
    layout->addLayout(bottom);

    // Enter in the search box (or on its button) searches; elsewhere it selects.
    m_search->setProperty(ui::Form::kKeepsEnter, true);
    SetDefaultButton(m_select, m_searchButton);
    SetCancelButton(m_cancel);
    connect(m_search, &QLineEdit::returnPressed, this, &Skills::SearchSkills);
    connect(m_searchButton, &QPushButton::clicked, this, &Skills::SearchSkills);
    connect(m_select, &QPushButton::clicked, this, &Skills::SelectPerson);
    connect(m_cancel, &QPushButton::clicked, this, &Skills::CancelSkills);
    // The row number is not needed, since SelectPerson reads the current record.
    connect(m_grid, &ui::Grid::RowDoubleClicked, this, [this](int) { SelectPerson(); });
    resize(ui::Twips::ToPixels(9000, 5400));
}

// The grid goes before the data control it is bound to, which as the older child would otherwise
// be deleted first.
Skills::~Skills()
{
    delete m_grid;
}

void Skills::Load()
{
    CentreForm(*this);
    session().CurrentTableName = QStringLiteral("Personnel");
    BindFormToTable(*this);
    // The search is about names and skills: the short columns stay narrow
    // so that the skills show beside the name.
    const std::pair<const char*, double> widths[] = {{"Name", 1500},   {"WorkGroup", 1100}, {"Telephone", 900},
                                                     {"AutoNotify", 900}, {"UserId", 900},  {"Skills", 3600},
                                                     {"Comments", 2400}, {"Available", 900}};
    // Widths are in twips, 1440 to the inch, so 1500 for Name is a little over one inch. A column
    // the grid lacks is skipped.
    for (const auto& [name, twips] : widths)
        if (const int i = m_grid->ColumnIndex(QString::fromLatin1(name)); i >= 0) {
            m_grid->SetColumnWidth(i, twips);
            // Must follow SetColumnWidth, which would otherwise undo the widening.
            m_grid->WidenToCaption(i);   // never a heading cut short
        }
}

// Puts the current record on the first person, so a search started now begins at the top. A failed
// move is ignored and the form stays usable for Cancel.
void Skills::Activate()
{
    try {
        m_data->MoveFirst();
    } catch (const db::Error&) {
    }
}

// Expects the text already in upper case and compares it with the skills in upper case, anywhere
// in them: "WIN" matches "Unix, Windows". The position is checked first, because there is no
// record to read before the first or after the last row.
bool Skills::CurrentMatches(const QString& upper) const
{
    const db::Recordset* person = m_data->Recordset();
    if (!person || person->AtBOF() || person->AtEOF() || person->FieldIndex(kSkills) < 0)
        return false;
    const QString skills = person->Text(kSkills);
    return !skills.isEmpty() && skills.toUpper().contains(upper);
}

void Skills::SearchSkills()
{
    const QString upper = m_search->text().toUpper();
    // Every text contains the empty one, so an empty search would offer each person who has any
    // skills.
    if (upper.isEmpty())
        return;
    db::Recordset* person = m_data->Recordset();
    if (!person)
        return;
    try {
        // The walk starts at the current record, not at the top, and goes on to the last row.
        // Moves go through the data control, the grid's source, while the values are read from its
        // recordset.
        if (person->AtEOF()) {
            m_data->MoveFirst();
        } else if (m_found && CurrentMatches(upper)) {
            // Go on after the person offered last.
            m_data->MoveNext();
            if (person->AtEOF())
                m_data->MoveFirst();
        }
        // MoveNext stays on the last row, so the walk ends by position.
        while (!person->AtEOF() && !person->AtBOF()) {
            if (CurrentMatches(upper)) {
                // Stays set only when the answer is Yes; a walk that runs to its end clears it
                // again.
                m_found = true;
                const QString text = QStringLiteral("Found personnel: ") + person->Text(0)
                    + QStringLiteral("\n\nSkills: ") + person->Text(kSkills)
                    + QStringLiteral("\n\nAllocate request to this person?");
                if (ui::Msg::Show(this, text, ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question,
                                  QStringLiteral("Allocate Request"))
                    == ui::Msg::Answer::Yes) {
                    SelectPerson();
                    return;
                }
            }
            // The bookmark is taken before the move, and an unchanged one afterwards shows that
            // there was no further row. Without this test the last person would be examined, and
            // if matching offered, again and again.
            const QByteArray before = person->Bookmark();
            m_data->MoveNext();
            if (person->AtEOF() || person->Bookmark() == before)
                break;
        }
    } catch (const db::Error&) {
        // A read that fails ends the walk as its end does.
    }
    ui::Msg::Warn(this, QStringLiteral("Unable to locate any personnel with skills matching string: ") + upper,
                  QStringLiteral("Find Personnel"));
    try {
        m_data->MoveFirst();
    } catch (const db::Error&) {
    }
    // With the flag cleared and the record back at the top, the next search examines the first
    // person instead of stepping past them.
    m_found = false;
}

// The tag takes the first column of the current record. With no current record, or when reading
// fails, it becomes "", which the caller sees just as it sees Cancel.
void Skills::SelectPerson()
{
    QString name;
    try {
        if (const db::Recordset* person = m_data->Recordset(); person && !person->AtBOF() && !person->AtEOF())
            name = person->Text(0);
    } catch (const db::Error&) {
    }
    SetTag(name);
    hide();
}

void Skills::CancelSkills()
{
    SetTag(QString());
    hide();
}

} // namespace orvane
