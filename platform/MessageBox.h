#pragma once

#include <QString>

#include <functional>

enum class MessageIcon { None, Information, Exclamation, Critical, Question };

// A modal message box with one OK button.
void MsgBox(const QString& prompt, MessageIcon icon, const QString& title);

// Tests put a recorder in place of the real box; an empty handler restores it.
using MessageBoxHandler = std::function<void(const QString& prompt, MessageIcon icon, const QString& title)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
