/*
 * Stops the failures of user actions before they reach Qt's event dispatch, shows them in a
 * message box, and asks for confirmation before quitting with unsaved work.
 */
#include "windows/garde.h"

#include "util/dialogues.h"
#include "util/labutil.h"

#include <QApplication>

namespace kelvor {

void RapporteErreur(const QString& message)
{
    // Override cursors stack, so they are popped until none is left; otherwise the box could
    // appear under a leftover wait cursor.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    Dialogues().Message(message);
}

void ActionGardee(const std::function<void()>& action, const std::function<void(const QString&)>& rapport)
{
    // rapport is captured by reference, which holds only because signale is used inside this call.
    const auto signale = [&rapport](const QString& message) {
        if (rapport)
            rapport(message);
        else
            RapporteErreur(message);
    };
    try {
        action();
    } catch (const EConvertError& e) {
        signale(e.message);
    } catch (const std::exception& e) {
        signale(QString::fromUtf8(e.what()));
    } catch (...) {
        signale(QStringLiteral("Erreur inattendue : l'action a été interrompue."));
    }
}

bool QuitterQuandMeme(const QStringList& nonSauves)
{
    // With nothing unsaved, no question is asked.
    if (nonSauves.isEmpty())
        return true;
    return Dialogues().Confirme(QStringLiteral("Non sauvé : %1. Quitter quand même ?").arg(nonSauves.join(", ")),
                                TDialogues::bOkAnnulerPrudent);
}

} // namespace kelvor
