#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace ui {

// File open and save names through one seam, as the common dialog control
// gave them. An empty result means the user cancelled. In tests the
// MessageScript answers.
class FileDialog {
public:
    enum class Kind { Open, Save };
    struct Request {
        QWidget* parent = nullptr;
        Kind kind = Kind::Open;
        QString title;
        QString fileName;   // starting file or folder
        QString filter;     // Qt filter text, "Text files (*.txt);;All files (*)"
    };
    using Handler = std::function<QString(const Request&)>;

    static QString GetOpenFileName(QWidget* parent, const QString& title,
                                   const QString& fileName = QString(), const QString& filter = QString());
    static QString GetSaveFileName(QWidget* parent, const QString& title,
                                   const QString& fileName = QString(), const QString& filter = QString());
    static Handler SetHandler(Handler handler);
};

} // namespace ui
