/*
 * Asks the user for a line of text through QInputDialog, unless an installed handler answers
 * instead.
 */
#include "InputBox.h"

#include <QInputDialog>

namespace ui {

namespace {
InputBox::Handler& CurrentHandler()
{
    static InputBox::Handler handler;
    return handler;
}
} // namespace

std::optional<QString> InputBox::Ask(QWidget* parent, const QString& prompt, const QString& title,
                                     const QString& defaultText)
{
    if (CurrentHandler())
        return CurrentHandler()(Request{parent, prompt, title, defaultText});
    // Tells an empty text confirmed with OK from Cancel, since getText returns an empty string for
    // Cancel too.
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

InputBox::Handler InputBox::SetHandler(Handler handler)
{
    // Returned so that the caller can put it back later.
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

} // namespace ui
