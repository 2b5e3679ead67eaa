/*
 * Builds the solution search form, fills it from the window it was opened from and turns its
 * fields into a query whose rows a kb2 window shows. First activation loads the drop-downs and
 * then copies the current request into the fields; Find packs the fields into criteria and opens
 * the recordset. The chosen row comes back through slots 1 to 3 of the session's DialogValues,
 * goes on to the host, and the search unloads.
 */
#include "desk/requests/kb1.h"

#include "common/CentreForm.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "desk/requests/kb2.h"
#include "ui/DataControl.h"
#include "ui/Forms.h"
#include "ui/Msg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Captions in SolutionFields order, so a change to that list has to be made here too: the
// constructor reads one label for each field, and a tenth field would read past the nine entries.
const char* const kLabels[] = {"Request Type", "System Code", "Product Code", "Department", "Sub-Department",
                               "Location", "User Id", "Item Id", "Resolution Code"};

// Field index (in SolutionFields order) of each drop-down.
constexpr std::array<int, 7> kComboField = {0, 1, 2, 3, 4, 5, 8};

} // namespace

// Walks SolutionFields once: a field that names a request list becomes an editable drop-down, the
// others plain text boxes. The drop-downs enter m_combos in the order met, which has to agree with
// kComboField.
kb1::kb1(SolutionSearchHost host, QWidget* parent) : ui::Form(parent), m_host(std::move(host))
{
    setObjectName(QStringLiteral("kb1"));
    SetCaption(QStringLiteral("Search for Solutions"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyPreview(true);

    const auto& fields = SolutionFields();
    auto* grid = new QGridLayout;
    int combo = 0;
    for (int i = 0; i < int(fields.size()); ++i) {
        auto* label = new QLabel(QString::fromLatin1(kLabels[i]), this);
        grid->addWidget(label, i, 0);
        const QString name = QString::fromLatin1(fields[size_t(i)].control);
        QWidget* box = nullptr;
        if (*fields[size_t(i)].requestList) {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            m_combos[size_t(combo++)] = c;
            box = c;
        } else {
            auto* line = new QLineEdit(this);
            line->setMaxLength(20);
            (i == 6 ? m_userId : m_itemId) = line;
            box = line;
        }
        box->setObjectName(name);
        label->setBuddy(box);
        grid->addWidget(box, i, 1);
    }
    auto* wordsLabel = new QLabel(QStringLiteral("Key Words"), this);
    m_keywords = new QPlainTextEdit(this);
    m_keywords->setObjectName(QStringLiteral("keywords"));
    m_keywords->setTabChangesFocus(true);
    grid->addWidget(wordsLabel, int(fields.size()), 0, Qt::AlignTop);
    grid->addWidget(m_keywords, int(fields.size()), 1);

    // Radio buttons exclude one another within one parent, so this pair and the three search types
    // need separate group boxes to stay independent choices.
    auto* joinBox = new QGroupBox(this);
    auto* joinLayout = new QHBoxLayout(joinBox);
    const char* const joins[] = {"And", "Or"};
    for (int i = 0; i < 2; ++i) {
        m_andOr[size_t(i)] = new QRadioButton(QString::fromLatin1(joins[i]), joinBox);
        m_andOr[size_t(i)]->setObjectName(QStringLiteral("AndOrOption(%1)").arg(i));
        joinLayout->addWidget(m_andOr[size_t(i)]);
    }
    m_andOr[0]->setChecked(true);
    grid->addWidget(joinBox, int(fields.size()) + 1, 1);

    auto* typeBox = new QGroupBox(this);
    auto* typeLayout = new QVBoxLayout(typeBox);
    const char* const types[] = {"Search Closed &Requests Database", "Search &Solutions Database",
                                 "Search &Both Databases"};
    for (int i = 0; i < 3; ++i) {
        m_searchType[size_t(i)] = new QRadioButton(QString::fromLatin1(types[i]), typeBox);
        m_searchType[size_t(i)]->setObjectName(QStringLiteral("SearchType(%1)").arg(i));
        typeLayout->addWidget(m_searchType[size_t(i)]);
    }
    m_searchType[0]->setChecked(true);

    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setObjectName(QStringLiteral("findf"));
    m_find->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));
    m_clearAll = new QPushButton(QStringLiteral("&Clear All Search Fields"), this);
    m_clearAll->setObjectName(QStringLiteral("ClearAll"));
    m_setAll = new QPushButton(QStringLiteral("&Set All Fields to Request Values"), this);
    m_setAll->setObjectName(QStringLiteral("SetAll"));

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_find, m_cancel, m_clearAll, m_setAll})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(typeBox);

    SetDefaultButton(m_find);
    SetCancelButton(m_cancel);
    connect(m_find, &QPushButton::clicked, this, &kb1::FindSolutions);
    connect(m_cancel, &QPushButton::clicked, this, [this] { UnloadForm(); });
    connect(m_clearAll, &QPushButton::clicked, this, &kb1::ClearAllFields);
    connect(m_setAll, &QPushButton::clicked, this, &kb1::SetAllFields);
    setAttribute(Qt::WA_DeleteOnClose);
    SetDeleteOnUnload(true);
}

