/*
 * Lets an administrator replace a value throughout one column of a table. FirstActivate fills the
 * table list, TableClicked fills the column list for the chosen table, and RunClicked packs the
 * controls into a ReplaceRequest, has CheckReplace judge it and passes it to ReplaceFieldValues.
 * The methods share the session's AppDatabase, which may be null, so they test it before use. The
 * window stays open after a run, so several replacements can be made in a row.
 */
#include "desk/shell/GlobalChanges.h"

#include "common/CentreForm.h"
#include "common/LoginSession.h"
#include "common/Session.h"
#include "db/Database.h"
#include "desk/shell/GlobalReplace.h"
#include "desk/shell/MandatoryFields.h"
#include "ui/Msg.h"
#include "ui/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

GlobalChanges::GlobalChanges(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("GlobalChanges"));
    SetCaption(QStringLiteral("Replace"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);

    m_table = new QComboBox(this);
    m_table->setObjectName(QStringLiteral("ChangeTable"));
    m_field = new QComboBox(this);
    m_field->setObjectName(QStringLiteral("ChangeField"));
    m_old = new QLineEdit(this);
    m_old->setObjectName(QStringLiteral("OldFieldValue"));
    m_new = new QLineEdit(this);
    m_new->setObjectName(QStringLiteral("NewFieldValue"));
    const char* captions[] = {"Case Sensitive", "Replace Partial Strings"};
    // RunClicked reads the boxes by index, 0 for letter case and 1 for partial matching, so the
    // order of the captions matters.
    for (int i = 0; i < 2; ++i) {
        m_options[size_t(i)] = new QCheckBox(QString::fromLatin1(captions[i]), this);
        m_options[size_t(i)]->setObjectName(QStringLiteral("ReplaceOption(%1)").arg(i));
    }
    m_run = new QPushButton(QStringLiteral("&Run"), this);
    m_run->setObjectName(QStringLiteral("Runf"));
    m_run->setDefault(true);
    m_status = new QLabel(QStringLiteral("Enter values to be changed and then click the Run button..."), this);
    m_status->setObjectName(QStringLiteral("StatusPanel"));
    m_status->setFrameShape(QFrame::Panel);
    m_status->setFrameShadow(QFrame::Sunken);
    m_status->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Table to be Changed:"), this), 0, 0);
    grid->addWidget(m_table, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Field to be Changed:"), this), 1, 0);
    grid->addWidget(m_field, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Find Field Value:"), this), 2, 0);
    grid->addWidget(m_old, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Replace With:"), this), 3, 0);
    grid->addWidget(m_new, 3, 1);
    auto* options = new QHBoxLayout;
    options->addWidget(m_options[0]);
    options->addWidget(m_options[1]);
    options->addStretch();
    options->addWidget(m_run);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(options);
    // Takes up the spare height, which keeps the status panel at the lower edge when the window
    // grows.
    layout->addStretch();
    layout->addWidget(m_status);
    resize(460, 220);

    connect(m_table, &QComboBox::activated, this, &GlobalChanges::TableClicked);
    connect(m_run, &QPushButton::clicked, this, &GlobalChanges::RunClicked);
    SetDefaultButton(m_run);
}

void GlobalChanges::Load()
{
    // The layout may widen the window when it first runs: centre that size.
    layout()->activate();
    CentreForm(*this);
}

void GlobalChanges::FirstActivate()
{
    m_table->clear();
    // Changing the table list from code does not raise activated, so TableClicked will not empty
    // the column list here.
    m_field->clear();
    if (!session().AppDatabase)
        return;
    // If the table list cannot be read the box stays empty, and Run then answers that a table must
    // be selected.
    try {
        m_table->addItems(LoadTableList(*session().AppDatabase));
    } catch (const db::Error&) {
    }
    m_table->setCurrentIndex(-1);
}

void GlobalChanges::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    if (key == Qt::Key_Escape) {
        consumed = true;
        UnloadForm();
    }
}

// The cancel flag is left untouched, so this window raises no objection to being closed.
void GlobalChanges::Unload(bool&)
{
    if (session().AppDatabase)
        session().AppDatabase->Idle();
}

void GlobalChanges::TableClicked()
{
    // Cleared before anything can return or throw, so columns of the previous table are never
    // offered with the new one.
    m_field->clear();
    if (m_table->currentIndex() < 0 || !session().AppDatabase)
        return;
    try {
        for (const db::FieldDef& f : session().AppDatabase->GetTableDef(m_table->currentText()).fields)
            m_field->addItem(f.name);
    } catch (const db::Error&) {
    }
    // Without this the first column would be preselected, and that is the key field CheckReplace
    // refuses.
    m_field->setCurrentIndex(-1);
}

void GlobalChanges::RunClicked()
{
    const QString refused = QStringLiteral("Unable to run replace operation.\n\n");
    const QString title = QStringLiteral("Replace Data");
    ReplaceRequest request;
    // An index of -1 becomes an empty name, which the checks below read as nothing chosen.
    request.table = m_table->currentIndex() < 0 ? QString() : m_table->currentText();
    request.field = m_field->currentIndex() < 0 ? QString() : m_field->currentText();
    // Both texts are taken untrimmed, so spaces count. An empty find text is allowed and, without
    // partial matching, picks the rows whose value is empty.
    request.find = m_old->text();
    request.replacement = m_new->text();
    request.caseSensitive = m_options[0]->isChecked();
    request.partial = m_options[1]->isChecked();

    if (request.table.isEmpty()) {
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a table to be changed."), title);
        return;
    }
    if (request.field.isEmpty()) {
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a field to be changed."), title);
        return;
    }
    // Anyone who opens the window can browse tables and columns; the right is tested when a run is
    // asked for. The null test also has to come before the database is dereferenced below.
    if (!HasAdminRight() || !session().AppDatabase) {
        ui::Msg::Warn(this, refused + QStringLiteral("You need the administration right to change the database."), title);
        return;
    }
    db::Database& database = *session().AppDatabase;
    // The names came from lists filled earlier, so NoTable and NoField can still occur if the
    // table or column has gone since.
    switch (CheckReplace(database, request)) {
    case ReplaceCheck::NoTable:
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a table to be changed."), title);
        return;
    case ReplaceCheck::NoField:
        ui::Msg::Warn(this, refused + QStringLiteral("You must first select a field to be changed."), title);
        return;
    case ReplaceCheck::KeyField:
        ui::Msg::Warn(this, refused + QStringLiteral("You cannot globally change the key field of a table."), title);
        return;
    case ReplaceCheck::SameValue:
        ui::Msg::Warn(this, refused + QStringLiteral("You cannot replace a value with the same value."), title);
        return;
    case ReplaceCheck::Ok:
        break;
    }
    int updated = 0;
    try {
        // Ends with the try block, on a throw as well, so it is gone before a message is shown.
        ui::WaitCursor wait;
        updated = ReplaceFieldValues(database, request);
    } catch (const db::Error& e) {
        ui::Msg::Warn(this, refused + e.message(), title);
        return;
    }
    // Counts rows, not occurrences: a value with three hits adds one.
    if (updated > 0)
        ui::Msg::Warn(this, QString::number(updated) + QStringLiteral(" records updated."), QStringLiteral("Replace"));
    else
        ui::Msg::Warn(this, QStringLiteral("No records found with entered field value."), QStringLiteral("Replace"));
}

} // namespace orvane
