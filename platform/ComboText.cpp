/*
 * Appends the item, then puts the former edit text back.
 */
#include "ComboText.h"

#include <QComboBox>

void AddItem(QComboBox* combo, const QString& item) {
    const QString text = combo->currentText();
    combo->addItem(item);
    combo->setEditText(text);
}
