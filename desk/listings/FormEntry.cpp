/*
 * Runs an editor that shows one record at a time through a data control, a toolbar and a scrolling
 * panel of generated fields. Load must come before the first activation, because the controls are
 * built from the table name it puts in the tag. Toolbar presses pass through ButtonPressed to one
 * method each; deleting, finding, filtering and printing are handed on to functions shared with
 * other list windows. The record count lives in m_count, which ShowRecordCount renews and the
 * reposition handler shows again.
 */
#include "desk/listings/FormEntry.h"

#include "common/Binding.h"
#include "common/FindValue.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/listings/ListDelete.h"
#include "desk/listings/ListFrame.h"
#include "desk/listings/ListFind.h"
#include "desk/listings/ListToolbar.h"
#include "desk/listings/LookupColumns.h"
#include "ui/BoundCombo.h"
#include "ui/BoundControl.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"
#include "ui/Twips.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

constexpr double kDataHeight = 315;

// Used for errors the data control signals and for those caught while saving, so both read alike;
// the number ends the text in brackets, as in "... (7).".
QString ErrorText(const QString& text, int number)
{
    return QStringLiteral("An error occurred while trying to save current record.\n\n") + text + QStringLiteral(" (")
        + QString::number(number) + QStringLiteral(").");
}

} // namespace

FormEntry::FormEntry(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FormEntry"));
    SetCaption(QStringLiteral("Form Data Entry"));
    SetKeyPreview(true);
    SetDeleteOnUnload(true);

    m_toolbar = new ListToolbar(ListToolbar::Use::Editor, this);
    m_data = new ui::DataControl(this);
    m_data->setObjectName(QStringLiteral("Data1"));
    m_data->SetBackColor(EditorNoFilterColour());
    m_data->setFixedHeight(ui::Twips::ToPixelsY(kDataHeight));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget hands it to the scroll area, which then owns it.
    // The area is not set to resize its widget, so the panel keeps the size BuildForm gives it.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("FieldPanel"));
    // Without tracking, the panel would get mouse moves only while a button is held down.
    m_panel->setMouseTracking(true);
    m_scroll->setWidget(m_panel);
    m_toolbar->HideTipOver(m_panel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    // The stretch of 1 gives the fields all spare height; the toolbar and the data control keep
    // theirs.
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_data);

    connect(m_toolbar, &ListToolbar::Pressed, this, &FormEntry::ButtonPressed);
    connect(m_data, &ui::DataControl::Error, this, &FormEntry::ShowDataError);
    // A new record left untouched is dropped, never stored empty.
    connect(m_data, &ui::DataControl::Validate, this, [this](int&, bool& save) {
        const db::Recordset* rows = m_data->Recordset();
        // Just the untouched new record is held back here. Changes to an existing record, and a
        // new one with something typed in, keep the save flag they came with.
        if (save && rows && rows->EditMode() == db::EditMode::Add && !m_data->HasChanges())
            save = false;
    });
    // Shows the stored number without counting again, so code that changes the number of records
    // has to call ShowRecordCount.
    connect(m_data, &ui::DataControl::Reposition, this, [this] { m_toolbar->SetRecordCount(m_count); });

    resize(ui::Twips::ToPixelsX(9600), ui::Twips::ToPixelsY(5400));
}

FormEntry::~FormEntry() = default;

void FormEntry::Load()
{
    BindFormToTable(*this);
    // Building, deleting and unloading read the tag and not the session, so a later change of
    // CurrentTableName leaves this window on its own table.
    SetTag(session().CurrentTableName);
}

void FormEntry::FirstActivate()
{
    // The controls must exist before a record is shown in them, and the count is taken before the
    // move because the reposition handler displays m_count.
    BuildForm();
    ShowRecordCount();
    try {
        m_data->MoveFirst();
        db::Recordset* rows = m_data->Recordset();
        // Both ends at once mean an empty set. The user then gets a blank new record to type in,
        // as also happens when moving to the first record fails.
        if (!rows || (rows->AtBOF() && rows->AtEOF()))
            StartNewRecord();
    } catch (const db::Error&) {
        StartNewRecord();
    }
}

