#include "util/nomfichier.h"

#include "util/dialogues.h"
#include "util/labutil.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace kelvor {

namespace {

// One folder per kind, for this session; empty until a dialog of that kind is accepted.
std::array<QString, NbreGenresFichier>& Dossiers()
{
    static std::array<QString, NbreGenresFichier> dossiers;
    return dossiers;
}

} // namespace

QString AvecExtension(const QString& nom, const QString& extension)
{
    return QFileInfo(nom).suffix().isEmpty() ? nom + '.' + extension : nom;
}

QString CheminPropose(TGenreFichier genre, const QString& nom, const QString& extension, const QDateTime& quand)
{
    const QString& dernier = Dossiers()[genre];
    // Kept folders are stored without the separator the data folder ends with.
    const QString dossier = dernier.isEmpty() ? DossierDonnees : QDir::toNativeSeparators(dernier + '/');
    if (nom.isEmpty())
        return dossier;
    return dossier + nom + quand.toString(QStringLiteral("-yyyy-MM-dd-HHmm.")) + extension.toLower();
}

void RetientDossier(TGenreFichier genre, const QString& chemin)
{
    // A folder that is not there (a failed save) would only send the next dialog elsewhere.
    const QString dossier = chemin.isEmpty() ? QString() : QFileInfo(chemin).absolutePath();
    if (!dossier.isEmpty() && QFileInfo(dossier).isDir())
        Dossiers()[genre] = dossier;
}

QString ChoisitFichierSauve(TGenreFichier genre, const QString& titre, const QString& filtre,
                            const QString& extension, const QString& nom, const QString& dernier)
{
    const QString choisi = Dialogues().FichierSauve(titre, filtre, extension,
                                                    dernier.isEmpty() ? CheminPropose(genre, nom, extension) : dernier);
    RetientDossier(genre, choisi);
    return choisi;
}

QString ChoisitFichierOuvre(TGenreFichier genre, const QString& titre, const QString& filtre)
{
    const QString choisi = Dialogues().FichierOuvre(titre, filtre, CheminPropose(genre));
    RetientDossier(genre, choisi);
    return choisi;
}

QString MessageEcriture(const QString& nom)
{
    return QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(nom);
}

} // namespace kelvor
