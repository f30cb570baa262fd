// The graph of the kinetics and Beer-Lambert windows as an image: the entries under their
// "Imprimer" button write the file or fill the clipboard, and the screen keeps its picture.

#include "instrument/cfgspect.h"
#include "support/appareilscript.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "windows/kelvorbeer.h"
#include "windows/kelvorcinet.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace kelvor;

namespace {

// Returns the drop-down action whose text matches exactly, ampersand included. It returns null
// when the button has no menu or no entry matches, so callers must check the result before
// triggering it.
QAction* Entree(QToolButton& bouton, const QString& texte)
{
    if (!bouton.menu())
        return nullptr;
    for (QAction* a : bouton.menu()->actions())
        if (a->text() == texte)
            return a;
    return nullptr;
}

// Each test gets a fresh temporary folder as the data folder, plus scripted dialogues and a
// scripted instrument. TearDown clears the global data path so it never names a removed folder.
class ImagesGraphe : public ::testing::Test
{
protected:
    QTemporaryDir dossier;
    TDialoguesScript dialogues;
    TAppareilScript appareil;

    void SetUp() override
    {
        // The path is set with a trailing slash before NouveauSpectro is called, the same order
        // BeerFormTest::SetUp uses.
        DossierDonnees = dossier.path() + '/';
        NouveauSpectro();
    }
    void TearDown() override { DossierDonnees.clear(); }

    // Both entries of the window's print button, checked on its picture.
    void Verifie(QWidget& fenetre, QToolButton& imprimer, const QImage& (*ecran)(QWidget&))
    {
        fenetre.resize(900, 600);
        fenetre.show();
        fenetre.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
        QAction* image = Entree(imprimer, "&Image du graphe...");
        QAction* copie = Entree(imprimer, "&Copier l'image");
        ASSERT_TRUE(image && copie);
        EXPECT_EQ(imprimer.popupMode(), QToolButton::MenuButtonPopup);
        // This picture is taken before either entry is triggered and is compared at the end.
        // Writing the file or filling the clipboard must leave the on-screen graph exactly as it
        // was.
        const QImage avant = ecran(fenetre);

        // The scripted dialogue answers the save dialog with yes and this path, so triggering the
        // entry writes graphe.svg with no real file dialog.
        dialogues.Repond(true, dossier.filePath("graphe.svg"));
        image->trigger();
        QFile svg(dossier.filePath("graphe.svg"));
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
        const QByteArray xml = svg.readAll();
        // Either a polyline or a path element counts as the drawn curve. The first 300 bytes are
        // printed on failure.
        EXPECT_TRUE(xml.contains("<svg") && (xml.contains("<polyline") || xml.contains("<path")))
            << xml.left(300).toStdString();
        EXPECT_TRUE(dialogues.messages.isEmpty());

        QGuiApplication::clipboard()->clear();
        // The clipboard is cleared first so a stale image cannot pass. Ctrl+Shift+C must then give
        // a 1600x900 image whatever the 900x600 window size.
        QTest::keyClick(&fenetre, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1600, 900));
        EXPECT_EQ(ecran(fenetre), avant) << "the screen's graph keeps its own layout";
    }
};

TEST_F(ImagesGraphe, KineticsGraphLeavesAsFileOrClipboardImage)
{
    TCinetiqueForm form(appareil);
    form.resize(900, 600);
    form.show();
    // The kinetics window is painted once before the check, so its image already holds the
    // laid-out graph. The Beer-Lambert test below does not make this call.
    form.OscilloPaint();    // the picture of the laid-out window, to compare with
    Verifie(form, *Enfant<QToolButton>(form, "PrintBtn"),
            [](QWidget& f) -> const QImage& { return Enfant<TZoneImage>(f, "Oscillo")->image; });
}

TEST_F(ImagesGraphe, BeerLambertGraphLeavesAsFileOrClipboardImage)
{
    TBeerForm form(appareil);
    Verifie(form, *Enfant<QToolButton>(form, "PrintBtn0"), [](QWidget& f) -> const QImage& {
        return Enfant<TZoneImage>(f, "Oscillo")->image;
    });
}

} // namespace
