/*
 * Keeps a pointer to the installed printer, which this code never deletes, and provides a PDF
 * printer that opens an A4 landscape writer with 10 mm margins and attaches a Qt canvas to it.
 * ImprimeDessin asks for confirmation, starts a job, draws on the page's whole clip rectangle and
 * ends the job; if the drawing throws, it abandons the job and rethrows. EcritTitre and AvecTitre
 * put a white band of heading lines above a drawing.
 */
#include "graph/imprimante.h"

#include "util/dialogues.h"
#include "util/nomfichier.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <algorithm>

namespace kelvor {

namespace {
TImprimante* imprimanteCourante = nullptr;
}

TImprimante* Imprimante()
{
    return imprimanteCourante;
}

void SetImprimante(TImprimante* imprimante)
{
    imprimanteCourante = imprimante;
}

TImprimantePdf::TImprimantePdf(const QString& chemin, int pointsParPouce)
    : chemin_(chemin), resolution_(pointsParPouce)
{}

TImprimantePdf::~TImprimantePdf()
{
    Abandonne();
}

TCanevas* TImprimantePdf::Commence(QString& erreur)
{
    // Ends any job still open before its writer and canvas are replaced.
    Abandonne();
    pdf_ = std::make_unique<QPdfWriter>(chemin_);
    pdf_->setResolution(resolution_);
    pdf_->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                    QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    page_ = std::make_unique<TCanevasQt>();
    if (!page_->Attache(pdf_.get())) {
        erreur = MessageEcriture(chemin_);
        page_.reset();
        pdf_.reset();
        return nullptr;
    }
    return page_.get();
}

TRectangle EcritTitre(TCanevas& c, const TRectangle& rect, const QStringList& lignes)
{
    if (lignes.isEmpty())
        return rect;
    // The size the graph's own text takes on the same surface (Tgraphe::SetHauteurFonte),
    // two points larger.
    const qint32 points = std::clamp<qint32>((rect.Bottom - rect.Top) / 30 * 72 / c.PixelsPerInch() / 2 * 2, 10, 18);
    c.Font.Name = QStringLiteral("Calibri");
    c.Font.Size = points + 2;
    c.Font.Color = clBlack;
    const qint32 hauteur = c.TextHeight(QStringLiteral("A"));
    const qint32 marge = hauteur / 3;
    qint32 y = rect.Top + marge;
    c.Brush.Style = bsSolid;
    c.Brush.Color = clWhite;
    // The white band covers every heading line, so nothing already on the surface shows through
    // the title.
    c.FillRect({rect.Left, rect.Top, rect.Right, y + qint32(lignes.size()) * hauteur});
    c.Brush.Style = bsClear;
    for (const QString& ligne : lignes) {
        c.TextOut(rect.Left + 2 * marge, y, ligne);
        y += hauteur;
    }
    return {rect.Left, y, rect.Right, rect.Bottom};
}

TDessin AvecTitre(TDessin dessin, std::function<QStringList()> titre)
{
    return [dessin = std::move(dessin), titre = std::move(titre)](TCanevas& c, const TRectangle& rect) {
        dessin(c, EcritTitre(c, rect, titre()));
    };
}

void ImprimeDessin(const TDessin& dessin)
{
    if (!Dialogues().Confirme(QStringLiteral("Impression ?"), TDialogues::bOkAnnuler))
        return;
    TImprimante* imprimante = Imprimante();
    QString erreur;
    TCanevas* page = imprimante ? imprimante->Commence(erreur) : nullptr;
    if (!page) {
        // An empty erreur means either no printer is installed or the printer gave no reason.
        Dialogues().Message(erreur.isEmpty()
                                ? QStringLiteral("Aucune imprimante n'est installée : "
                                                 "impression impossible.")
                                : erreur);
        return;
    }
    try {
        dessin(*page, page->ClipRect());
    } catch (...) {
        imprimante->Abandonne();
        throw;
    }
    imprimante->Termine();
}

void TImprimantePdf::Termine()
{
    // The canvas is released before the writer it is attached to.
    page_.reset(); // ending the painter writes the file
    pdf_.reset();
}

void TImprimantePdf::Abandonne()
{
    // Ending the painter writes the file, so an abandoned PDF job still leaves a file holding
    // whatever was drawn.
    Termine();
}

} // namespace kelvor
