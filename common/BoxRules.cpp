/*
 * Runs a handler when the user moves from a box to another control of its window, and builds the
 * date check on that. An event filter on the box picks out the focus-outs that count; for a date
 * box the handler is ApplyDateBoxRule, which empties the column, rewrites the text or refuses it.
 * A refusal marks the box with a property that silences the filter until a queued call has brought
 * the focus back.
 */
#include "common/BoxRules.h"

#include "db/DbError.h"
#include "db/JetValue.h"
#include "db/Recordset.h"
#include "ui/BoundText.h"
#include "ui/DataControl.h"
#include "ui/Msg.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QTimer>

namespace orvane {

namespace {

// Set on a box while its refusal is shown and the focus is on its way back.
const char* const kRefusing = "orvaneRefusingDate";

class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget* box, std::function<void()> handler) : QObject(box), m_handler(std::move(handler)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && LeftTheBox(event) && !watched->property(kRefusing).toBool())
            m_handler();
        // False lets the box go on to handle its own focus-out.
        return false;
    }

private:
    std::function<void()> m_handler;
};

void ClearColumn(ui::BoundText& box, ui::DataControl& data, const DateBoxOptions& options)
{
    try {
        db::Recordset* rs = data.Recordset();
        // Without an open edit there must be a current record; during an edit or add the position
        // does not matter, so a new record in an empty set is still cleared.
        if (rs && rs->IsOpen() && !(rs->EditMode() == db::EditMode::None && (rs->AtBOF() || rs->AtEOF()))) {
            const QString field = box.DataField();
            // A column already Null is left alone, so passing through an empty box opens no edit.
            if (!rs->Value(field).isNull()) {
                if (rs->EditMode() == db::EditMode::None)
                    rs->Edit();
                rs->SetValue(field, QVariant());
            }
        }
    } catch (const db::Error& error) {
        if (options.onError)
            options.onError(error);
    }
    // Reached after a database error too, so the empty text is not written back in either case.
    box.SetDataChanged(false);
}

} // namespace

bool FocusMovedWithinWindow(const QEvent* event)
{
    if (!event || (event->type() != QEvent::FocusOut && event->type() != QEvent::FocusIn))
        return false;
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

bool LeftTheBox(const QEvent* event)
{
    return event && event->type() == QEvent::FocusOut && FocusMovedWithinWindow(event);
}

void OnLeavingBox(QWidget* box, std::function<void()> handler)
{
    box->installEventFilter(new LeaveFilter(box, std::move(handler)));
}

bool ApplyDateBoxRule(ui::BoundText& box, ui::DataControl& data, const DateBoxOptions& options)
{
    const QString text = box.text().trimmed();
    if (text.isEmpty()) {
        ClearColumn(box, data, options);
        return true;
    }
    if (options.rule == DateRule::Light) {
        QVariant stored;
        try {
            if (db::Recordset* rs = data.Recordset(); rs && rs->IsOpen() && !rs->AtBOF() && !rs->AtEOF())
                stored = rs->Value(box.DataField());
        } catch (const db::Error&) {
        }
        // Compared with the untrimmed text: a stored date with a space typed after it does not
        // match and is rewritten below.
        if (!stored.isNull() && db::jet::Format(stored, QStringLiteral("Short Date")) == box.text())
            return true;
        if (const auto date = db::jet::ParseDate(text)) {
            const QString shown = db::jet::Format(*date, QStringLiteral("Short Date"));
            if (shown != box.text())
                box.setText(shown);
        }
        return true;
    }
    // The "." becomes text in the display format and is parsed again below, so it keeps only the
    // precision that format shows.
    const QString typed = text == QLatin1String(".") ? db::jet::Format(db::jet::Now(), options.format) : text;
    if (const auto date = db::jet::ParseDate(typed)) {
        const QString shown = db::jet::Format(*date, options.format);
        if (shown != box.text())
            box.setText(shown);
        return true;
    }
    // Set before the message, because showing it moves the focus and the filter must not start a
    // second check.
    box.setProperty(kRefusing, true);
    ui::Msg::Show(box.window(), QStringLiteral("The entered date/time is invalid.  Please try again."),
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Exclamation, QStringLiteral("Validate Date Field"));
    // Back into the box once the focus change that left it is over.
    QPointer<ui::BoundText> back(&box);
    QTimer::singleShot(0, &box, [back] {
        if (!back)
            return;
        back->setFocus();
        back->selectAll();
        // Cleared last, once the box has the focus again; from here on leaving it is checked as
        // usual.
        back->setProperty(kRefusing, false);
    });
    return false;
}

void InstallDateBoxRule(ui::BoundText& box, ui::DataControl& data, const DateBoxOptions& options)
{
    // The filter belongs to the box, so the box reference cannot outlive it; the data control may
    // go first and is therefore watched.
    QPointer<ui::DataControl> source(&data);
    OnLeavingBox(&box, [&box, source, options] {
        if (source)
            ApplyDateBoxRule(box, *source, options);
    });
}

} // namespace orvane
