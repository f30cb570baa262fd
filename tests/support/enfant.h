#pragma once
// A window's widget by its object name, for tests that drive a window the way a user does
// without reaching into its members. A missing or ambiguous name fails loudly.

#include <QObject>
#include <QString>

#include <stdexcept>

template <class T>
T* Enfant(const QObject& parent, const QString& nom)
{
    const auto trouves = parent.findChildren<T*>(nom);
    if (trouves.size() != 1)
        throw std::logic_error(QStringLiteral("%1 enfant(s) nommé(s) « %2 »")
                                   .arg(trouves.size())
                                   .arg(nom)
                                   .toStdString());
    return trouves.front();
}
