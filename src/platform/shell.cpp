/*
 * Sends OuvrePage through a replaceable function, falling back to the system opener when none is
 * set.
 */
#include "platform/shell.h"

namespace kelvor {

namespace {
TOuvreurPage ouvreurPage;
}

bool OuvrePage(const QString& adresse)
{
    if (ouvreurPage)
        return ouvreurPage(adresse);
    return OuvrePageSysteme(adresse);
}

void SetOuvreurPage(TOuvreurPage ouvreur)
{
    ouvreurPage = std::move(ouvreur);
}

} // namespace kelvor
