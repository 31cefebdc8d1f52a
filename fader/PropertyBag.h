#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <utility>

// Named settings of a control as the window's design data keeps them. Names are matched
// without regard to letter case; the names keep the order in which they were first written.
class PropertyBag {
public:
    PropertyBag() = default;
    PropertyBag(std::initializer_list<std::pair<QString, QVariant>> entries);

    // The stored value, or defaultValue when the name is not stored.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;
    // Stores the value; a value equal to its default is not stored, and removes an older
    // value of that name, so that reading gives the default back.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // The stored names, spelled and ordered as first written.
    QStringList Names() const;

private:
    qsizetype IndexOf(const QString& name) const;

    QList<std::pair<QString, QVariant>> entries_;
};
