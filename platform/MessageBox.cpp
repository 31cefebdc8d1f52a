/*
 * Hands a message to the handler when one is set, without the owner, and otherwise shows a modal
 * box and returns once it is closed.
 */
#include "MessageBox.h"

#include <QMessageBox>

namespace {
// Made at the first call, so a handler can be set even while other files' static objects are being
// initialised.
MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

void MsgBox(const QString& prompt, MessageIcon icon, const QString& title, QWidget* owner) {
    if (Handler()) {
        Handler()(prompt, icon, title);
        return;
    }
    QMessageBox box(ToQt(icon), title, prompt, QMessageBox::Ok, owner);
    box.exec();
}

void SetMessageBoxHandler(MessageBoxHandler handler) { Handler() = std::move(handler); }
