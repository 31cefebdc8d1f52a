#pragma once

#include <QString>

#include <functional>

enum class MessageIcon { None, Information, Exclamation, Critical, Question };

class QWidget;

// A modal message box with one OK button. With an owner it opens above the owner's window, also
// when that window stays on top, and takes the focus from it.
void MsgBox(const QString& prompt, MessageIcon icon, const QString& title, QWidget* owner = nullptr);

// Tests put a recorder in place of the real box; an empty handler restores it.
using MessageBoxHandler = std::function<void(const QString& prompt, MessageIcon icon, const QString& title)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
