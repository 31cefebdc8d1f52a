#pragma once

class QComboBox;
class QString;

// Appends an item to an editable combo box without touching its text: an empty Qt combo box
// would otherwise take the first item appended as its text.
void AddItem(QComboBox* combo, const QString& item);