kb1::~kb1() = default;

// host and parent count only when a new form is made. A search already open keeps the host it was
// built with and is only brought to the front.
kb1* kb1::OpenSolutionSearch(SolutionSearchHost host, QWidget* parent)
{
    auto* open = qobject_cast<kb1*>(ui::Forms::FindByName(QStringLiteral("kb1")));
    if (!open) {
        open = new kb1(std::move(host), parent);
        open->LoadForm();
        open->adjustSize();
        CentreForm(*open);
    }
    open->ShowModeless();
    open->raise();
    open->activateWindow();
    if (!open->FirstActivationDone())
        open->NotifyActivated();
    if (const auto& database = session().AppDatabase)
        database->Idle();
    return open;
}

void kb1::RunSolutionSearch(SolutionSearchHost host, QWidget* parent)
{
    // Find or Cancel can unload and delete the form while ShowModal runs; the pointer then turns
    // null and the unload below is skipped.
    QPointer<kb1> search = new kb1(std::move(host), parent);
    search->LoadForm();
    search->adjustSize();
    CentreForm(*search);
    search->ShowModal();
    if (search && search->IsLoaded())
        search->UnloadForm();
    if (const auto& database = session().AppDatabase)
        database->Idle();
}

void kb1::FirstActivate()
{
    // Lists first: loading them blanks the text of the drop-downs, which would wipe the request
    // values if the order were reversed.
    LoadSearchLists();
    SetAllFields();
}

void kb1::KeyDown(int key, Qt::KeyboardModifiers, bool& consumed)
{
    // Delete clears the choice of these two.
    if (key != Qt::Key_Delete)
        return;
    // The focus may sit on the inner line edit, so both are asked. The text is emptied separately
    // because it can be typed while the index is already -1.
    for (QComboBox* box : {productcodes(), requesttypes()}) {
        if (box->hasFocus() || box->lineEdit()->hasFocus()) {
            box->setCurrentIndex(-1);
            box->setEditText(QString());
            consumed = true;
        }
    }
}

// Indexes 6 and 7 are the text boxes, so the last field closes the gap: index 5 reads m_combos[5],
// index 8 reads m_combos[6]. Typed text is returned whether or not the list holds it.
QString kb1::FieldText(int index) const
{
    if (index == 6)
        return m_userId->text();
    if (index == 7)
        return m_itemId->text();
    const int combo = index == 8 ? 6 : index;
    return m_combos[size_t(combo)]->currentText();
}

void kb1::SetFieldText(int index, const QString& text)
{
    if (index == 6) {
        m_userId->setText(text);
        return;
    }
    if (index == 7) {
        m_itemId->setText(text);
        return;
    }
    QComboBox* box = m_combos[size_t(index == 8 ? 6 : index)];
    box->setEditText(text);
}

