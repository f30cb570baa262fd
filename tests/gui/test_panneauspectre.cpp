// The spectrum window's readouts beside the graph: λmax, the colour of the solution, the
// legend of several spectra, and the graph's exports, after opening files and after a
// simulated scan.

#include "app/application.h"
#include "windows/specmain.h"

#include "exchange/fichierspectre.h"
#include "mesure/couleursolution.h"
#include "mesure/pics.h"
#include "simulateur.h"
#include "support/canevasenregistreur.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/localefixe.h"
#include "support/ports.h"
#include "support/spectresynthetique.h"
#include "util/chromato.h"
#include "windows/exportgraphe.h"
#include "windows/panneauspectre.h"
#include "windows/spinedit.h"

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Two bands (455 and 615 nm, away from the axis labels) and a weaker single one.
Vecteur DeuxBandes()
{
    // Sums two Gaussian bands, 0.5 high at 455 nm and 0.9 high at 615 nm, sampled from 350 to 800
    // nm every nanometre. The last argument is passed to the generator as given. The higher band
    // at 615 nm is the one λmax must report.
    return synth::Spectre([](double l) { return 0.5 * synth::Gauss(l, 455, 25) + 0.9 * synth::Gauss(l, 615, 30); },
                          350, 800, 1, 0.002);
}
Vecteur UneBande()
{
    // A single band 0.4 high at 520 nm, sampled every 2 nm, so it sits on a coarser grid than
    // DeuxBandes.
    return synth::Spectre([](double l) { return 0.4 * synth::Gauss(l, 520, 30); }, 350, 800, 2);
}

QWidget* ParNom(QWidget& fenetre, const QString& nom)
{
    // Returns the first child in findChildren order whose accessible name matches. When nothing
    // matches it returns nullptr, which Texte turns into "<absent>"; Legende dereferences it
    // unchecked.
    for (QWidget* w : fenetre.findChildren<QWidget*>())
        if (w->accessibleName() == nom)
            return w;
    return nullptr;
}

// Fixture that opens spectrum files written into a temporary folder and reads the side panel
// through accessible names and object names.
class PanneauSpectre : public ::testing::Test
{
protected:
    LocaleFixe locale{QLocale::French, QLocale::France};
    QTemporaryDir dossier;
    TDialoguesScript dialogues;
    std::unique_ptr<TFenetresProgramme> fenetres;
    TSpectreMain* w = nullptr;

