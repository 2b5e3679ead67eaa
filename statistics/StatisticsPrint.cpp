/*
 * Sends a document to the printer, with a PDF file as the way out when there is no printer.
 */
#include "statistics/StatisticsPrint.h"

#include "print/Document.h"
#include "print/Printer.h"
#include "statistics/AppDatabase.h"
#include "ui/Msg.h"

namespace stats {

bool SendToPrinter(QWidget* parent, const print::Document& document, const QString& pdfName)
{
    QString error;
    if (print::sendToPrinter(document, &error))
        return true;
    // With a printer present, a failure is reported and no PDF is made: the fallback is only for a
    // workstation that has none.
    if (print::currentPrinter()) {
        ui::Msg::Warn(parent, QStringLiteral("Unable to print.\n\n") + error, QStringLiteral("Print"));
        return false;
    }
    const QString file = PdfFallbackFile(pdfName);
    if (!document.writePdf(file, &error)) {
        ui::Msg::Warn(parent, QStringLiteral("Unable to print.\n\n") + error, QStringLiteral("Print"));
        return false;
    }
    ui::Msg::Show(parent, QStringLiteral("No printer is installed.  The print was saved as: ") + file,
                  ui::Msg::Buttons::Ok, ui::Msg::Icon::Information, QStringLiteral("Print"));
    return true;
}

} // namespace stats
