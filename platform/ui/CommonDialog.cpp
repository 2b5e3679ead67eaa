#include "CommonDialog.h"

#include "Modal.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <memory>

namespace ui {

QPrinter& CommonDialog::DefaultPrinter()
{
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>();
    return *printer;
}

bool CommonDialog::PrinterSetup(QWidget* parent)
{
    QPrintDialog dialog(&DefaultPrinter(), parent);
    dialog.setObjectName(QStringLiteral("PrinterSetup"));
    return Modal::Exec(&dialog) == QDialog::Accepted;
}

bool CommonDialog::ChooseColour(QWidget* parent, QColor& colour)
{
    QColorDialog dialog(colour, parent);
    dialog.setObjectName(QStringLiteral("ColourDialog"));
    if (Modal::Exec(&dialog) != QDialog::Accepted)
        return false;
    colour = dialog.currentColor();
    return true;
}

bool CommonDialog::ChooseFont(QWidget* parent, QFont& font)
{
    QFontDialog dialog(font, parent);
    dialog.setObjectName(QStringLiteral("FontDialog"));
    if (Modal::Exec(&dialog) != QDialog::Accepted)
        return false;
    font = dialog.currentFont();
    return true;
}

} // namespace ui