void FormEntry::BuildForm()
{
    ui::WaitCursor wait;
    m_data->SetCaption(QStringLiteral("Building data entry form. Please wait..."));
    // The data control's own database is preferred and the session's is the fallback. With
    // neither, m_controls stays empty and the panel shows no fields.
    if (auto database = m_data->Database() ? m_data->Database() : session().AppDatabase)
        m_controls = BuildEntryForm(*m_panel, *m_data, *database, Tag());
    // The index is captured by value, so each handler keeps its own. These signals fire for text
    // set by the program as well as for typing, so the link labels follow a move to another record
    // too.
    for (int i = 0; i < m_controls.ComboField.size(); ++i) {
        ui::BoundCombo* combo = m_controls.ComboField[i];
        connect(combo, &QComboBox::currentTextChanged, this, [this, i] { ShowComboLink(i); });
    }
    for (int i = 0; i < m_controls.ExtTextField.size(); ++i) {
        connect(m_controls.ExtTextField[i], &QLineEdit::textChanged, this, [this, i] { ShowExtLink(i); });
        connect(m_controls.ExtButton[i], &QToolButton::clicked, this, [this, i] { ExtButtonClicked(i); });
    }
    // The panel is as tall as its rows, so the scroll area scrolls to the last.
    double right = 0;
    // Link labels and find buttons are direct children, so they count towards the width. With
    // plain one-line fields alone the right edge is near 2460 + 2115 = 4575 twips, and the panel
    // becomes about 4755 wide.
    for (QWidget* w : m_panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        right = std::max(right, ui::Twips::FromPixelsX(w->geometry().right()));
    m_panel->resize(ui::Twips::ToPixels(right + 180, m_controls.bottom + 60));
    m_data->UpdateControls();
    // The change signals stay silent when a control's text did not change, so the link labels are
    // filled once by hand after the record is shown.
    for (int i = 0; i < m_controls.ComboField.size(); ++i)
        ShowComboLink(i);
    for (int i = 0; i < m_controls.ExtTextField.size(); ++i)
        ShowExtLink(i);
    m_data->SetCaption(QString());
}

// The cancel flag is left as it came, so this handler does not hold up closing.
void FormEntry::Unload(bool&)
{
    RebuildEscalationAfter(Tag());
}

void FormEntry::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    // Just a key that ShowListHelp has acted on is consumed; other keys are left to the control
    // with the focus.
    if (ShowListHelp(*this, key))
        consumed = true;
}

void FormEntry::ButtonPressed(int index)
{
    switch (index) {
    case 0: StartNewRecord(); break;
    case 1: SaveCurrentRecord(); break;
    case 2: DeleteCurrentRecord(); break;
    case 3: SearchRecords(); break;
    // A filter changes how many records are in the set, so the count is renewed here. Deleting a
    // record and saving a new one renew it in their own methods.
    case 4:
        FilterRecordList();
        ShowRecordCount();
        break;
    case 5: PrintListing(); break;
    case 6: RefreshRecords(); break;
    default: break;
    }
}

void FormEntry::ShowDataError(int number, const QString& text, bool& showDefault)
{
    // Turns off the default message, so the user sees one box and not two.
    showDefault = false;
    ui::Msg::Show(this, ErrorText(text, number), ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation,
                  QStringLiteral("Data Error"));
}

void FormEntry::StartNewRecord()
{
    // FirstActivate also calls this from inside a catch handler, where an error let out of here
    // would break off the activation.
    try {
        m_data->AddNew();
    } catch (const db::Error&) {
    }
}

bool FormEntry::SaveCurrentRecord()
{
    db::Recordset* rows = m_data->Recordset();
    if (!rows)
        return false;
    // Read before Update, which ends the add mode; afterwards a new record could not be told from
    // a changed one.
    const bool adding = rows->EditMode() == db::EditMode::Add;
    try {
        m_data->Update();
    } catch (const db::Error& error) {
        // What was typed stays on the form for the user to correct.
        ui::Msg::Show(this, ErrorText(error.text(), error.number()), ui::Msg::Buttons::Ok,
                      ui::Msg::Icon::Exclamation, QStringLiteral("Save Error"));
        return false;
    }
    // The count is renewed first, so the move to the last row shows the new number. The record is
    // already stored by then, so an error in the move is dropped and not reported as a failed
    // save.
    if (adding) {
        ShowRecordCount();
        try {
            m_data->MoveLast();
        } catch (const db::Error&) {
        }
    }
    return false;
}

