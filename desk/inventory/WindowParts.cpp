/*
 * Gives record windows their toolbar pictures, their name labels and the printing of the current
 * record's profile. For a print, the window's data control is turned into a reader over copied
 * values, the caller's layout function fills a document from it, and the document goes to the
 * default printer.
 */
#include "desk/inventory/WindowParts.h"

#include "common/RecordToolTip.h"
#include "common/RecordWindow.h"
#include "common/Session.h"
#include "db/JetValue.h"
#include "print/Document.h"
#include "print/Printer.h"
#include "ui/CommonDialog.h"
#include "ui/Msg.h"
#include "db/DbError.h"
#include "db/Recordset.h"
#include "ui/DataControl.h"
#include "ui/StandardIcon.h"

#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVariantMap>

namespace orvane::inventory {

void SetToolbarPictures(RecordWindow& window)
{
    static const QStyle::StandardPixmap pictures[9] = {
        QStyle::SP_FileIcon,           QStyle::SP_DialogSaveButton, QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogListView, QStyle::SP_DesktopIcon,      QStyle::SP_DialogYesButton,
        QStyle::SP_ArrowBack,          QStyle::SP_TrashIcon,        QStyle::SP_BrowserReload,
    };
    // Stops at the shorter of the toolbar and the table, so a window with fewer than nine buttons
    // is fine and further buttons keep their icons. The order of pictures must follow the button
    // numbers.
    for (int i = 0; i < window.ToolButtonCount() && i < 9; ++i)
        window.toolbutton(i)->setIcon(ui::StandardIcon(pictures[i], &window));
}

QLabel* NameLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAutoFillBackground(true);
    label->setFrameShape(QFrame::Box);
    label->setMinimumWidth(150);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 192));
    palette.setColor(QPalette::WindowText, QColor(128, 0, 0));
    label->setPalette(palette);
    return label;
}

ProfileRecordReader CurrentRecordReader(ui::DataControl& data)
{
    db::Recordset* rs = data.Recordset();
    QVariantMap values;
    try {
        // The order counts: the pointer and the open state are tested before the record set is
        // asked for its mode or position.
        if (!rs || !rs->IsOpen() || rs->EditMode() == db::EditMode::Add || rs->AtBOF() || rs->AtEOF())
            return {};
        for (int i = 0; i < rs->FieldCount(); ++i)
            values.insert(rs->FieldName(i), rs->Value(i));
    } catch (const db::Error&) {
        return {};
    }
    // The map is captured by value, so the reader stays valid when the record set moves or closes.
    // Names are matched with case, as FieldName spells them; an unknown column gives an invalid
    // QVariant.
    return [values](const QString& column) { return values.value(column); };
}

void PrintRecordProfile(RecordWindow& window, const QString& noun, const ProfileLayout& layOut)
{
    if (window.ToolTips())
        window.ToolTips()->HideTip();
    // A record being added has no stored key, so the proposed name is the noun alone; a stored
    // contract 12 gives "Contract 12".
    const QString key = window.IsAdding() ? QString() : window.CurrentKey();
    if (!ui::CommonDialog::ChoosePrintFile(&window, key.isEmpty() ? noun : noun + QLatin1Char(' ') + key))
        return;
    auto database = window.Data1()->Connection();
    print::Document doc;
    layOut(doc, CurrentRecordReader(*window.Data1()), database.get(), {session().LoginUserId, db::jet::Now()});
    // Filled by sendToPrinter on failure and shown below the message; a successful print says
    // nothing.
    QString error;
    if (!print::sendToPrinter(doc, ui::CommonDialog::DefaultPrinter(), &error))
        ui::Msg::Warn(&window, QStringLiteral("Unable to print the ") + noun.toLower() + QStringLiteral(".\n\n") + error,
                      QStringLiteral("Print"));
}


} // namespace orvane::inventory
