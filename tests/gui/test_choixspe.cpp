/*
 * Tests the serial-port dialog: which ports appear as radio buttons, which one is checked, what OK
 * and Cancel write back to the spectro record, the per-port access tips and note, and live
 * tracking of plugged and unplugged adapters. Each test takes a fresh record from NouveauSpectro
 * and sets its stored port and variant. It then either installs probe callbacks with SetSonde or
 * maps ports to file paths through the environment. Active must run before the list is read, and
 * Valide or the Cancel button ends the dialog.
 */
#include "windows/choixspe.h"

#include "support/attente.h"
#include "support/enfant.h"
#include "support/ports.h"
#include "support/qtprint.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace kelvor;

namespace {

// One parametrised case: the ports present, the stored port, the expected item labels, the
// expected checked label and the stored port after OK.
struct Cas
{
    const char* nom;
    QList<qint32> presents;
    quint16 stocke;
    QStringList items;
    // This empty value also means the port list itself is empty in the case that uses it.
    QString coche;          // empty: nothing checked
    quint16 apresOK;
};

// Failure output then names a case by nom rather than dumping its bytes.
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// The port list's radio buttons in order, and a variant's button.
QList<QRadioButton*> ItemsPorts(const TChoixSpectroDlg& dlg)
{
    // The tests take this order as the order of the list.
    return Enfant<QGroupBox>(dlg, "Comports")->findChildren<QRadioButton*>();
}

QRadioButton* ItemKelvor(const TChoixSpectroDlg& dlg, TKelvor k)
{
    // Any variant other than k5105 maps to the "Kelvor5100" button.
    return Enfant<QRadioButton>(dlg, k == k5105 ? "Kelvor5105" : "Kelvor5100");
}

class ChoixSpectroTest : public ::testing::TestWithParam<Cas>
{};

TEST_P(ChoixSpectroTest, ListsPresentPortsAndKeepsTheChoiceOnOK)
{
    const Cas& c = GetParam();
    Tspectro& s = NouveauSpectro();
    s.ComNumberS = c.stocke;
    s.Kelvor = k5100;

    TChoixSpectroDlg dlg;
    const QSet<qint32> presents(c.presents.begin(), c.presents.end());
    int sondes = 0;
    // The first callback counts the probes and answers from the set; the second gives each port
    // number its device path.
    dlg.SetSonde([&](qint32 n) { ++sondes; return presents.contains(n); },
                 [](qint32 n) { return QStringLiteral("/dev/ttyFAKE%1").arg(n); });
    dlg.Active();
    // Activating twice must not duplicate the items, and the probe count then reaches 100, that is
    // 50 ports times 2 activations.
    dlg.Active();   // each activation starts from an empty list

    QStringList items;
    QString coche;
    for (QRadioButton* b : ItemsPorts(dlg)) {
        items << b->text();
        if (b->isChecked())
            coche = b->text();
    }
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(coche, c.coche);
    EXPECT_EQ(sondes, 100) << "ports 1..50 probed once per activation";
    if (!ItemsPorts(dlg).isEmpty()) {
        // The first item's accessible description is the device path of the first present port.
        EXPECT_EQ(ItemsPorts(dlg).first()->accessibleDescription(),
                  QStringLiteral("/dev/ttyFAKE%1").arg(c.presents.first()));
    }

    // The variant is changed before Valide, so OK must write both the checked port and the
    // variant.
    ItemKelvor(dlg, k5105)->setChecked(true);
    dlg.Valide();
    EXPECT_EQ(s.ComNumberS, c.apresOK);
    EXPECT_EQ(s.Kelvor, k5105);
}

INSTANTIATE_TEST_SUITE_P(
    Ports, ChoixSpectroTest,
    ::testing::Values(Cas{"StoredPortPresent", {3, 7}, 7, {"COM3", "COM7"}, "COM7", 7},
                      Cas{"StoredPortAbsent", {5}, 2, {"COM5"}, "COM5", 5},
                      Cas{"NoPortAtAll", {}, 4, {}, "", 4},
                      Cas{"LastPortCounts", {1, 50}, 50, {"COM1", "COM50"}, "COM50", 50}),
    [](const auto& info) { return std::string(info.param.nom); });

TEST(ChoixSpectro, CancelChangesNothingAndTheStoredVariantIsSelected)
{
    Tspectro& s = NouveauSpectro();
    s.ComNumberS = 3;
    s.Kelvor = k5105;
    TChoixSpectroDlg dlg;
    // The path callback returns an empty string, because only presence matters here.
    dlg.SetSonde([](qint32 n) { return n == 3 || n == 9; }, [](qint32) { return QString(); });
    dlg.Active();
    EXPECT_TRUE(ItemKelvor(dlg, k5105)->isChecked());
    EXPECT_EQ(dlg.windowTitle(), "Spectrophotomètre");
    EXPECT_EQ(Enfant<QGroupBox>(dlg, "Comports")->title(), "Voie série : ");

    // The last item is COM9; choosing it and the other variant before Cancel must not reach the
    // record.
    ItemsPorts(dlg).last()->setChecked(true);
    ItemKelvor(dlg, k5100)->setChecked(true);
    dlg.show();
    QTest::mouseClick(Enfant<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(s.ComNumberS, 3);
    EXPECT_EQ(s.Kelvor, k5105);
}

} // namespace

namespace kelvor_acces {

using namespace kelvor;
using ::ItemsPorts;
using ::ItemKelvor;

// The tool tip holds the device path followed by the port's access state in parentheses.
QString Legende(TChoixSpectroDlg& dlg, int position)
{
    return ItemsPorts(dlg)[position]->toolTip();
}

TEST(ChoixSpectroAcces, ShowsEachPortsAccessAndWhatToDo)
{
    // USER is set in this process before the dialog builds its note, so the note and MessageAcces
    // are computed with the same value.
    qputenv("USER", "eleve");
    Tspectro& s = NouveauSpectro();
    TChoixSpectroDlg dlg;
    QSet<qint32> presents{3, 7};
    dlg.SetSonde([&](qint32 n) { return presents.contains(n); },
                 [](qint32 n) { return QStringLiteral("/dev/ttyFAKE%1").arg(n); });
    // Port 3 is reported as refused and every other port as free.
    dlg.SetAcces([](qint32 n) { return n == 3 ? apRefuse : apLibre; });
    const QLabel* note = Enfant<QLabel>(dlg, "NotePortsLabel");

    s.ComNumberS = 7;
    // The stored port 7 is free, but present port 3 is refused, so the note describes port 3 and
    // names the « dialout » group.
    dlg.Active();
    ASSERT_EQ(ItemsPorts(dlg).size(), 2);
    EXPECT_EQ(Legende(dlg, 0), "/dev/ttyFAKE3 (accès refusé)");
    EXPECT_EQ(Legende(dlg, 1), "/dev/ttyFAKE7 (libre)");
    EXPECT_EQ(ItemsPorts(dlg)[0]->accessibleName(), "COM3, accès refusé");
    EXPECT_EQ(note->text(), MessageAcces(3, "/dev/ttyFAKE3", apRefuse));
    EXPECT_TRUE(note->text().contains("« dialout »"));

    // Each case gives the present ports, the stored port and the expected note; an empty note
    // means none is shown.
    struct Cas { const char* nom; QSet<qint32> presents; quint16 stocke; QString note; };
    const Cas cas[] = {
        {"stored port gone", {7}, 5,
         "La voie série COM5 (/dev/ttyFAKE5) n'existe pas : l'adaptateur USB-série est-il branché ?"},
        {"no port at all", {}, 5,
         "Aucune voie série n'est présente : branchez l'adaptateur USB-série, il apparaîtra ici."},
        {"stored port there and free", {7}, 7, ""},
    };
    for (const Cas& c : cas) {
        presents = c.presents;
        s.ComNumberS = c.stocke;
        dlg.Active();
        EXPECT_EQ(note->text(), c.note) << c.nom;
        // The note label must be hidden exactly when its text is empty.
        EXPECT_EQ(note->isVisibleTo(&dlg), !c.note.isEmpty()) << c.nom;
    }
}

// A USB adapter plugged in while the dialog is open appears in the list, and goes away
// when it is removed; the choices made in the dialog are kept.
TEST(ChoixSpectroAcces, HotPluggedAdapterAppearsWhileTheDialogIsShown)
{
    // No probe is installed; ports 5 and 6 are mapped to paths in a temporary folder. The loop at
    // the end clears KELVOR_COM1 to KELVOR_COM50, so later tests do not see these ports.
    QTemporaryDir dossier;
    const QString usb = dossier.filePath("ttyUSB0");
    CacheLesPorts();
    MontrePort(5, usb);
    MontrePort(6, dossier.filePath("ttyUSB1"));
    // A pseudo-terminal provides a real tty, and links to its slave side stand for plugged
    // adapters.
    const int maitre = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(maitre, 0);
    ASSERT_EQ(grantpt(maitre), 0);
    ASSERT_EQ(unlockpt(maitre), 0);
    const QString esclave = QString::fromLocal8Bit(ptsname(maitre));

    Tspectro& s = NouveauSpectro();
    s.ComNumberS = 1;
    s.Kelvor = k5100;
    TChoixSpectroDlg dlg;
    dlg.Active();
    dlg.show();
    // Neither mapped path exists yet, so the list starts empty.
    EXPECT_TRUE(ItemsPorts(dlg).isEmpty());
    ItemKelvor(dlg, k5105)->setChecked(true);

    // Creating the link plugs in the adapter, and the dialog has up to 5 s to list it as COM5.
    ASSERT_TRUE(QFile::link(esclave, usb));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ItemsPorts(dlg).size() == 1; }, 5000));
    ASSERT_EQ(ItemsPorts(dlg).size(), 1);
    EXPECT_EQ(ItemsPorts(dlg).first()->text(), "COM5");
    EXPECT_EQ(Legende(dlg, 0), usb + " (libre)");
    EXPECT_TRUE(ItemKelvor(dlg, k5105)->isChecked()) << "the variant chosen in the dialog stays";

    ASSERT_TRUE(QFile::link(esclave, dossier.filePath("ttyUSB1")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ItemsPorts(dlg).size() == 2; }, 5000));
    // COM6 is chosen, then COM5's link is removed; COM6 must remain the checked item.
    ItemsPorts(dlg).last()->setChecked(true);
    ASSERT_TRUE(QFile::remove(usb));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ItemsPorts(dlg).size() == 1; }, 5000));
    EXPECT_TRUE(ItemsPorts(dlg).first()->isChecked()) << "COM6, chosen before, stays chosen";

    // Once the dialog is hidden, removing the second link must leave the list unchanged for 600
    // ms.
    dlg.hide();
    QFile::remove(dossier.filePath("ttyUSB1"));
    EXPECT_TRUE(ResteVrai([&] { return ItemsPorts(dlg).size() == 1; }, 600))
        << "not watched once hidden";
    ::close(maitre);
    for (int n = 1; n <= 50; ++n)
        qunsetenv(("KELVOR_COM" + QByteArray::number(n)).constData());
}

} // namespace kelvor_acces
