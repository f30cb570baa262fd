#pragma once

#include <QDateTime>
#include <QString>

namespace kelvor {

// The name chosen in a save dialog, with "." + extension added when it has none.
QString AvecExtension(const QString& nom, const QString& extension);
// What the user is told when a file cannot be written: its name.
QString MessageEcriture(const QString& nom);

// Kinds of files whose dialogs share a folder: spectra, measured data (.kv3, .txt),
// spreadsheet exports (.csv), whole experiments (.kelvor).
enum TGenreFichier { gfSpectre, gfDonnees, gfTableur, gfExperience, NbreGenresFichier };

// Where a dialog for that kind of file starts: the folder chosen last for it in this
// session, the data folder before. With a nom ("cinetique"), the path ends with a name
// for the new file: nom, the date and the time, the extension
// ("cinetique-2026-12-13-0934.kv3").
QString CheminPropose(TGenreFichier genre, const QString& nom = {}, const QString& extension = {},
                      const QDateTime& quand = QDateTime::currentDateTime());
// The next dialog for genre starts in the folder of chemin; the empty chemin, or one whose
// folder does not exist, changes nothing.
void RetientDossier(TGenreFichier genre, const QString& chemin);

// The save and open dialogs through these folders. The save dialog proposes dernier
// (the name chosen last for the same data) or a new name after nom; the folder of the
// name chosen is kept. The empty text when cancelled.
QString ChoisitFichierSauve(TGenreFichier genre, const QString& titre, const QString& filtre,
                            const QString& extension, const QString& nom, const QString& dernier = {});
QString ChoisitFichierOuvre(TGenreFichier genre, const QString& titre, const QString& filtre);

} // namespace kelvor
