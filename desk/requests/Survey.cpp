/*
 * Records how satisfied a user was with a request, one survey row for each request number.
 * ShowRequestDetails must come first: it fills the labels from the request, keeps the completion
 * time and lets LoadSurvey fill in the saved survey or the starting values. The follow-up time is
 * worked out from the completion time and the Surveyed box, again whenever a valid date is left in
 * the box and once more before saving. SaveSurvey takes the request number and the follow-up time
 * back from the labels, so these are working data as well as display.
 */
#include "desk/requests/Survey.h"

#include "common/BoxRules.h"
#include "common/BusinessHours.h"
#include "common/CentreForm.h"
#include "common/Schema.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/Msg.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orvane {

namespace {

const QString kSurvey = QStringLiteral("Survey");
const QString kGeneralDate = QStringLiteral("General Date");
// QPlainTextEdit has no length limit of its own, so the handler of textChanged in the constructor
// enforces this one.
constexpr int kCommentsLength = 255;

QString Hours(double hours)
{
    return db::jet::Format(hours, QStringLiteral("0.00"));
}

// Opens Survey on its primary key, creating the table when the database
// lacks it.
std::unique_ptr<db::Recordset> OpenSurveyTable(db::Database& database)
{
    // Seek works on the index set here, so both callers can look up a request number at once.
    // Errors pass to the caller: LoadSurvey answers them by creating the table, SaveSurvey with a
    // message.
    auto survey = database.OpenRecordset(kSurvey, db::RecordsetType::Table);
    survey->SetIndex(QStringLiteral("PrimaryKey"));
    return survey;
}

} // namespace

// Gives business hours with two decimals, so an hour and a half reads "1.50". A request that is
// not completed, or a survey text that is no date, gives "0.00" instead of an error.
QString SurveyFollowUpText(const QDateTime& completed, const QString& surveyed)
{
    if (!completed.isValid())
        return Hours(0);
    const std::optional<QDateTime> at = db::jet::ParseDate(surveyed.trimmed());
    return Hours(at ? ElapsedBusinessHours(completed, *at) : 0.0);
}

