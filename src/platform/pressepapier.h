#pragma once

#include <QString>

namespace kelvor {

// Puts plain text on the system clipboard.
void CopiePressePapier(const QString& texte);

} // namespace kelvor