    void SetUp() override
    {
        // No port is searched here: every port number is hidden.
        CacheLesPorts();
        // The settings are reset before the windows are built, because the windows read them at
        // creation.
        NouveauSpectro();
        fenetres = std::make_unique<TFenetresProgramme>();
        w = &fenetres->Principale();
        w->resize(1100, 700);
        w->show();
        // The graph gets its pixel size only once the window is exposed; images and marker
        // positions taken earlier would be meaningless.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }

    QString Fichier(const QString& nom, const Vecteur& y)
    {
        // Every spectrum is written over 350..800 nm. The EXPECT reports a failed write but the
        // path is still returned, so the following open fails with its own message.
        const QString chemin = dossier.filePath(nom + ".txt");
        EXPECT_TRUE(EcritSpectre(chemin, "01/01/2026 10:00:00", y, 350, 800));
        return chemin;
    }
    // The panel beside the graph, found by object name on each call rather than kept, so it always
    // reflects the current window.
    TPanneauSpectre& P() { return *Enfant<TPanneauSpectre>(*w, "Panneau"); }
    // The current spectrum from a file, and a second one added beside it.
    void CourantEtTemoin()
    {
        // Opens the two-band file as the current spectrum. The reply for the file dialog is queued
        // before AjouterClick because that click asks for a file name and consumes the next
        // scripted answer.
        w->FileOpenAccept(Fichier("courant", DeuxBandes()));
        dialogues.Repond(true, Fichier("témoin", UneBande()));
        P().AjouterClick();
    }
    QString Texte(const QString& nom)
    {
        // Only a QLabel gives text; anything else found by that name also falls back to
        // "<absent>", so a wrong widget type shows up in the comparison.
        auto* l = qobject_cast<QLabel*>(ParNom(*w, nom));
        return l ? l->text() : QStringLiteral("<absent>");
    }
    QString Legende() { return ParNom(*w, "Légende")->accessibleDescription(); }
    QImage Graphe()
    {
        // Prepare redraws the image before it is read, so comparisons between calls see the
        // current curves, not a stale bitmap.
        Enfant<TZoneImage>(*w, "PaintBox")->Prepare();
        return Enfant<TZoneImage>(*w, "PaintBox")->Image();
    }
};

// Before any file, λmax is empty. After opening, the expected peaks are computed independently
// with CherchePics over the same 350..800 range, and the label must equal what TexteLambdaMax
// makes of them.
TEST_F(PanneauSpectre, OpenedSpectrumShowsItsPeaksAndColourAndFollowsTheMarkers)
{
    EXPECT_EQ(Texte("λmax"), "");
    w->FileOpenAccept(Fichier("bleu", DeuxBandes()));

    const TPics pics = CherchePics(w->Spectre().Graphe.valeurY, 350, 800);
    ASSERT_EQ(pics.pics.size(), 2);
    EXPECT_EQ(pics.LambdaMax().lambda, 615);
    EXPECT_EQ(Texte("λmax"), TexteLambdaMax(pics));
    // 615 nm is the higher band; the absorbance is checked only to its first decimal because the
    // sampled peak need not be exactly 0.9.
    EXPECT_TRUE(Texte("λmax").startsWith("Pic principal : 615 nm   A = 0,9")) << Texte("λmax").toStdString();
    EXPECT_EQ(ParNom(*w, "λmax")->accessibleDescription(), Texte("λmax"));
    // The graph's accessible description is set when the image is prepared, so Graphe() runs
    // before that description is read.
    Graphe();
    EXPECT_TRUE(
        Enfant<TZoneImage>(*w, "PaintBox")->accessibleDescription().endsWith(" nm, λmax 615 nm"))
        << Enfant<TZoneImage>(*w, "PaintBox")->accessibleDescription().toStdString();

    const TCouleurSolution c = CouleurSolution(w->Spectre().Graphe.valeurY, 350, 800);
    ASSERT_TRUE(c.valide);
    const QString couleur = Texte("Couleur de la solution");
    // The colour label must begin with '#', six upper-case hexadecimal digits and two spaces, then
    // carry the name and text that CouleurSolution computed.
    EXPECT_TRUE(couleur.contains(QRegularExpression("^#[0-9A-F]{6}  "))) << couleur.toStdString();
    EXPECT_TRUE(couleur.contains(c.hex) && couleur.contains(c.nom) && couleur.contains(c.texte));
    EXPECT_EQ(Legende(), "bleu");

    // Both peaks are marked on the graph with their wavelength.
    TCanevasEnregistreur enregistreur;
    // The recording canvas keeps every text drawn, so both peak labels can be found without
    // reading pixels.
    w->PaintBoxPaint(enregistreur, TRectangle{0, 0, 900, 500});
    EXPECT_TRUE(enregistreur.Textes().contains("455"));
    EXPECT_TRUE(enregistreur.Textes().contains("615"));
    // Redessine restores the window's own drawing after painting on the recording canvas.
    w->Redessine();

    // End marker before the second band: λmax is the first, and the range no longer
    // covers the visible spectrum.
    Enfant<TSpinEdit>(*w, "FinSE")->SetValue(560);
    EXPECT_TRUE(Texte("λmax").startsWith("Pic principal : 455 nm")) << Texte("λmax").toStdString();
    EXPECT_EQ(Texte("Couleur de la solution"), "plage visible incomplète");
    Enfant<TSpinEdit>(*w, "FinSE")->SetValue(800);
    EXPECT_TRUE(Texte("λmax").startsWith("Pic principal : 615 nm"));
}

// Adding a second file changes the picture; hiding it restores the one-spectrum picture exactly;
// the current spectrum can be neither hidden nor removed.
TEST_F(PanneauSpectre, SpectraAddedFromFilesAreShownHiddenAndRemovedThroughTheLegend)
{
    w->FileOpenAccept(Fichier("courant", DeuxBandes()));
    const QImage seul = Graphe();

    dialogues.Repond(true, Fichier("témoin", UneBande()));
    Enfant<QPushButton>(P(), "AjouterBtn")->click();
    // The file dialog's title is recorded as the last question, so the added spectrum came through
    // that dialog.
    EXPECT_EQ(dialogues.questions.last(), "Ajouter un spectre au graphe");
    EXPECT_EQ(Legende(), "courant\ntémoin");
    const QImage deux = Graphe();
    EXPECT_NE(deux, seul);

    // Hidden: the graph is as before, the legend says so.
    Enfant<QListWidget>(P(), "Legende")->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(Legende(), "courant\ntémoin (masqué)");
    EXPECT_EQ(Graphe(), seul);
    Enfant<QListWidget>(P(), "Legende")->item(1)->setCheckState(Qt::Checked);
    EXPECT_EQ(Graphe(), deux);

    // The current spectrum stays: it cannot be hidden or removed from the legend.
    EXPECT_FALSE(Enfant<QListWidget>(P(), "Legende")->item(0)->flags() & Qt::ItemIsUserCheckable);
    Enfant<QListWidget>(P(), "Legende")->setCurrentRow(0);
    EXPECT_FALSE(Enfant<QPushButton>(P(), "RetirerBtn")->isEnabled());
    Enfant<QListWidget>(P(), "Legende")->setFocus();
    QTest::keyClick(Enfant<QListWidget>(P(), "Legende"), Qt::Key_Delete);
    EXPECT_EQ(Legende(), "courant\ntémoin");

    Enfant<QListWidget>(P(), "Legende")->setCurrentRow(1);
    EXPECT_TRUE(Enfant<QPushButton>(P(), "RetirerBtn")->isEnabled());
    // With row 1 selected, Delete removes the added spectrum and the picture is back to the
    // one-spectrum image.
    QTest::keyClick(Enfant<QListWidget>(P(), "Legende"), Qt::Key_Delete);
    EXPECT_EQ(Legende(), "courant");
    EXPECT_EQ(Graphe(), seul);

    // A file opened in place of the current one keeps the others.
    dialogues.Repond(true, Fichier("témoin", UneBande()));
    P().AjouterClick();
    w->FileOpenAccept(Fichier("suivant", UneBande()));
    EXPECT_EQ(Legende(), "suivant\ntémoin");
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();
}

TEST_F(PanneauSpectre, GraphHoldsEightSpectraAtMostAndSaysWhenFull)
{
    w->FileOpenAccept(Fichier("courant", DeuxBandes()));
    const QString autre = Fichier("autre", UneBande());
    // Seven additions plus the current spectrum make 8 curves. At that count the keep button is
    // greyed and the next addition is refused with the message, leaving 8.
    for (int i = 0; i < 7; ++i) {
        dialogues.Repond(true, autre);
        P().AjouterClick();
    }
    EXPECT_EQ(P().Superposition().Courbes().size(), 8);
    EXPECT_FALSE(Enfant<QPushButton>(P(), "GarderBtn")->isEnabled());
    EXPECT_TRUE(dialogues.messages.isEmpty());
    dialogues.Repond(true, autre);
    P().AjouterClick();
    EXPECT_EQ(dialogues.messages,
              QStringList{"Le graphe montre déjà 8 spectres : retirez-en un avant d'en ajouter un autre."});
    EXPECT_EQ(P().Superposition().Courbes().size(), 8);

    // A file without a readable point is refused with its name.
    const QString vide = dossier.filePath("vide.txt");
    QFile f(vide);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three lines with no number in them, so the file has no readable point.
    f.write("a\r\nb\r\nc\r\n");
    f.close();
    // Removing row 1 first drops the count to 7, so the refusal below is due to the file and not
    // to the limit; the count must stay 7.
    Enfant<QListWidget>(P(), "Legende")->setCurrentRow(1);
    P().RetirerClick();
    dialogues.Repond(true, vide);
    P().AjouterClick();
    EXPECT_TRUE(dialogues.messages.last().startsWith("Aucun point de spectre lisible")) << dialogues.messages.last().toStdString();
    EXPECT_EQ(P().Superposition().Courbes().size(), 7);
}

TEST_F(PanneauSpectre, ExportsWriteTheShownGraphInEachFormat)
{
    CourantEtTemoin();

    // A bare name takes the PNG extension; the image is 1600x900.
    dialogues.Repond(true, dossier.filePath("graphe"));
    ExporteImageGraphe(P().Dessin());
    EXPECT_EQ(dialogues.questions.last(), "Enregistrer l'image du graphe");
    QFile png(dossier.filePath("graphe.png"));
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // The first 8 bytes must be the standard PNG signature.
    EXPECT_TRUE(png.read(8) == QByteArray("\x89PNG\r\n\x1a\n", 8));
    const QImage image(png.fileName());
    EXPECT_EQ(image.size(), QSize(1600, 900));
    // The wavelength-coloured current spectrum is in it (red-orange near 615 nm).
    bool couleur = false;
    // Scans every second column and every row, stopping at the first pixel whose colour equals
    // CouleurLambda(615).
    for (int x = 0; x < image.width() && !couleur; x += 2)
        for (int y = 0; y < image.height() && !couleur; ++y)
            couleur = image.pixel(x, y) == CouleurLambda(615);
    EXPECT_TRUE(couleur);

    // An upper-case extension is accepted. The output must parse as XML with svg as its root
    // element and hold at least one path or polyline.
    const QString svg = dossier.filePath("graphe.SVG");
    ASSERT_TRUE(EcritImageGraphe(P().Dessin(), svg));
    QFile fs(svg);
    ASSERT_TRUE(fs.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&fs);
    int chemins = 0;
    QString racine;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (racine.isEmpty())
                racine = xml.name().toString();
            chemins += xml.name() == QLatin1String("path") || xml.name() == QLatin1String("polyline");
        }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(racine, "svg");
    EXPECT_GT(chemins, 0);