Survey::Survey(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("Survey"));
    SetCaption(QStringLiteral("User Satisfaction Survey"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* user = new QWidget(m_tabs);
    // The layout installs itself on the page, where AddValue looks for it, so it must exist before
    // the first value is added.
    new QGridLayout(user);
    m_userId = AddValue(user, 0, QStringLiteral("User Id:"), QStringLiteral("UserId"));
    m_contactName = AddValue(user, 1, QStringLiteral("Contact Name:"), QStringLiteral("ContactName"));
    m_telephoneNo = AddValue(user, 2, QStringLiteral("Telephone No:"), QStringLiteral("TelephoneNo"));
    m_department = AddValue(user, 3, QStringLiteral("Department:"), QStringLiteral("Department"));
    m_subDepartment = AddValue(user, 4, QStringLiteral("Sub-Department:"), QStringLiteral("SubDepartment"));
    m_location = AddValue(user, 5, QStringLiteral("Location:"), QStringLiteral("Location"));
    m_tabs->addTab(user, QStringLiteral("User Details"));
    auto* request = new QWidget(m_tabs);
    new QGridLayout(request);
    m_requestNo = AddValue(request, 0, QStringLiteral("Request No:"), QStringLiteral("RequestNo"));
    m_requested = AddValue(request, 1, QStringLiteral("Date/Time Requested:"), QStringLiteral("Requested"));
    m_description = AddValue(request, 2, QStringLiteral("Description:"), QStringLiteral("Description"), true);
    m_completed = AddValue(request, 3, QStringLiteral("Completed:"), QStringLiteral("Completed"));
    m_resolution = AddValue(request, 4, QStringLiteral("Resolution:"), QStringLiteral("Resolution"), true);
    m_tabs->addTab(request, QStringLiteral("Request Details"));

    m_surveyed = new QLineEdit(this);
    m_surveyed->setObjectName(QStringLiteral("Surveyed"));
    m_surveyedBy = new QLineEdit(this);
    m_surveyedBy->setObjectName(QStringLiteral("SurveyedBy"));
    // The limit also cuts text set by code, so at most 20 characters reach the Operator column.
    // The user cannot edit the box; LoadSurvey fills it.
    m_surveyedBy->setMaxLength(20);
    m_surveyedBy->setReadOnly(true);
    m_surveyedBy->setFocusPolicy(Qt::NoFocus);
    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("Comments"));
    m_comments->setTabChangesFocus(true);
    connect(m_comments, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_comments->toPlainText();
        // setPlainText fires textChanged again, but the nested call finds 255 characters and does
        // nothing. The cut is made at the end: a character typed at the start of a full text
        // pushes out the last one. The cursor is moved because setPlainText puts it back at the
        // start.
        if (text.size() > kCommentsLength) {
            m_comments->setPlainText(text.left(kCommentsLength));
            m_comments->moveCursor(QTextCursor::End);
        }
    });

    m_frame = new QGroupBox(QStringLiteral("Satisfaction Level:"), this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    auto* levels = new QVBoxLayout(m_frame);
    const char* captions[4] = {"High", "Medium", "Low", "Unsatisfied"};
    // The button's index is the value stored in Satisfaction, 0 for High up to 3 for Unsatisfied.
    // Changing the order of the captions would change the meaning of rows already saved.
    for (int i = 0; i < 4; ++i) {
        m_level[size_t(i)] = new QRadioButton(QString::fromLatin1(captions[i]), m_frame);
        m_level[size_t(i)]->setObjectName(QStringLiteral("LevelOption(%1)").arg(i));
        levels->addWidget(m_level[size_t(i)]);
    }
    // Radio buttons with one parent exclude each other, so with one checked at the start there is
    // always exactly one level chosen.
    m_level[0]->setChecked(true);

    m_followUpTime = new QLabel(this);
    m_followUpTime->setObjectName(QStringLiteral("FollowUpTime"));
    m_save = new QPushButton(QStringLiteral("&Save Details"), this);
    m_save->setObjectName(QStringLiteral("savef"));
    m_close = new QPushButton(QStringLiteral("&Cancel"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    auto* fields = new QGridLayout;
    auto caption = [this](const QString& text, QWidget* buddy) {
        auto* label = new QLabel(text, this);
        label->setBuddy(buddy);
        return label;
    };
    fields->addWidget(caption(QStringLiteral("Date/Time Surveyed:"), m_surveyed), 0, 0);
    fields->addWidget(m_surveyed, 0, 1);
    fields->addWidget(caption(QStringLiteral("Surveyed By:"), m_surveyedBy), 1, 0);
    fields->addWidget(m_surveyedBy, 1, 1);
    fields->addWidget(caption(QStringLiteral("Comments:"), m_comments), 2, 0, Qt::AlignTop);
    fields->addWidget(m_comments, 2, 1);
    fields->addWidget(m_frame, 0, 2, 3, 1);
    fields->setColumnStretch(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(caption(QStringLiteral("Time Taken to Follow Up:"), m_followUpTime));
    bottom->addWidget(m_followUpTime);
    bottom->addStretch(1);
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(fields);
    layout->addLayout(bottom);

    // The read-only values: light yellow with a border.
    for (QLabel* value : {m_userId, m_contactName, m_telephoneNo, m_department, m_subDepartment, m_location,
                          m_requestNo, m_requested, m_description, m_completed, m_resolution, m_followUpTime}) {
        // A label does not paint its background by itself, so without this the colour set below
        // would not show.
        value->setAutoFillBackground(true);
        QPalette palette = value->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        value->setPalette(palette);
        value->setFrameStyle(QFrame::Box | QFrame::Plain);
        value->setMargin(2);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_followUpTime->setMinimumWidth(ui::Twips::ToPixelsX(1200));

    SetCancelButton(m_close);
    // The filter lets eventFilter check the date when the focus leaves the box.
    m_surveyed->installEventFilter(this);
    connect(m_save, &QPushButton::clicked, this, &Survey::SaveSurvey);
    connect(m_close, &QPushButton::clicked, this, [this] { UnloadForm(); });
    resize(ui::Twips::ToPixels(7800, 6300));
}

Survey::~Survey() = default;

// Adds a caption and an empty value label as one row of the page and returns the value label,
// which the page owns. The page must already have a grid layout, as the cast does not check it. A
// tall value wraps its text and keeps a minimum height, for the long descriptions.
QLabel* Survey::AddValue(QWidget* page, int row, const QString& caption, const QString& name, bool tall)
{
    auto* grid = static_cast<QGridLayout*>(page->layout());
    auto* label = new QLabel(caption, page);
    // The caption's text stands level with the value's, inside its border.
    label->setMargin(3);
    auto* value = new QLabel(page);
    value->setObjectName(name);
    value->setWordWrap(tall);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (tall)
        value->setMinimumHeight(ui::Twips::ToPixelsY(600));
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(value, row, 1);
    grid->setColumnStretch(1, 1);
    return value;
}

void Survey::Load()
{
    CentreForm(*this);
}

// Returns whether the request was found and read. A missing database or a read error counts as not
// found and brings the same warning.
bool Survey::ShowRequestDetails(qint32 SelectedRequest)
{
    const std::shared_ptr<db::Database> database = session().AppDatabase;
    // Cleared first, so that a request without a completion time does not take over the one shown
    // before it.
    m_completedAt = QDateTime();
    bool found = false;
    if (database) {
        try {
            auto rs = database->OpenRecordset(QStringLiteral("SELECT * FROM Current_Requests WHERE RequestNo = ?"),
                                              db::RecordsetType::Snapshot, {SelectedRequest});
            if (!rs->AtEOF()) {
                found = true;
                const std::pair<QLabel*, const char*> fields[] = {
                    {m_requestNo, "RequestNo"},       {m_requested, "Requested"},
                    {m_description, "Description"},   {m_completed, "Completed"},
                    {m_resolution, "Resolution"},     {m_userId, "UserId"},
                    {m_contactName, "Contact"},       {m_telephoneNo, "Telephone"},
                    {m_department, "Department"},     {m_subDepartment, "Sub-Department"},
                    {m_location, "Location"},
                };
                for (const auto& [label, field] : fields)
                    label->setText(rs->Text(QString::fromLatin1(field)));
                // The completion time is kept as a value, which spares parsing the label's text
                // again. If it is null, m_completedAt stays invalid and the follow-up time is
                // "0.00".
                const QVariant completed = rs->Value(QStringLiteral("Completed"));
                if (!completed.isNull())
                    m_completedAt = completed.toDateTime();
            }
            rs->Close();
        } catch (const db::Error&) {
            // The error may come after the row was found, so the flag is taken back.
            found = false;
        }
    }
    if (!found)
        ui::Msg::Warn(this,
                      QStringLiteral("Unable to locate request ") + QString::number(SelectedRequest)
                          + QStringLiteral(" in Current_Requests table."),
                      QStringLiteral("Load Survey Form"));
    else if (database)
        LoadSurvey(*database, SelectedRequest);
    // Comes after LoadSurvey because it reads the Surveyed box that LoadSurvey fills. The figure
    // worked out here is the one that stays on show.
    CalculateFollowUpTime();
    // The details are already on the screen, so a failure here does not change the result.
    if (database) {
        try {
            database->Idle();
        } catch (const db::Error&) {
        }
    }
    return found;
}

// Fills the survey boxes from the saved row, or with starting values when there is none. If the
// table can be neither opened nor created, the user is warned and the dialog still opens with the
// starting values.
void Survey::LoadSurvey(db::Database& database, qint32 requestNo)
{
    std::unique_ptr<db::Recordset> survey;
    try {
        survey = OpenSurveyTable(database);
    } catch (const db::Error&) {
        // A database from before the survey: the table is made now.
        try {
            database.CreateTable(*schema::SharedTable(kSurvey));
            survey = OpenSurveyTable(database);
        } catch (const db::Error& e) {
            ui::Msg::Warn(this,
                          QStringLiteral("There has been an error detected while trying to build a new survey table (")
                              + QString::number(e.number())
                              + QStringLiteral(").\n\nYou may not be able to save changes."),
                          QStringLiteral("Create Survey Table"));
        }
    }
    // Tells a saved survey from a new one. It stays false when the table could not be opened, the
    // search failed or the request has no row.
    bool taken = false;
    if (survey) {
        try {
            survey->Seek(QStringLiteral("="), requestNo);
            if (!survey->NoMatch()) {
                taken = true;
                m_surveyed->setText(db::jet::Format(survey->Value(QStringLiteral("Surveyed")), kGeneralDate));
                m_surveyedBy->setText(survey->Text(QStringLiteral("Operator")));
                const int level = survey->Value(QStringLiteral("Satisfaction")).toInt();
                // A number outside 0 to 3 leaves the choice as it is, since there is no button for
                // it: 2 checks Low, while 7 checks nothing.
                if (level >= 0 && level < 4)
                    m_level[size_t(level)]->setChecked(true);
                m_comments->setPlainText(survey->Text(QStringLiteral("Comments")));
                m_followUpTime->setText(Hours(survey->Value(QStringLiteral("FollowupTime")).toDouble()));
            }
            survey->Close();
        } catch (const db::Error&) {
        }
    }
    if (!taken) {
        // A new survey starts with the present time and the logged-in user. The time is put in as
        // text, because the box is parsed again each time the follow-up time is worked out.
        m_surveyed->setText(db::jet::Format(db::jet::Now(), kGeneralDate));
        m_surveyedBy->setText(session().LoginUserId);
    }
}

void Survey::CalculateFollowUpTime()
{
    m_followUpTime->setText(SurveyFollowUpText(m_completedAt, m_surveyed->text()));
}

// Returns false only for text that is no date. An empty box may be left and just clears the
// follow-up time; it is SaveSurvey that insists on a date.
bool Survey::SurveyedLeft()
{
    const QString text = m_surveyed->text().trimmed();
    if (text.isEmpty()) {
        m_followUpTime->clear();
        return true;
    }
    if (db::jet::ParseDate(text)) {
        CalculateFollowUpTime();
        return true;
    }
    ui::Msg::Warn(this, QStringLiteral("Entered value is not a valid date/time."), QStringLiteral("Validate Field"));
    // The focus is still moving while this runs, so it is set back once control returns to the
    // event loop. With the box as context, the call is dropped if the box is destroyed before
    // then.
    QTimer::singleShot(0, m_surveyed, [box = m_surveyed] { box->setFocus(); });
    return false;
}

bool Survey::eventFilter(QObject* watched, QEvent* event)
{
    // Only a move to another control of the dialog leaves the box (another
    // window taking the focus does not), and leaving it for Cancel does not
    // check it: the survey is dropped.
    if (watched == m_surveyed && isVisible() && LeftTheBox(event) && QApplication::focusWidget() != m_close)
        SurveyedLeft();
    // The event goes on to the base class whatever the check found, so the box still gets its own
    // focus handling.
    return ui::Form::eventFilter(watched, event);
}

int Survey::SelectedLevel() const
{
    for (int i = 0; i < 4; ++i)
        if (m_level[size_t(i)]->isChecked())
            return i;
    // Falls back to High, the same level the constructor checks.
    return 0;
}

// Writes the survey and closes the dialog. A bad date or a failed write leaves it open with the
// entries in place; without a database nothing happens.
void Survey::SaveSurvey()
{
    const std::shared_ptr<db::Database> database = session().AppDatabase;
    if (!database)
        return;
    // A survey needs its date and time: without one the follow-up time means
    // nothing, so the box is corrected first.
    const std::optional<QDateTime> surveyed = db::jet::ParseDate(m_surveyed->text().trimmed());
    // The date is checked again because SurveyedLeft lets an empty box pass and does not force a
    // correction.
    if (!surveyed) {
        ui::Msg::Warn(this, QStringLiteral("Entered value is not a valid date/time."), QStringLiteral("Validate Field"));
        m_surveyed->setFocus();
        return;
    }
    // The stored follow-up time belongs to the stored survey time.
    CalculateFollowUpTime();
    // The key comes from the label, so it is the request that ShowRequestDetails put on the
    // screen.
    const qint32 key = m_requestNo->text().trimmed().toInt();
    const QString comments = m_comments->toPlainText();
    const QString surveyedBy = m_surveyedBy->text();
    try {
        auto survey = OpenSurveyTable(*database);
        survey->Seek(QStringLiteral("="), key);
        // The search decides between a new row and a change, so saving a request's survey a second
        // time overwrites the first and adds no duplicate.
        if (survey->NoMatch())
            survey->AddNew();
        else
            survey->Edit();
        survey->SetValue(QStringLiteral("RequestNo"), key);
        survey->SetValue(QStringLiteral("Surveyed"), *surveyed);
        // Empty texts are stored as no value.
        survey->SetValue(QStringLiteral("Operator"), surveyedBy.isEmpty() ? QVariant() : QVariant(surveyedBy));
        survey->SetValue(QStringLiteral("Satisfaction"), SelectedLevel());
        survey->SetValue(QStringLiteral("Comments"), comments.isEmpty() ? QVariant() : QVariant(comments));
        // Taken from the label that CalculateFollowUpTime has just filled, so it goes with the
        // survey time written above.
        survey->SetValue(QStringLiteral("FollowupTime"), m_followUpTime->text().toDouble());
        survey->Update();
        survey->Close();
    } catch (const db::Error& e) {
        ui::Msg::Warn(this,
                      QStringLiteral("An error occurred while trying to write survey details to database (")
                          + QString::number(e.number()) + QStringLiteral(").\n\n") + e.text(),
                      QStringLiteral("Save Survey Details"));
        return;
    }
    // The row is already written, so an error here is ignored and the dialog closes as after any
    // successful save.
    try {
        database->Idle();
    } catch (const db::Error&) {
    }
    UnloadForm();
}

} // namespace orvane
