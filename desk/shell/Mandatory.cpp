/*
 * Lets an administrator choose which fields of a table must hold a value. Choosing a table fills
 * the list with one text line per field, and that text is the only place where the flag being
 * edited is kept: a click or Space rewrites it, and saving reads it back. Lines and fields are
 * paired by position, so the list must keep the order of the table definition. Saving asks about
 * rows that lack a value, writes the flags field by field, reports the outcome and then clears the
 * choice.
 */
#include "desk/shell/Mandatory.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/MandatoryFields.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QShortcut>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kTitle = QStringLiteral("Set Mandatory Fields");

} // namespace

Mandatory::Mandatory(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Mandatory"));
    SetCaption(kTitle);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);

    m_tables = new QComboBox(this);
    m_tables->setObjectName(QStringLiteral("TableName"));
    m_tables->setEditable(false);
    m_columns = new QListWidget(this);
    m_columns->setObjectName(QStringLiteral("List1"));
    m_save = new QPushButton(QStringLiteral("&Save"), this);
    m_save->setObjectName(QStringLiteral("Savef"));
    m_save->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("Cancelf"));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* picture = new QLabel(frame);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* warning = new QLabel(QStringLiteral("WARNING:  You should ensure that all Orvane users are logged out and "
                                              "that you have a current database backup before running this function."),
                               frame);
    warning->setObjectName(QStringLiteral("Label2"));
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold; font-style: italic;"));
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addWidget(picture);
    frameLayout->addWidget(warning, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Table Name"), this));
    top->addWidget(m_tables, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(top);
    layout->addWidget(m_columns, 1);
    layout->addLayout(buttons);
    resize(440, 420);

    // activated fires only for a choice made by the user, so setting the index to -1 in code does
    // not start TableClicked. It also fires when the same table is picked again, which reloads the
    // lines and drops unsaved flips.
    connect(m_tables, &QComboBox::activated, this, &Mandatory::TableClicked);
    connect(m_columns, &QListWidget::itemClicked, this, &Mandatory::LineClicked);
    // Space on the current line flips it as a click does; Enter saves.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), m_columns, nullptr, nullptr, Qt::WidgetShortcut),
            &QShortcut::activated, this, [this] {
                if (QListWidgetItem* line = m_columns->currentItem())
                    LineClicked(line);
            });
    connect(m_save, &QPushButton::clicked, this, &Mandatory::SaveClicked);
    SetDefaultButton(m_save);
    connect(m_cancel, &QPushButton::clicked, this, &Mandatory::CancelClicked);
}

void Mandatory::Load()
{
    // The layout may widen the window when it first runs: centre that size.
    layout()->activate();
    CentreForm(*this);
    LoadTableList();
}

// Leaves the box empty when no database is open or the tables cannot be read.
void Mandatory::LoadTableList()
{
    m_tables->clear();
    if (!session().AppDatabase)
        return;
    try {
        // The qualified name is needed: inside the class, the plain one would find this member
        // function instead of the free function.
        m_tables->addItems(orvane::LoadTableList(*session().AppDatabase));
    } catch (const db::Error&) {
    }
    // Filling an empty combo box selects its first entry. Clearing that makes the operator pick a
    // table on purpose.
    m_tables->setCurrentIndex(-1);
}

void Mandatory::FirstActivate()
{
    ui::Msg::Show(this,
                  QStringLiteral("WARNING:\nYou MUST ensure that all Orvane users are logged out prior to changing "
                                 "mandatory field settings.\n\nYou should also ensure that you do not have any data "
                                 "entry forms open when you run this function."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Stop, kTitle);
}

void Mandatory::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        CancelClicked();
    }
}

