/*
 * Searches a window's records for a text and moves the window from match to match. FindInWindow
 * gets the text and options from the FindRecord dialog and hands them to FindMatchingRecord, which
 * searches a clone of the records through RunFind. There the criteria from FindCriteria pick
 * candidate rows, MatchingField confirms each against its shown values, and a callback moves the
 * window and asks whether to go on. Field numbers belong to the record set they were taken from,
 * and `where` carries a FindWhere value through all these steps. A database error while stepping
 * ends the search without a message.
 */
#include "common/FindRecord.h"

#include "common/CentreForm.h"
#include "common/FindRecord2.h"
#include "common/Session.h"
#include "db/Database.h"
#include "db/Recordset.h"
#include "ui/BoundControl.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

FindRecord::FindRecord(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("FindRecord"));
    SetCaption(QStringLiteral("Find"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);

    m_findString = new QLineEdit(this);
    m_findString->setObjectName(QStringLiteral("findstring"));
    auto* whatLabel = new QLabel(QStringLiteral("Find &What"), this);
    whatLabel->setBuddy(m_findString);
    m_where = new QComboBox(this);
    m_where->setObjectName(QStringLiteral("where"));
    auto* whereLabel = new QLabel(QStringLiteral("W&here"), this);
    whereLabel->setBuddy(m_where);

    // Each pair of radio buttons has its own group box as parent, which makes the pair exclusive;
    // under one common parent, all four would exclude each other.
    auto* directionFrame = new QGroupBox(QStringLiteral("Direction"), this);
    auto* searchFrame = new QGroupBox(QStringLiteral("Search In"), this);
    m_direction[0] = new QRadioButton(QStringLiteral("&Up"), directionFrame);
    m_direction[1] = new QRadioButton(QStringLiteral("&Down"), directionFrame);
    m_searchIn[0] = new QRadioButton(QStringLiteral("Cu&rrent Field"), searchFrame);
    m_searchIn[1] = new QRadioButton(QStringLiteral("&All Fields"), searchFrame);
    auto* directionLayout = new QVBoxLayout(directionFrame);
    auto* searchLayout = new QVBoxLayout(searchFrame);
    for (int i = 0; i < 2; ++i) {
        m_direction[size_t(i)]->setObjectName(QStringLiteral("direction(%1)").arg(i));
        m_searchIn[size_t(i)]->setObjectName(QStringLiteral("searchin(%1)").arg(i));
        directionLayout->addWidget(m_direction[size_t(i)]);
        searchLayout->addWidget(m_searchIn[size_t(i)]);
    }
    m_matchCase = new QCheckBox(QStringLiteral("&Match Case"), this);
    m_matchCase->setObjectName(QStringLiteral("matchcase"));
    m_find = new QPushButton(QStringLiteral("&Find"), this);
    m_find->setObjectName(QStringLiteral("findf"));
    m_find->setDefault(true);
    m_close = new QPushButton(QStringLiteral("&Close"), this);
    m_close->setObjectName(QStringLiteral("closef"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(whatLabel, 0, 0);
    layout->addWidget(m_findString, 0, 1, 1, 2);
    layout->addWidget(m_find, 0, 3);
    layout->addWidget(whereLabel, 1, 0);
    layout->addWidget(m_where, 1, 1, 1, 2);
    layout->addWidget(m_close, 1, 3);
    layout->addWidget(directionFrame, 2, 0, 1, 2);
    layout->addWidget(searchFrame, 2, 2);
    layout->addWidget(m_matchCase, 3, 0, 1, 2);

    SetDefaultButton(m_find, m_close);
    SetCancelButton(m_close);

    // With nothing typed, Find leaves an empty tag just as Close does, and FindInWindow then runs
    // no search.
    connect(m_find, &QPushButton::clicked, this, [this] {
        SetTag(m_findString->text());
        hide();
    });
    connect(m_close, &QPushButton::clicked, this, [this] {
        SetTag(QString());
        hide();
    });
}

void FindRecord::Load()
{
    CentreForm(*this);
    // Clearing first keeps a repeated load from doubling the list. The items stand in FindWhere's
    // order because the selected index is later cast to that enum, so the two must change
    // together.
    m_where->clear();
    m_where->addItems({QStringLiteral("Any part of field"), QStringLiteral("Match whole field"),
                       QStringLiteral("Start of field")});
    m_where->setCurrentIndex(0);
    m_findString->clear();
    m_direction[1]->setChecked(true);
    m_searchIn[1]->setChecked(true);
    m_matchCase->setChecked(false);
}

namespace {

// A text as a Jet string literal.
QString Literal(const QString& text)
{
    // The text 6" pipe becomes "6"" pipe", so its own quote does not end the literal.
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The text with Like's wildcards taken literally.
QString LikeEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Between brackets, Like takes a wildcard as a plain character: 50*[a] becomes 50[*][[]a].
        // A closing bracket needs no escape, since it has a meaning only after an open one.
        if (c == QLatin1Char('[') || c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// The window's first visible text box bound to the field, given the focus.
void FocusFieldBox(ui::Form& window, const QString& field)
{
    for (QWidget* box : window.findChildren<QWidget*>()) {
        // One-line and multi-line text boxes alike.
        if (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QPlainTextEdit*>(box))
            continue;
        ui::BoundControl* bound = ui::BoundControl::From(box);
        // Hidden boxes, such as those on a tab page that is not showing, are passed over. When no
        // box fits, the focus stays where it is.
        if (bound && box->isVisible() && bound->DataField().compare(field, Qt::CaseInsensitive) == 0) {
            box->setFocus();
            return;
        }
    }
}

const QString kTitle = QStringLiteral("Find Record");

} // namespace

bool FindMatches(const QString& shown, const QString& text, int where, bool matchCase)
{
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // A number outside the enum, such as the -1 of a list without a selection, matches no case and
    // gets the same contains test as AnyPart.
    switch (FindWhere(where)) {
    case FindWhere::WholeField: return shown.compare(text, cs) == 0;
    case FindWhere::StartOfField: return shown.startsWith(text, cs);
    case FindWhere::AnyPart: break;
    }
    return shown.contains(text, cs);
}

namespace {

bool ShownFormCanHold(db::FieldType type, const QString& text)
{
    // Looks at single characters, not at the form of the whole text: 12a rules out a number column
    // and 5 PM passes for a date, but 1-1 also passes for a number and is left for Like to decide.
    // Types without a case of their own pass with whatever text.
    QString allowed;
    switch (type) {
    case db::FieldType::Byte:
    case db::FieldType::Integer:
    case db::FieldType::Long:
    case db::FieldType::Single:
    case db::FieldType::Double:
    case db::FieldType::Currency:
        allowed = QStringLiteral("0123456789.,-+Ee ");
        break;
    case db::FieldType::Date:
        allowed = QStringLiteral("0123456789/: APMapm");
        break;
    default:
        return true;
    }
    for (const QChar c : text) {
        if (!allowed.contains(c))
            return false;
    }
    return true;
}

} // namespace

QString FindCriteria(const db::Recordset& records, const std::vector<int>& fields, const QString& text, int where,
                     bool matchCase)
{
    // Holds one condition in parentheses for each usable field; joined with Or, they accept a row
    // as soon as one field matches. The parentheses keep the And of a case-sensitive test within
    // its own field.
    QStringList any;
    for (const int field : fields) {
        const QString name = QLatin1Char('[') + records.FieldName(field) + QLatin1Char(']');
        const db::FieldType type = records.FieldTypeAt(field);
        if (type == db::FieldType::Binary || type == db::FieldType::LongBinary)
            continue;
        // A number or a date shows only digits and a few signs: a text with
        // anything else can never be in it, and the column is not asked.
        if (!ShownFormCanHold(type, text))
            continue;
        if (type == db::FieldType::Boolean) {
            // Shown as True or False: the one that matches is asked for.
            QStringList values;
            // Searching any part, "r" fits only True, while "e" fits both words and gives ([f] =
            // True Or [f] = False).
            if (FindMatches(QStringLiteral("True"), text, where, matchCase))
                values << name + QStringLiteral(" = True");
            if (FindMatches(QStringLiteral("False"), text, where, matchCase))
                values << name + QStringLiteral(" = False");
            if (!values.isEmpty())
                any << QLatin1Char('(') + values.join(QStringLiteral(" Or ")) + QLatin1Char(')');
            continue;
        }
        // Like reads numbers and dates in their shown form and ignores
        // letter case; a binary InStr adds the case where it counts.
        const QString escaped = LikeEscaped(text);
        // Like gets the escaped text but InStr the text as typed, because InStr knows no
        // wildcards. For a*b in any part with matching case, the test is [f] Like "*a[*]b*" And
        // InStr(1, [f], "a*b", 0) > 0.
        QString test;
        switch (FindWhere(where)) {
        case FindWhere::WholeField:
            test = name + QStringLiteral(" Like ") + Literal(escaped);
            if (matchCase)
                test += QStringLiteral(" And InStr(1, %1, %2, 0) = 1 And Len(%1) = %3")
                            .arg(name, Literal(text))
                            .arg(text.size());
            break;
        case FindWhere::StartOfField:
            test = name + QStringLiteral(" Like ") + Literal(escaped + QLatin1Char('*'));
            if (matchCase)
                test += QStringLiteral(" And InStr(1, %1, %2, 0) = 1").arg(name, Literal(text));
            break;
        case FindWhere::AnyPart:
            test = name + QStringLiteral(" Like ") + Literal(QLatin1Char('*') + escaped + QLatin1Char('*'));
            if (matchCase)
                test += QStringLiteral(" And InStr(1, %1, %2, 0) > 0").arg(name, Literal(text));
            break;
        }
        any << QLatin1Char('(') + test + QLatin1Char(')');
    }
    // Empty when every field was passed over, which RunFind takes as no match without asking the
    // record set.
    return any.join(QStringLiteral(" Or "));
}

std::vector<int> FindFields(const db::Recordset& records, const QString& fieldName, bool oneField)
{
    std::vector<int> fields;
    if (oneField) {
        const int named = records.FieldIndex(fieldName);
        fields.push_back(named >= 0 ? named : 0);
    } else {
        for (int i = 0; i < records.FieldCount(); ++i)
            fields.push_back(i);
    }
    return fields;
}

int MatchingField(const db::Recordset& records, const std::vector<int>& fields, const QString& text, int where,
                  bool matchCase)
{
    // The order of fields decides which one is reported when several match. The try stands inside
    // the loop, so a field that cannot be read does not keep the later ones from being tested.
    for (const int field : fields) {
        try {
            const QVariant value = records.Value(field);
            if (value.isNull())
                continue;
            const QString shown = value.typeId() == QMetaType::QString ? value.toString() : records.Text(field);
            if (FindMatches(shown, text, where, matchCase))
                return field;
        } catch (const db::Error&) {
            // A field that cannot be read is no match.
        }
    }
    return -1;
}

void FindMatchingRecord(ui::Form& window, ui::DataControl& data, const QString& fieldName, const QString& text,
                        int where, bool currentFieldOnly, bool matchCase, bool searchUp)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    std::unique_ptr<db::Recordset> copy;
    std::vector<int> fields;
    try {
        // The clone has a position of its own, so stepping through it leaves the window's row
        // alone until the callback passes a bookmark on. The field numbers are taken from the
        // clone because it is the record set searched.
        copy = records->Clone();
        fields = FindFields(*copy, fieldName, currentFieldOnly);
    } catch (const db::Error&) {
        return;
    }

    // The references the callback holds stay valid, since RunFind calls it only before returning.
    // A db::Error raised in it is caught in RunFind and ends the search.
    RunFind(window, *copy, fields, text, where, matchCase, searchUp, [&](int matched) {
        data.GoToBookmark(copy->Bookmark());
        FocusFieldBox(window, copy->FieldName(matched));
        FindRecord2 next(&window);
        next.LoadForm();
        next.ShowModal();
        // An empty tag from FindRecord2 stops the search; it is read while that form is still
        // loaded.
        const bool goOn = !next.Tag().isEmpty();
        next.UnloadForm();
        return goOn;
    });
    // The search is over and the window has its final row, so an error here changes nothing and is
    // dropped.
    try {
        if (data.Database())
            data.Database()->Idle();
    } catch (const db::Error&) {
    }
}

void RunFind(ui::Form& window, db::Recordset& copy, const std::vector<int>& fields, const QString& text, int where,
             bool matchCase, bool up, const std::function<bool(int field)>& found)
{
    const QString criteria = FindCriteria(copy, fields, text, where, matchCase);
    // Makes the next step begin at the first row (the last when searching up) instead of moving on
    // from the current one. It is set again for the second round.
    bool fromStart = true;
    // The next row that the criteria find and the shown values confirm.
    const auto next = [&]() -> int {
        if (criteria.isEmpty())
            return -1;
        // A row that the criteria accept but MatchingField does not is passed over without being
        // reported. Each turn moves on from the row just tested, so the loop ends at NoMatch at
        // the latest.
        for (;;) {
            if (fromStart)
                up ? copy.FindLast(criteria) : copy.FindFirst(criteria);
            else
                up ? copy.FindPrevious(criteria) : copy.FindNext(criteria);
            fromStart = false;
            if (copy.NoMatch())
                return -1;
            if (const int field = MatchingField(copy, fields, text, where, matchCase); field >= 0)
                return field;
        }
    };
    // Allows two rounds at most. With three matching rows and every question answered with Yes,
    // found is called three times, the question to continue appears, found is called for the same
    // three rows again, and the warning ends the search. Without a match the question still comes
    // first, and the warning follows a Yes.
    bool wrapped = false;
    try {
        for (;;) {
            for (int field = next(); field >= 0; field = next()) {
                if (!found(field))
                    return;
            }
            if (wrapped) {
                ui::Msg::Warn(&window, QStringLiteral("Unable to locate records matching entered criteria."), kTitle);
                return;
            }
            wrapped = true;
            const auto answer = ui::Msg::Show(&window,
                                              QStringLiteral("The find process has reached the end of the record set.\n\n"
                                                             "Do you want to continue at the start?"),
                                              ui::Msg::Buttons::YesNo, ui::Msg::Icon::Question, kTitle);
            if (answer != ui::Msg::Answer::Yes)
                return;
            fromStart = true;
        }
    } catch (const db::Error&) {
    }
}

void FindInWindow(ui::Form& window, ui::DataControl& data)
{
    db::Recordset* records = data.Recordset();
    if (!records)
        return;
    // Stays empty when the bookmark cannot be read, and no return to the old row is then tried.
    QByteArray before;
    try {
        before = records->Bookmark();
    } catch (const db::Error&) {
    }
    // Has to be found out before the dialog opens, because the dialog takes the focus. A focused
    // widget outside the window, or one bound to no field, leaves it empty, and the first field
    // steps in.
    QString field;
    if (QWidget* active = QApplication::focusWidget(); active && window.isAncestorOf(active))
        if (ui::BoundControl* bound = ui::BoundControl::From(active))
            field = bound->DataField();
    try {
        if (field.isEmpty() && records->FieldCount() > 0)
            field = records->FieldName(0);
    } catch (const db::Error&) {
    }

    FindRecord options(&window);
    options.LoadForm();
    options.ShowModal();
    const QString text = options.Tag();
    if (text.isEmpty()) {
        try {
            // Asks the data control again instead of using records, as its record set may have
            // changed while the modal dialog ran. The window is moved only if it left its row.
            if (!before.isEmpty() && data.Recordset() && data.Recordset()->Bookmark() != before)
                data.GoToBookmark(before);
        } catch (const db::Error&) {
        }
    } else {
        // The dialog is only hidden so far, so its controls still hold the choices; it is unloaded
        // after the search. Index 0 of each pair stands for Current Field and Up, so the other
        // button needs no check.
        FindMatchingRecord(window, data, field, text, options.where()->currentIndex(),
                           options.searchin(0)->isChecked(), options.matchcase()->isChecked(),
                           options.direction(0)->isChecked());
    }
    options.UnloadForm();
}

} // namespace orvane