    const QString pdf = dossier.filePath("graphe.pdf");
    ASSERT_TRUE(EcritImageGraphe(P().Dessin(), pdf));
    QFile fp(pdf);
    ASSERT_TRUE(fp.open(QIODevice::ReadOnly));
    // A PDF file starts with "%PDF-".
    EXPECT_TRUE(fp.read(5) == "%PDF-");

    QString erreur;
    // An unknown extension is refused with a message naming it, and a folder that does not exist
    // gives the write-failure message; both return false.
    EXPECT_FALSE(EcritImageGraphe(P().Dessin(), dossier.filePath("graphe.bmp"), &erreur));
    EXPECT_EQ(erreur, "Format d'image inconnu « bmp » : choisir .png, .svg ou .pdf.");
    EXPECT_FALSE(EcritImageGraphe(P().Dessin(), dossier.filePath("absent/graphe.png"), &erreur));
    EXPECT_TRUE(erreur.startsWith("Impossible d'écrire le fichier"));
}

// The spreadsheet: one column per shown spectrum, from the save button's drop-down.
TEST_F(PanneauSpectre, SpreadsheetFromTheSaveDropDownHasOneColumnPerShownSpectrum)
{
    CourantEtTemoin();
    // The save tool button is found through the toolbar's widget for SauverAct; the spreadsheet
    // entry lives in its drop-down menu.
    auto* sauver = qobject_cast<QToolButton*>(
        Enfant<QToolBar>(*w, "ToolBar")->widgetForAction(Enfant<QAction>(*w, "SauverAct")));
    ASSERT_TRUE(sauver && sauver->menu());
    QAction* tableur = nullptr;
    for (QAction* a : sauver->menu()->actions())
        if (a->text() == "&Tableur (*.csv)...")
            tableur = a;
    ASSERT_TRUE(tableur);
    // A bare name again: the export adds .csv.
    dialogues.Repond(true, dossier.filePath("spectres"));
    tableur->trigger();
    QFile csv(dossier.filePath("spectres.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray octets = csv.readAll();
    // The file starts with the UTF-8 byte-order mark, then a header row of semicolon-separated
    // columns with CRLF line ends, then the first data row at 350 nm.
    EXPECT_TRUE(octets.startsWith("\xEF\xBB\xBF" "\xCE\xBB (nm);courant;t\xC3\xA9moin\r\n350;")) << octets.left(60).toStdString();
    EXPECT_TRUE(octets.contains("\r\n351;")) << "the one-nanometre grid of the current spectrum";

    // A file that cannot be written is named, as for the images.
    dialogues.Repond(true, dossier.filePath("absent/spectres"));
    tableur->trigger();
    ASSERT_FALSE(dialogues.messages.isEmpty());
    EXPECT_TRUE(dialogues.messages.last().startsWith(
        QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(dossier.filePath("absent/spectres.csv"))))
        << dialogues.messages.last().toStdString();
}

// A spectrum opened before any scan: "Sauver" and "Kurvalis" wait for a scan, but what
// is shown leaves as images and for a spreadsheet from the print button's drop-down.
TEST_F(PanneauSpectre, PrintButtonOffersTheImageAndSpreadsheetEntriesAndPrintsTheWholeGraph)
{
    // A spectrum opened from a file, not scanned, leaves the save and send actions greyed.
    w->FileOpenAccept(Fichier("courant", DeuxBandes()));
    EXPECT_FALSE(Enfant<QAction>(*w, "SauverAct")->isEnabled());
    EXPECT_FALSE(Enfant<QAction>(*w, "KurvalisAct")->isEnabled());
    QToolButton* imprimer = nullptr;
    // The print button is the toolbar button whose accessible name is "Imprimer"; it is searched
    // among every action's widget.
    for (QAction* a : Enfant<QToolBar>(*w, "ToolBar")->actions())
        if (auto* b =
                qobject_cast<QToolButton*>(Enfant<QToolBar>(*w, "ToolBar")->widgetForAction(a));
            b && b->accessibleName() == "Imprimer")
            imprimer = b;
    ASSERT_TRUE(imprimer);
    ASSERT_TRUE(imprimer->menu());
    EXPECT_TRUE(imprimer->isEnabled());
    QStringList entrees;
    for (QAction* a : imprimer->menu()->actions()) {
        entrees << a->text();
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
    EXPECT_EQ(entrees, (QStringList{"&Image du graphe...", "&Copier l'image", "&Tableur (*.csv)..."}));
    dialogues.Repond(true, dossier.filePath("ouvert.png"));
    // Entry 0 writes the image and entry 2 the spreadsheet, each through its own file dialog
    // reply.
    imprimer->menu()->actions()[0]->trigger();
    EXPECT_EQ(QImage(dossier.filePath("ouvert.png")).size(), QSize(1600, 900));
    dialogues.Repond(true, dossier.filePath("ouvert.csv"));
    imprimer->menu()->actions()[2]->trigger();
    QFile csv(dossier.filePath("ouvert.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains(";courant\r\n350;"));
    EXPECT_TRUE(dialogues.messages.isEmpty()) << dialogues.messages.join('|').toStdString();

    dialogues.questions.clear();
    const QString chemin = dossier.filePath("page.pdf");
    // Printing goes to a PDF file through the printer seam and is reset to nullptr right after, so
    // no later code prints into this file.
    TImprimantePdf pdf(chemin, 72);
    SetImprimante(&pdf);
    w->activateWindow();
    // Ctrl+P reaches the window's shortcut only while the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    dialogues.Repond(true);
    QTest::keyClick(w, Qt::Key_P, Qt::ControlModifier);
    SetImprimante(nullptr);
    // The only question is the print confirmation, answered by the Repond(true) queued above.
    EXPECT_EQ(dialogues.questions, QStringList{"Impression ?"});
    QFile f(chemin);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
}

// ---------------------------------------------------------------------------------------
// With the simulated instrument

class PanneauSimule : public PanneauSpectre
{
protected:
    // The simulated instrument; it must outlive the windows, which are torn down by the base class
    // members first.
    TSimulateur sim;

    void SetUp() override
    {
        QString erreur;
        // The simulator is started before the base SetUp so that its device exists when the port
        // is shown.
        ASSERT_TRUE(sim.Demarre(&erreur)) << erreur.toStdString();
        // Noise off, so readouts computed from the same data match exactly.
        sim.physique.bruit = false;
        PanneauSpectre::SetUp();
        // MontrePort runs after the base SetUp because that SetUp hides every port; shown earlier,
        // port 1 would be hidden again.
        MontrePort(1, sim.Peripherique());
    }

    void Balayage()
    {
        // One reply for the sample-cell question, then the wait until the link is back to waiting,
        // up to 20 s.
        dialogues.Repond(true);
        w->SpectreClick();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Session().Liaison.etatSpectre() == esAttente; },
                                    20000));
    }
};

// Two scans of the same sample at two concentrations, one kept beside the other, each with its own
// λmax and colour.
TEST_F(PanneauSimule, TwoScansKeptSideBySideEachWithItsReadouts)
{
    w->ConnectionBtnClick();
    ASSERT_EQ(w->Session().Liaison.etatSpectre(), esAttente);
    // The step is set first, then the end and the start, because each spin edit's bounds depend on
    // the others.
    Enfant<TSpinEdit>(*w, "PasSE")->SetValue(4);
    Enfant<TSpinEdit>(*w, "FinSE")->SetValue(780);
    Enfant<TSpinEdit>(*w, "DebutSE")->SetValue(380);
    dialogues.Repond(true);
    w->BlancClick();
    // The baseline is done when the link has no reading in progress.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Session().Liaison.lecture() == lNone; }, 20000));
    sim.MetCuve(cuEchantillon);

    Balayage();
    const auto nomHeure = QRegularExpression("^Spectre \\d\\d:\\d\\d:\\d\\d$");
    EXPECT_TRUE(nomHeure.match(Legende()).hasMatch()) << Legende().toStdString();
    // The first λmax is kept to show that the second scan changes it.
    const QString lambda1 = Texte("λmax");
    EXPECT_EQ(lambda1, TexteLambdaMax(CherchePics(w->Spectre().Graphe.valeurY, 380, 780)));
    EXPECT_TRUE(Texte("Couleur de la solution")
                    .startsWith(CouleurSolution(w->Spectre().Graphe.valeurY, 380, 780).hex));
    EXPECT_FALSE(P().Pics().Vide());

    // A scan in progress has no readouts; its end brings the new ones.
    P().GarderClick();
    EXPECT_FALSE(Enfant<QPushButton>(P(), "GarderBtn")->isEnabled()) << "kept already";
    sim.physique.concentration = 0.5;
    // Two replies in asking order: first the unsaved-spectrum question, then the sample cell.
    dialogues.Repond(true);     // "Spectre non sauvé, on continue ?"
    dialogues.Repond(true);
    w->SpectreClick();
    // The readouts are cleared as soon as the new scan starts, and only the kept spectrum is in
    // the legend while it runs.
    EXPECT_EQ(Texte("λmax"), "");
    EXPECT_FALSE(Enfant<QPushButton>(P(), "GarderBtn")->isEnabled());
    EXPECT_EQ(Legende().count('\n'), 0) << "only the kept one while the new one is measured";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w->Session().Liaison.etatSpectre() == esAttente; }, 20000));
    const QStringList noms = Legende().split('\n');
    ASSERT_EQ(noms.size(), 2);
    // The simulator is quick: both scans may end in the same second, and the names still
    // differ (the new one takes a suffix, the kept one keeps its name).
    EXPECT_TRUE(QRegularExpression("^Spectre \\d\\d:\\d\\d:\\d\\d( \\(2\\))?$").match(noms[0]).hasMatch())
        << noms[0].toStdString();
    EXPECT_TRUE(nomHeure.match(noms[1]).hasMatch()) << noms[1].toStdString();
    EXPECT_NE(noms[0], noms[1]);
    EXPECT_EQ(Texte("λmax"), TexteLambdaMax(CherchePics(w->Spectre().Graphe.valeurY, 380, 780)));
    // The simulated concentration 0.5 changes the readout, so its text differs from the first
    // scan's.
    EXPECT_NE(Texte("λmax"), lambda1) << "half the absorbance at the same wavelength";
    EXPECT_TRUE(Enfant<QPushButton>(P(), "GarderBtn")->isEnabled());
}

} // namespace