// Lists the fields in the order of the table definition, the order SaveClicked relies on. If the
// definition cannot be read the list stays empty, and Save then answers that a table must be
// selected.
void Mandatory::TableClicked()
{
    if (m_tables->currentIndex() < 0 || !session().AppDatabase)
        return;
    m_columns->clear();
    try {
        for (const db::FieldDef& f : session().AppDatabase->GetTableDef(m_tables->currentText()).fields)
            m_columns->addItem(FlagLine(f.name, f.required));
    } catch (const db::Error&) {
    }
}

// Changes only the line's text; the database is untouched until Save.
void Mandatory::LineClicked(QListWidgetItem* line)
{
    if (line)
        line->setText(FlippedLine(line->text()));
}

// Checks for a filled list, then for the right and an open database, and only then starts writing.
// An error in one field does not stop the others, so some flags may have been changed even when a
// failure is reported.
void Mandatory::SaveClicked()
{
    if (m_columns->count() == 0) {
        ui::Msg::Warn(this, QStringLiteral("Unable to process.  You must select a table."), kTitle);
        return;
    }
    if (!HasAdminRight() || !session().AppDatabase) {
        ui::Msg::Warn(this,
                      QStringLiteral("Unable to process.  You need the administration right to change mandatory field "
                                     "settings."),
                      kTitle);
        return;
    }
    {
        ui::WaitCursor wait;
        QApplication::processEvents();
        db::Database& database = *session().AppDatabase;
        const QString table = m_tables->currentText();
        bool failed = false;
        QString lastFailure;
        QStringList declined;   // left optional at the operator's answer
        try {
            // Read afresh, so that the comparison below uses the flags as they stand now and not
            // as they were when the list was filled.
            const db::TableDef def = database.GetTableDef(table);
            // The table may have gained or lost fields since the list was filled; the smaller
            // count keeps both indexes in range.
            const int n = std::min(int(def.fields.size()), m_columns->count());
            for (int i = 0; i < n; ++i) {
                const db::FieldDef& field = def.fields[size_t(i)];
                const bool required = LineFlag(m_columns->item(i)->text());
                // Each field has its own try, so the loop goes on after an error. Only the text of
                // the last failure is kept for the message.
                try {
                    // Rows that already lack the value could not be saved
                    // again: the operator hears how many before it is set.
                    if (required && !field.required) {
                        const int empty = CountRowsWithoutValue(database, def.name, field);
                        if (empty > 0) {
                            const auto answer = ui::Msg::Show(
                                this,
                                QStringLiteral("%1 records of %2 hold no value in the field %3.\n\nThese records cannot "
                                               "be saved again until the field is given a value.\n\nMake %3 a mandatory "
                                               "field?")
                                    .arg(empty)
                                    .arg(def.name, field.name),
                                ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kTitle);
                            if (answer != ui::Msg::Answer::Yes) {
                                declined << field.name;
                                continue;
                            }
                        }
                    }
                    // Reached for unchanged fields as well, not just for the flipped ones.
                    WriteMandatoryFlag(database, def.name, field, required);
                } catch (const db::Error& e) {
                    failed = true;
                    lastFailure = e.text();
                }
            }
        } catch (const db::Error& e) {
            failed = true;
            lastFailure = e.text();
        }
        if (failed)
            ui::Msg::Warn(this,
                          QStringLiteral("An error occured while trying to change mandatory field settings.\n\n") + lastFailure,
                          kTitle);
        else if (declined.isEmpty())
            ui::Msg::Warn(this, QStringLiteral("Database has been updated."), kTitle);
        else
            ui::Msg::Warn(this,
                          QStringLiteral("Database has been updated.\n\nThese fields were not made mandatory: ")
                              + declined.join(QStringLiteral(", ")) + QLatin1Char('.'),
                          kTitle);
    }
    // Done after success and failure alike: the lines may no longer match the database, and
    // choosing the table again reads its real state.
    m_columns->clear();
    m_tables->setCurrentIndex(-1);
    m_tables->setFocus();
}

// Unsaved flips live only in the list's text, so closing the form discards them.
void Mandatory::CancelClicked()
{
    UnloadForm();
}

} // namespace orvane
