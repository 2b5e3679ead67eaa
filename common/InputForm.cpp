/*
 * A modal dialog that shows a message above an editable multi-line text and hands the corrected
 * text back. ShowInputBox drives its whole life: it builds the form, loads it, fills in caption,
 * message and text, runs it modally and reads the result before unloading it. Both button handlers
 * merely hide the form; m_accepted, set by OK alone, tells the outcomes apart.
 */
#include "common/InputForm.h"

#include "common/CentreForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

InputForm::InputForm(QWidget* parent) : ui::Form(parent)
{
    setObjectName(QStringLiteral("InputForm"));
    SetCaption(QStringLiteral("Input Box"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    SetKeyPreview(true);

    m_label = new QLabel(QStringLiteral("An error has occured that needs rectifying"), this);
    m_label->setObjectName(QStringLiteral("Label1"));
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: #800000;"));
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("Text1"));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("okf"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelf"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(480, 300);

    connect(m_ok, &QPushButton::clicked, this, &InputForm::OkClicked);
    SetDefaultButton(m_ok);
    connect(m_cancel, &QPushButton::clicked, this, &InputForm::CancelClicked);
}

void InputForm::SetMessage(const QString& message) { m_label->setText(message); }
void InputForm::SetText(const QString& text) { m_text->setPlainText(text); }
QString InputForm::Text() const { return m_text->toPlainText(); }

void InputForm::Load()
{
    CentreForm(*this);
}

void InputForm::KeyDown(int key, Qt::KeyboardModifiers modifiers, bool& consumed)
{
    // Enter belongs to the multi-line box; Escape cancels.
    if (key == Qt::Key_Escape) {
        // Going through click() runs CancelClicked just as the mouse does, so both ways clear the
        // text and hide the form.
        consumed = true;
        m_cancel->click();
    }
}

void InputForm::OkClicked()
{
    // Nothing sets the flag back to false, so an instance serves one showing; ShowInputBox builds
    // a new form for each call.
    m_accepted = true;
    hide();
}

void InputForm::CancelClicked()
{
    m_text->clear();
    hide();
}

// A text that was emptied and confirmed with OK also comes back as "", so callers treat an empty
// result as nothing to run.
QString ShowInputBox(const QString& message, const QString& caption, const QString& text, QWidget* parent)
{
    InputForm dialog(parent);
    dialog.LoadForm();
    // Replaces the caption and message the constructor put in as defaults.
    dialog.SetCaption(caption);
    dialog.SetMessage(message);
    dialog.SetText(text);
    dialog.ShowModal();
    // Closed by any other way than OK (the title bar, the window menu) is
    // Cancel: the caller must not run the same text again.
    const QString result = dialog.Accepted() ? dialog.Text() : QString();
    dialog.UnloadForm();
    return result;
}

} // namespace orvane
