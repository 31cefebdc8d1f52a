/*
 * Keeps a list of name and value pairs that is searched from the front, with IndexOf as the one
 * place that compares names. Reads and writes both go through it, so a name differing in letter
 * case alone finds the same entry and cannot be stored twice.
 */
#include "PropertyBag.h"

PropertyBag::PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries) {
    // The default passed here is an invalid QVariant, so an entry with an invalid value is left
    // out. Of a name listed twice, the later value wins under the earlier spelling.
    for (const auto& [name, value] : entries)
        WriteProperty(name, value, QVariant());
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    const qsizetype index = IndexOf(name);
    return index < 0 ? defaultValue : entries_[index].second;
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue) {
    const qsizetype index = IndexOf(name);
    if (value == defaultValue) {
        if (index >= 0)
            entries_.removeAt(index);
    } else if (index >= 0) {
        // The value alone changes, so spelling and place stay as they were. A name that was
        // removed and is written again goes to the end with its new spelling.
        entries_[index].second = value;
    } else {
        entries_.append({name, value});
    }
}

QStringList PropertyBag::Names() const {
    QStringList names;
    for (const auto& entry : entries_)
        names.append(entry.first);
    return names;
}

qsizetype PropertyBag::IndexOf(const QString& name) const {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
