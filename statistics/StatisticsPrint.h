#pragma once

#include <QString>

class QWidget;

namespace print {
class Document;
}

namespace stats {

// Prints a document on the current printer; on a workstation without one
// the document is written as a PDF file in the database folder instead and
// the user is told where. False when neither worked (the user is told).
bool SendToPrinter(QWidget* parent, const print::Document& document, const QString& pdfName);

} // namespace stats
