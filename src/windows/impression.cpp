/*
 * TImprimanteSysteme opens a landscape, high-resolution print job on the default printer and hands
 * back a canvas attached to it; when no printer is installed, it asks whether to write the page to
 * a PDF file instead. The caller calls Commence, draws on the canvas it returns, and then calls
 * Termine to send the page. Abandonne, which the destructor also calls, cancels any unfinished
 * job. After each call, page_ and printer_ are either both set or both empty.
 */
#include "windows/impression.h"

#include "util/dialogues.h"
#include "util/nomfichier.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

namespace kelvor {

namespace {

// The PDF file offered instead of a missing printer; empty when the user declines.
QString FichierPdf()
{
    if (!Dialogues().Confirme(QStringLiteral("Aucune imprimante n'est installée.\n"
                                             "Enregistrer la page dans un fichier PDF ?"),
                              TDialogues::bOuiNon))
        return {};
    const QString nom = Dialogues().FichierSauve(QStringLiteral("Enregistrer la page en PDF"),
                                                 QStringLiteral("Document PDF (*.pdf)|*.pdf"),
                                                 QStringLiteral("pdf"), {});
    // A declined or cancelled dialog stays an empty name, which Commence reads as "no job".
    return nom.isEmpty() ? nom : AvecExtension(nom, QStringLiteral("pdf"));
}

} // namespace

TImprimanteSysteme::TImprimanteSysteme() = default;

TImprimanteSysteme::~TImprimanteSysteme()
{
    Abandonne();
}

TCanevas* TImprimanteSysteme::Commence(QString& erreur)
{
    // A job left open by an earlier Commence is cancelled before a new one starts.
    Abandonne();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        // Many classroom machines have no printer: the page can still leave as a PDF.
        erreur = QStringLiteral("Aucune imprimante n'est installée : impression impossible.");
        const QString pdf = FichierPdf();
        if (pdf.isEmpty())
            return nullptr;
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(pdf);
    } else {
        printer_ = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    printer_->setPageOrientation(QPageLayout::Landscape);
    page_ = std::make_unique<TCanevasQt>();
    if (!page_->Attache(printer_.get())) {
        // For the PDF fallback, the message names the output file; otherwise it names the printer.
        erreur = info.isNull()
                     ? MessageEcriture(printer_->outputFileName())
                     : QStringLiteral("L'imprimante « %1 » ne répond pas : impression impossible.")
                           .arg(info.printerName());
        // The canvas paints on the printer, so it is released before the printer.
        page_.reset();
        printer_.reset();
        return nullptr;
    }
    return page_.get();
}

void TImprimanteSysteme::Termine()
{
    page_.reset(); // ending the painter sends the page
    // The printer is destroyed only after the painter has ended and the page has gone.
    printer_.reset();
}

void TImprimanteSysteme::Abandonne()
{
    // Abort is sent only when a job was really begun, that is, when both objects exist.
    if (page_ && printer_)
        printer_->abort();
    page_.reset();
    printer_.reset();
}

} // namespace kelvor
