/*
 * Turns a drawing callback into a PNG, SVG or PDF file, a clipboard image, or entries in a tool
 * button's drop-down. ImageGraphe paints the callback onto a white raster image. EcritImageGraphe
 * picks the writer from the lowercased file extension: SVG goes through a vector canvas saved with
 * QSaveFile, and PDF goes through the page of a PDF printer. ExporteImageGraphe and
 * CopieImageGraphe are the user commands, and AjouteMenuImage puts both in a menu and in window
 * shortcuts, each action keeping its own copy of the callback. Failures come back as false plus an
 * optional message string, which Echec fills.
 */
#include "windows/exportgraphe.h"

#include "graph/canevassvg.h"
#include "util/dialogues.h"
#include "util/nomfichier.h"
#include "windows/boiteaoutils.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QSaveFile>
#include <QToolButton>

namespace kelvor {

// Labels and patterns alternate, separated by '|', with PNG first.
const QString FiltreImages = QStringLiteral("Image PNG (*.png)|*.png|Image SVG (*.svg)|*.svg|"
                                            "Document PDF (*.pdf)|*.pdf");

namespace {

// Setting the message and yielding false in one expression lets a writer fail with a single
// return; a null erreur just yields false.
bool Echec(QString* erreur, const QString& message)
{
    if (erreur)
        *erreur = message;
    return false;
}

bool EcritSvg(const TDessin& dessin, const QString& nom, QString* erreur)
{
    // The vector canvas has the fixed image size and takes the name without its directory or last
    // suffix, so "essai.v2.svg" gives "essai.v2".
    TCanevasSvg svg(TailleImageGraphe, QFileInfo(nom).completeBaseName());
    // The drawing fills the canvas's own clip rectangle, so the picture's extent is set by the
    // canvas and not by the caller.
    dessin(svg, svg.ClipRect());
    // Written whole or not at all: a failed write leaves no truncated picture.
    QSaveFile fichier(nom);
    if (!fichier.open(QIODevice::WriteOnly) || fichier.write(svg.Document()) < 0 || !fichier.commit())
        return Echec(erreur, MessageEcriture(nom));
    return true;
}

bool EcritPdf(const TDessin& dessin, const QString& nom, QString* erreur)
{
    // The same page as a print to a PDF file.
    TImprimantePdf pdf(nom);
    QString message;
    // A null page means the PDF could not be started, and message then carries the reason, which
    // is passed on unchanged.
    TCanevas* page = pdf.Commence(message);
    if (!page)
        return Echec(erreur, message);
    dessin(*page, page->ClipRect());
    pdf.Termine();
    return true;
}

} // namespace

QImage ImageGraphe(const TDessin& dessin, QSize taille)
{
    // RGB32 has no alpha channel, and the white fill is needed because a new QImage holds
    // uninitialised pixels wherever nothing is drawn.
    QImage image(taille, QImage::Format_RGB32);
    image.fill(Qt::white);
    TCanevasQt canevas;
    // If attaching fails, the white image is still returned at the requested size.
    if (canevas.Attache(&image)) {
        dessin(canevas, TRectangle{0, 0, taille.width(), taille.height()});
        canevas.Detache();
    }
    return image;
}

bool EcritImageGraphe(const TDessin& dessin, const QString& nom, QString* erreur)
{
    // The suffix is the text after the last dot, so "Graphe.PNG" gives "png"; a name without a dot
    // gives an empty suffix and ends in the unknown-format message.
    const QString format = QFileInfo(nom).suffix().toLower();
    if (format == QLatin1String("png"))
        return ImageGraphe(dessin).save(nom, "PNG") || Echec(erreur, MessageEcriture(nom));
    if (format == QLatin1String("svg"))
        return EcritSvg(dessin, nom, erreur);
    if (format == QLatin1String("pdf"))
        return EcritPdf(dessin, nom, erreur);
    return Echec(erreur, QStringLiteral("Format d'image inconnu « %1 » : choisir .png, .svg ou .pdf.")
                             .arg(QFileInfo(nom).suffix()));
}

void ExporteImageGraphe(const TDessin& dessin)
{
    const QString nom = Dialogues().FichierSauve(QStringLiteral("Enregistrer l'image du graphe"),
                                                 FiltreImages, QStringLiteral("png"), {});
    // An empty name means the dialog was cancelled, so nothing is written and no message is shown.
    if (nom.isEmpty())
        return;
    QString erreur;
    if (!EcritImageGraphe(dessin, AvecExtension(nom, QStringLiteral("png")), &erreur))
        Dialogues().Message(erreur);
}

void CopieImageGraphe(const TDessin& dessin)
{
    // The clipboard always gets the default size, 1600 by 900.
    QGuiApplication::clipboard()->setImage(ImageGraphe(dessin));
}

void AjouteMenuImage(QToolButton& bouton, const TDessin& dessin)
{
    auto* menu = new QMenu(&bouton);
    // The lambda captures menu and bouton by reference, which is only valid because it runs inside
    // this call.
    const auto entree = [&](const QString& texte, const QString& indication, const QKeySequence& touche,
                            void (*quoi)(const TDessin&)) {
        QAction* a = menu->addAction(texte);
        a->setStatusTip(indication);
        a->setShortcut(touche);
        // Reachable from the keyboard without opening the drop-down.
        bouton.window()->addAction(a);
        // The slot captures dessin and the function by value, so it keeps working after this call
        // returns; with menu as the context object, the connection ends when the menu is
        // destroyed.
        QObject::connect(a, &QAction::triggered, menu, [dessin, quoi] { quoi(dessin); });
    };
    entree(QStringLiteral("&Image du graphe..."), QStringLiteral("Enregistrer le graphe en PNG, SVG ou PDF"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &ExporteImageGraphe);
    entree(QStringLiteral("&Copier l'image"), QStringLiteral("Copier le graphe dans le presse-papiers"),
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &CopieImageGraphe);
    bouton.setMenu(menu);
    // In this mode a click on the button's main part still fires its own clicked signal, and only
    // the arrow opens the menu.
    bouton.setPopupMode(QToolButton::MenuButtonPopup);
    OuvertureClavier(&bouton);
}

} // namespace kelvor
