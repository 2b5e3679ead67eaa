/*
 * Answers requests for an open or save file name through one function, which hands them to the
 * handler set by SetHandler or, when none is set, to Qt's own file dialogs.
 */
#include "FileDialog.h"

#include <QFileDialog>

namespace ui {

namespace {
FileDialog::Handler& CurrentHandler()
{
    // Built on first use, so it is ready whenever SetHandler is called.
    static FileDialog::Handler handler;
    return handler;
}

QString Ask(const FileDialog::Request& request)
{
    if (CurrentHandler())
        return CurrentHandler()(request);
    if (request.kind == FileDialog::Kind::Open)
        return QFileDialog::getOpenFileName(request.parent, request.title, request.fileName, request.filter);
    return QFileDialog::getSaveFileName(request.parent, request.title, request.fileName, request.filter);
}
} // namespace

QString FileDialog::GetOpenFileName(QWidget* parent, const QString& title, const QString& fileName,
                                    const QString& filter)
{
    return Ask(Request{parent, Kind::Open, title, fileName, filter});
}

QString FileDialog::GetSaveFileName(QWidget* parent, const QString& title, const QString& fileName,
                                    const QString& filter)
{
    return Ask(Request{parent, Kind::Save, title, fileName, filter});
}

FileDialog::Handler FileDialog::SetHandler(Handler handler)
{
    // The old handler goes back to the caller, who can restore it later.
    Handler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

} // namespace ui
