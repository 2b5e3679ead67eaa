/*
 * Moves a record set and keeps the attached bound controls in step with it. Refresh or
 * SetRecordset supplies the records; after that moves, adds, updates and deletes first go through
 * RaiseValidate, which lets a Validate handler cancel or choose whether to save, and stores
 * changed values through StoreBoundValues. UpdateControls then fills the controls from the current
 * record, and Reposition follows when the position may have moved. Connections are shared by file
 * path through a process-wide table of weak pointers. Errors from moves and stores reach callers
 * as db::Error; button clicks and CloseForUnload report them by the Error signal instead.
 */
#include "DataControl.h"

#include "BoundControl.h"
#include "Msg.h"
#include "db/DbError.h"
#include "db/Recordset.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <map>

namespace ui {

namespace {
// Weak pointers, so the table keeps no database open once its users have let go; an expired entry
// stays until the same file is opened or shared again.
std::map<QString, std::weak_ptr<db::Database>>& OpenConnections()
{
    static std::map<QString, std::weak_ptr<db::Database>> connections;
    return connections;
}

// Different spellings of one path give one key: with /data as the working directory, "a/../b.mdb"
// and "b.mdb" both become "/data/b.mdb".
QString Key(const QString& file) { return QDir::cleanPath(QFileInfo(file).absoluteFilePath()); }

std::shared_ptr<db::Database> DefaultResolve(const QString& file)
{
    auto& connections = OpenConnections();
    const QString key = Key(file);
    // lock() fails once the last owner is gone, and a database may be closed while still owned; in
    // both cases the file is opened anew and the entry replaced.
    if (auto it = connections.find(key); it != connections.end())
        if (auto open = it->second.lock(); open && open->IsOpen())
            return open;
    auto database = db::Database::Open(file);
    connections[key] = database;
    return database;
}

DataControl::Resolver& CurrentResolver()
{
    static DataControl::Resolver resolver = DefaultResolve;
    return resolver;
}

// RAII: the record set's edit is noted so a failure leaves it as it was.
} // namespace

DataControl::DataControl(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    static const char* names[] = {"First", "Previous", "Next", "Last"};
    static const Qt::ArrowType arrows[] = {Qt::UpArrow, Qt::LeftArrow, Qt::RightArrow, Qt::DownArrow};
    for (int i = 0; i < 4; ++i) {
        m_buttons[i] = new QToolButton(this);
        m_buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        m_buttons[i]->setArrowType(arrows[i]);
        m_buttons[i]->setAutoRaise(true);
        // Relies on the four move actions being consecutive numbers in the order of names;
        // NavigationButton undoes the same sum.
        const int action = DataAction::MoveFirst + i;
        connect(m_buttons[i], &QToolButton::clicked, this, [this, action] { OnButton(action); });
    }
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Caption"));
    m_caption->setAutoFillBackground(true);
    layout->addWidget(m_buttons[0]);
    layout->addWidget(m_buttons[1]);
    layout->addWidget(m_caption, 1);
    layout->addWidget(m_buttons[2]);
    layout->addWidget(m_buttons[3]);
}

DataControl::~DataControl()
{
    // SetDataSource calls back into Detach, which removes from m_bound; the loop is over the
    // separate list BoundControls returned.
    for (BoundControl* control : BoundControls())
        control->SetDataSource(nullptr);
}

QString DataControl::DatabaseName() const
{
    if (!m_databaseName.isEmpty())
        return m_databaseName;
    return m_database ? m_database->Name() : QString();
}

void DataControl::SetDatabaseName(const QString& file)
{
    m_databaseName = file;
    // Another spelling of the same file keeps the open connection; another file drops it, and
    // Connection resolves the new name when next asked.
    if (m_database && Key(m_database->Name()) != Key(file))
        m_database.reset();
}

void DataControl::SetDatabase(std::shared_ptr<db::Database> database)
{
    m_database = std::move(database);
    m_databaseName.clear();
}

void DataControl::SetResolver(Resolver resolver)
{
    CurrentResolver() = resolver ? std::move(resolver) : Resolver(DefaultResolve);
}

void DataControl::ShareDatabase(const std::shared_ptr<db::Database>& database)
{
    // Found by the default resolver only as long as someone keeps the database alive and open.
    if (database)
        OpenConnections()[Key(database->Name())] = database;
}

std::shared_ptr<db::Database> DataControl::Connection()
{
    if (m_database && m_database->IsOpen())
        return m_database;
    if (m_databaseName.isEmpty())
        throw db::Error(db::err::FileNotFound, QStringLiteral("Could not find file ''."));
    m_database = CurrentResolver()(m_databaseName);
    return m_database;
}

void DataControl::Refresh()
{
    auto database = Connection();
    // Opened into a local first: when this throws, the record set in use stays in place.
    std::unique_ptr<db::Recordset> recordset = database->OpenRecordset(m_recordSource, m_type);
    m_recordset = std::move(recordset);
    emit RecordsetChanged();
    AfterMove();
}

void DataControl::SetRecordset(std::unique_ptr<db::Recordset> recordset)
{
    m_recordset = std::move(recordset);
    emit RecordsetChanged();
    AfterMove();
}

bool DataControl::HasCurrentRecord() const
{
    return m_recordset && m_recordset->IsOpen() && !m_recordset->AtBOF() && !m_recordset->AtEOF();
}

QByteArray DataControl::CurrentBookmark() const
{
    if (!HasCurrentRecord())
        return {};
    try {
        return m_recordset->Bookmark();
    } catch (const db::Error&) {
        return {};
    }
}

bool DataControl::HasChanges() const
{
    for (BoundControl* control : BoundControls())
        if (control->DataChanged())
            return true;
    return false;
}

bool DataControl::RaiseValidate(int action)
{
    const bool editing = m_recordset && m_recordset->IsOpen() && m_recordset->EditMode() != db::EditMode::None;
    bool save = HasChanges() || editing;
    int act = action;
    // act and save are passed by reference, so a handler's changes are seen here. save starts true
    // for changed controls or an open edit; of act, only Cancel is looked at, and it leaves the
    // edit and the changed flags as they are.
    emit Validate(act, save);
    if (act == DataAction::Cancel)
        return false;
    if (m_readOnly)
        save = false;
    if (save) {
        StoreBoundValues();
    } else {
        // Dropping the changes must clear both places they live: the record set's edit buffer and
        // the controls' flags. Otherwise the next move would try to save them again.
        if (m_recordset && m_recordset->IsOpen() && m_recordset->EditMode() != db::EditMode::None)
            m_recordset->CancelUpdate();
        for (BoundControl* control : BoundControls())
            control->SetDataChanged(false);
    }
    return true;
}

void DataControl::StoreBoundValues()
{
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    db::Recordset& rs = *m_recordset;
    QList<BoundControl*> changed;
    for (BoundControl* control : BoundControls())
        if (control->DataChanged() && !control->DataField().isEmpty())
            changed << control;
    // An edit already open is written even when no control changed, because EditField may have put
    // values straight into it.
    if (rs.EditMode() == db::EditMode::None) {
        if (changed.isEmpty() || !HasCurrentRecord())
            return;
        rs.Edit();
    }
    const bool wasNew = rs.EditMode() == db::EditMode::Add;
    for (BoundControl* control : changed) {
        const int position = rs.FieldIndex(control->DataField());
        if (position >= 0)
            rs.SetValue(position, control->BoundValue());
    }
    rs.Update();
    // Cleared only after Update has returned; if it throws, the values still count as changed and
    // can be saved again.
    for (BoundControl* control : changed)
        control->SetDataChanged(false);
    QByteArray bookmark;
    try {
        // After an add the current record need not be the new one, so LastModified names it. When
        // the bookmark cannot be read, RecordStored still goes out, with an empty one.
        bookmark = wasNew ? rs.LastModified() : rs.Bookmark();
    } catch (const db::Error&) {
    }
    emit RecordStored(bookmark, wasNew);
}

void DataControl::Navigate(int action, const std::function<void()>& move)
{
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    if (!RaiseValidate(action))
        return;
    // Not reached when validation was cancelled or storing threw, so the position then stays and
    // the controls keep what was typed.
    move();
    AfterMove();
}

void DataControl::AfterMove()
{
    // Controls first, so that a Reposition handler finds the new record already shown.
    UpdateControls();
    emit Reposition();
}

void DataControl::MoveFirst()
{
    Navigate(DataAction::MoveFirst, [this] {
        if (m_recordset->RecordCount() > 0 || !m_recordset->AtEOF())
            m_recordset->MoveFirst();
    });
}

void DataControl::MovePrevious()
{
    Navigate(DataAction::MovePrevious, [this] {
        db::Recordset& rs = *m_recordset;
        if (rs.AtBOF() && rs.AtEOF())
            return;
        if (!rs.AtBOF())
            rs.MovePrevious();
        // Going back from the first record lands before it; this returns to the first, so a record
        // stays current.
        if (rs.AtBOF())
            rs.MoveFirst();
    });
}

void DataControl::MoveNext()
{
    Navigate(DataAction::MoveNext, [this] {
        db::Recordset& rs = *m_recordset;
        if (rs.AtBOF() && rs.AtEOF())
            return;
        if (!rs.AtEOF())
            rs.MoveNext();
        // Likewise at the end: of 3 records, Next on record 3 reaches the end and comes back to 3.
        if (rs.AtEOF())
            rs.MoveLast();
    });
}

void DataControl::MoveLast()
{
    Navigate(DataAction::MoveLast, [this] {
        db::Recordset& rs = *m_recordset;
        if (!(rs.AtBOF() && rs.AtEOF()))
            rs.MoveLast();
    });
}

void DataControl::FindFirst(const QString& criteria)
{
    Navigate(DataAction::Find, [&] { m_recordset->FindFirst(criteria); });
}

void DataControl::FindNext(const QString& criteria)
{
    Navigate(DataAction::Find, [&] { m_recordset->FindNext(criteria); });
}

void DataControl::FindPrevious(const QString& criteria)
{
    Navigate(DataAction::Find, [&] { m_recordset->FindPrevious(criteria); });
}

void DataControl::FindLast(const QString& criteria)
{
    Navigate(DataAction::Find, [&] { m_recordset->FindLast(criteria); });
}

bool DataControl::NoMatch() const { return m_recordset && m_recordset->IsOpen() && m_recordset->NoMatch(); }

void DataControl::GoToBookmark(const QByteArray& bookmark)
{
    Navigate(DataAction::Bookmark, [&] { m_recordset->SetBookmark(bookmark); });
}

void DataControl::CheckWritable() const
{
    if (m_readOnly)
        throw db::Error(db::err::NotUpdatable, QStringLiteral("Database or object is read-only."));
}

void DataControl::AddNew()
{
    CheckWritable();
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    if (!RaiseValidate(DataAction::AddNew))
        return;
    m_recordset->AddNew();
    AfterMove();
}

void DataControl::Update()
{
    CheckWritable();
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    const bool adding = m_recordset->EditMode() == db::EditMode::Add;
    // The storing itself happens in here, when save is still true after the handler.
    if (!RaiseValidate(DataAction::Update))
        return;
    if (adding && m_recordset->EditMode() == db::EditMode::None) {
        // Stay on the record just stored rather than the one before the add.
        try {
            const QByteArray stored = m_recordset->LastModified();
            if (!stored.isEmpty())
                m_recordset->SetBookmark(stored);
        } catch (const db::Error&) {
        }
        AfterMove();
        return;
    }
    UpdateControls();
}

void DataControl::Delete()
{
    CheckWritable();
    if (!HasCurrentRecord())
        throw db::Error(db::err::NoCurrentRecord, QStringLiteral("No current record."));
    if (!RaiseValidate(DataAction::Delete))
        return;
    // The Validate handler or the save may have left no current record.
    if (!HasCurrentRecord())
        return;
    const QByteArray bookmark = CurrentBookmark();
    m_recordset->Delete();
    emit RecordDeleted(bookmark);
    db::Recordset& rs = *m_recordset;
    // Steps off the deleted record: of 3, deleting 2 shows 3, and deleting 3 runs to the end and
    // comes back to 2.
    rs.MoveNext();
    if (rs.AtEOF() && !rs.AtBOF())   // rows remain: the last becomes current
        rs.MoveLast();
    AfterMove();
}

void DataControl::CancelUpdate()
{
    if (m_recordset && m_recordset->IsOpen() && m_recordset->EditMode() != db::EditMode::None)
        m_recordset->CancelUpdate();
    UpdateControls();
}

void DataControl::CloseWith(int action)
{
    if (!m_recordset)
        return;
    // If a handler answers Cancel, nothing is stored and the record set is closed all the same. If
    // storing throws, it stays in place.
    if (m_recordset->IsOpen())
        RaiseValidate(action);   // a close cannot be cancelled
    m_recordset.reset();
    emit RecordsetChanged();
    UpdateControls();
}

void DataControl::Close() { CloseWith(DataAction::Close); }

void DataControl::CloseForUnload()
{
    // A failed save must not stop the unload: the record set is dropped and the error reported
    // instead of thrown.
    try {
        CloseWith(DataAction::Unload);
    } catch (const db::Error& error) {
        m_recordset.reset();
        ReportError(error.number(), error.text());
    }
}

void DataControl::UpdateRecord()
{
    CheckWritable();
    // Stores without raising Validate, so a handler has no say.
    StoreBoundValues();
}

void DataControl::UpdateControls() { UpdateControls(nullptr); }

void DataControl::UpdateControls(const QWidget* within)
{
    const bool editing = m_recordset && m_recordset->IsOpen() && m_recordset->EditMode() != db::EditMode::None;
    // A new record has field values before it has a position, so an open edit is enough, for
    // instance an add to an empty set.
    const bool current = editing || HasCurrentRecord();
    for (BoundControl* control : BoundControls()) {
        if (control->DataField().isEmpty() || (within && !within->isAncestorOf(control->Widget())))
            continue;
        int position = current ? m_recordset->FieldIndex(control->DataField()) : -1;
        if (position < 0) {
            control->ShowValue(QVariant(), db::FieldType::Text);
            continue;
        }
        QVariant value;
        try {
            value = m_recordset->Value(position);
        } catch (const db::Error&) {
        }
        control->ShowValue(value, m_recordset->FieldTypeAt(position));
    }
}

QString DataControl::Caption() const { return m_caption->text(); }
void DataControl::SetCaption(const QString& caption) { m_caption->setText(caption); }

QColor DataControl::BackColor() const { return m_caption->palette().color(QPalette::Window); }

void DataControl::SetBackColor(const QColor& colour)
{
    QPalette palette = m_caption->palette();
    palette.setColor(QPalette::Window, colour);
    m_caption->setPalette(palette);
}

QList<BoundControl*> DataControl::BoundControls() const
{
    // A new list for each call, so callers may attach or detach while looping; destroyed widgets
    // are skipped.
    QList<BoundControl*> controls;
    for (const QPointer<QWidget>& widget : m_bound)
        if (widget)
            if (BoundControl* control = BoundControl::From(widget))
                controls << control;
    return controls;
}

void DataControl::Attach(BoundControl* control)
{
    QWidget* widget = control->Widget();
    for (const QPointer<QWidget>& existing : m_bound)
        if (existing == widget)
            return;
    m_bound.append(widget);
}

void DataControl::Detach(BoundControl* control)
{
    QWidget* widget = control->Widget();
    m_bound.removeIf([widget](const QPointer<QWidget>& w) { return !w || w == widget; });
}

QToolButton* DataControl::NavigationButton(int action) const
{
    if (action < DataAction::MoveFirst || action > DataAction::MoveLast)
        return nullptr;
    return m_buttons[action - DataAction::MoveFirst];
}

void DataControl::OnButton(int action)
{
    try {
        switch (action) {
        case DataAction::MoveFirst: MoveFirst(); break;
        case DataAction::MovePrevious: MovePrevious(); break;
        case DataAction::MoveNext: MoveNext(); break;
        case DataAction::MoveLast: MoveLast(); break;
        default: break;
        }
    } catch (const db::Error& error) {
        ReportError(error.number(), error.text());
    }
}

void DataControl::ReportError(int number, const QString& text)
{
    // A handler that sets showDefault to false takes over the message.
    bool showDefault = true;
    emit Error(number, text, showDefault);
    if (showDefault)
        Msg::Show(this, db::Error(number, text).message(), Msg::Buttons::Ok, Msg::Icon::Exclamation);
}

void DataControl::EditField(const QByteArray& bookmark, const QString& field, const QVariant& value)
{
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    CheckWritable();
    // Being on another record, or in an add, means a full validated move, which may store what is
    // pending there.
    if (m_recordset->EditMode() == db::EditMode::Add || CurrentBookmark() != bookmark)
        GoToBookmark(bookmark);
    if (CurrentBookmark() != bookmark)
        return;   // the validate handler kept us where we were
    if (m_recordset->EditMode() == db::EditMode::None)
        m_recordset->Edit();
    // Goes into the edit buffer only; it is written by a later save, through RaiseValidate or
    // UpdateRecord.
    m_recordset->SetValue(field, value);
}

void DataControl::EditNewRecordField(const QString& field, const QVariant& value)
{
    if (!m_recordset || !m_recordset->IsOpen())
        return;
    CheckWritable();
    // Further fields go into the add already begun. AddNew may be refused by a Validate handler,
    // hence the second check.
    if (m_recordset->EditMode() != db::EditMode::Add)
        AddNew();
    if (m_recordset->EditMode() == db::EditMode::Add)
        m_recordset->SetValue(field, value);
}

} // namespace ui