bool FormEntry::DeleteCurrentRecord()
{
    db::Recordset* rows = m_data->Recordset();
    // A record still being added is not in the table yet, so there is nothing to delete.
    if (!rows || rows->EditMode() == db::EditMode::Add || rows->AtBOF() || rows->AtEOF())
        return false;
    DeleteContext context;
    context.window = this;
    context.data = m_data;
    context.table = Tag();
    // The row alone is deleted, with no rows of other tables. No grid is set either, so the shared
    // function works on the current record and not on highlighted rows.
    context.withChildRows = false;
    context.refresh = [this] { RefreshRecords(); };
    // The namespace is needed: the plain name would find this member function, which takes no
    // context.
    orvane::DeleteCurrentRecord(context);
    // Fetched again because the refresh inside the delete may have replaced the record set.
    rows = m_data->Recordset();
    try {
        if (!rows || (rows->AtBOF() && rows->AtEOF()))
            StartNewRecord();
        else
            ShowRecordCount();
    } catch (const db::Error&) {
    }
    return false;
}

void FormEntry::SearchRecords()
{
    FindTarget target;
    // Gives the field of the control that has the focus when the search asks for it, or an empty
    // name when the focus is on something unbound.
    target.currentField = [] {
        QWidget* focused = QApplication::focusWidget();
        ui::BoundControl* bound = focused ? ui::BoundControl::From(focused) : nullptr;
        return bound ? bound->DataField() : QString();
    };
    // Puts the focus on the first visible control bound to the field, letter case ignored; if
    // there is none, the focus stays where it is.
    target.showField = [this](const QString& field) {
        for (QWidget* w : m_panel->findChildren<QWidget*>()) {
            ui::BoundControl* bound = ui::BoundControl::From(w);
            if (bound && bound->DataField().compare(field, Qt::CaseInsensitive) == 0 && w->isVisible()) {
                w->setFocus();
                return;
            }
        }
    };
    orvane::SearchRecords(*this, *m_data, target);
}

bool FormEntry::FilterRecordList()
{
    return orvane::FilterRecordList(*this, *m_data, nullptr, m_lastFilter, EditorNoFilterColour());
}

bool FormEntry::PrintListing()
{
    return orvane::PrintListing(*this, *m_data, nullptr, m_count);
}

void FormEntry::RefreshRecords()
{
    try {
        m_data->Refresh();
    } catch (const db::Error&) {
    }
}

bool FormEntry::ShowRecordCount()
{
    m_count = CountRecords(*m_data);
    m_toolbar->SetRecordCount(m_count);
    return false;
}

void FormEntry::ShowComboLink(int index)
{
    if (index < 0 || index >= m_controls.ComboField.size())
        return;
    // Two indexes are in play: index picks the combo and its label, while the "link" property
    // picks the entry in LookupLinks, which find fields share.
    ui::BoundCombo* combo = m_controls.ComboField[index];
    m_controls.ComboLinkField[index]->setText(
        LookupLinkText(m_controls, combo->property("link").toInt(), combo->currentText()));
}

void FormEntry::ShowExtLink(int index)
{
    if (index < 0 || index >= m_controls.ExtTextField.size())
        return;
    ui::BoundText* text = m_controls.ExtTextField[index];
    m_controls.ExtLinkField[index]->setText(LookupLinkText(m_controls, text->property("link").toInt(), text->text()));
}

void FormEntry::ExtButtonClicked(int index)
{
    if (index < 0 || index >= m_controls.ExtTextField.size())
        return;
    ui::BoundText* text = m_controls.ExtTextField[index];
    // value() gives an empty string for an index out of range, where at() would fail. From
    // "Units:2" the first section is "Units".
    const QString entry = m_controls.LookupLinks.value(text->property("link").toInt());
    const QString table = entry.section(QLatin1Char(':'), 0, 0);
    const QString field = m_controls.ExtButton[index]->property("field").toString();
    // Screen coordinates, so the finder can be placed at the text box wherever the panel is
    // scrolled.
    const QPoint topLeft = text->mapToGlobal(QPoint(0, 0));
    const QString chosen = RunFindValue(this, table, field, text->text(), topLeft);
    // An empty answer keeps the code already there. A chosen one is set as text, which fires
    // textChanged and so renews the link label.
    if (!chosen.isEmpty())
        text->setText(chosen);
}

} // namespace orvane
