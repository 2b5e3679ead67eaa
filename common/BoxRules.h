#pragma once

#include <QString>
#include <functional>

class QEvent;
class QObject;
class QWidget;

namespace db {
class Error;
}
namespace ui {
class BoundText;
class DataControl;
}

namespace orvane {

// The rules of a window's boxes when the user leaves them.

// Whether a focus-out event is the user leaving the box for another control
// of the window: another window, a message box or a popup taking the focus
// is no leaving.
bool LeftTheBox(const QEvent* event);
// The same test for a focus-in or focus-out: the focus moved between the
// window's own controls.
bool FocusMovedWithinWindow(const QEvent* event);

// Calls handler each time the user leaves the box (as LeftTheBox tells),
// but not while the box's own date refusal has the focus away. The filter
// is owned by the box.
void OnLeavingBox(QWidget* box, std::function<void()> handler);

// The two date rules of the record windows.
//  Full: an empty box stores no date (the column Null, the record put into
//  editing, the empty text not written back); "." is now; the text is
//  rewritten in the display format every time; a text that is no date gives
//  "The entered date/time is invalid.  Please try again." (title "Validate
//  Date Field") and the focus back in the box with the text selected.
//  Light: an empty box as above; a box whose text is the stored value in
//  "Short Date" is not touched; any other text is rewritten in "Short Date"
//  when it is a date and otherwise left as typed, without a message.
enum class DateRule { Full, Light };

struct DateBoxOptions {
    QString format = QStringLiteral("Short Date");   // the box's display format
    DateRule rule = DateRule::Full;
    // A database error while the column is emptied (ignored when empty).
    std::function<void(const db::Error&)> onError;
};

// Applies the rule to the box bound to data's current record. False when
// the text was refused (the message is shown and the focus goes back).
bool ApplyDateBoxRule(ui::BoundText& box, ui::DataControl& data, const DateBoxOptions& options);

// The date-box rule on a box: ApplyDateBoxRule each time the box is left.
void InstallDateBoxRule(ui::BoundText& box, ui::DataControl& data, const DateBoxOptions& options);

} // namespace orvane