void kb1::LoadSearchLists()
{
    const auto& fields = SolutionFields();
    for (size_t c = 0; c < m_combos.size(); ++c) {
        QComboBox* box = m_combos[c];
        box->clear();
        // fillLists takes the place of listEntries and runs once after the loop, on emptied boxes.
        // With neither set, values can still be typed.
        if (!m_host.fillLists && m_host.listEntries)
            box->addItems(m_host.listEntries(QString::fromLatin1(fields[size_t(kComboField[c])].requestList)));
        // Adding entries to an empty combo box selects the first one, which would otherwise become
        // a search condition nobody chose.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
    if (m_host.fillLists)
        m_host.fillLists(*this);
}

void kb1::SetAllFields()
{
    const auto& fields = SolutionFields();
    for (int i = 0; i < int(fields.size()); ++i) {
        // Starts as empty text, not nullopt, so a host without columnValue, or a column that fails
        // to read, blanks the field. Only a nullopt from the host keeps what was there.
        std::optional<QString> value = QString();
        try {
            if (m_host.columnValue)
                value = m_host.columnValue(QString::fromLatin1(fields[size_t(i)].column));
        } catch (const db::Error&) {
            // A column that cannot be read leaves its field empty.
        }
        if (value)
            SetFieldText(i, *value);
    }
}

// The And/Or choice and the search type are left as they are.
void kb1::ClearAllFields()
{
    for (int i = 0; i < int(SolutionFields().size()); ++i)
        SetFieldText(i, QString());
    m_keywords->clear();
}

SolutionCriteria kb1::Criteria() const
{
    SolutionCriteria criteria;
    const auto& fields = SolutionFields();
    for (int i = 0; i < int(fields.size()); ++i)
        criteria.values.insert(QString::fromLatin1(fields[size_t(i)].column), FieldText(i));
    criteria.keyWords = m_keywords->toPlainText();
    criteria.anyWord = m_andOr[1]->isChecked();
    criteria.source = m_searchType[1]->isChecked()   ? SolutionSource::Solutions
                      : m_searchType[2]->isChecked() ? SolutionSource::Both
                                                     : SolutionSource::ClosedRequests;
    return criteria;
}

void kb1::FindSolutions()
{
    const SolutionQuery query = BuildSolutionQuery(Criteria());
    const auto database = session().AppDatabase;
    if (!database)
        return;
    Session& s = session();
    kb2 results(this);
    // The binder has to be set before LoadForm, since kb2 reads it while loading.
    results.SetBinder(m_host.bindResults);
    results.LoadForm();
    try {
        // Replaces whatever loading bound. The recordset is opened here because the query's
        // parameters travel beside the statement, not in its text.
        results.Data1()->SetDatabase(database);
        results.Data1()->SetRecordSource(query.statement);
        results.Data1()->SetRecordset(database->OpenRecordset(query.statement, db::RecordsetType::Snapshot,
                                                              query.parameters));
    } catch (const db::Error& error) {
        // The search stays open for another try.
        ui::Msg::Warn(this, QStringLiteral("Unable to search for solutions.\n\n") + error.message(),
                      QStringLiteral("Search for Solutions"));
        results.UnloadForm();
        return;
    }
    // Slot 1 is the sign that a row was chosen. It is cleared first so that a value left by an
    // earlier dialog is not taken for a choice.
    s.DialogValues[1].clear();
    results.ShowModal();
    if (results.IsLoaded())
        results.UnloadForm();
    if (s.DialogValues[1].isEmpty() || !m_host.takeResolution)
        return;
    // The host is called before the unload because takeResolution belongs to m_host, a member of
    // the form about to go.
    m_host.takeResolution(s.DialogValues[2], s.DialogValues[3]);
    UnloadForm();
}

} // namespace orvane
