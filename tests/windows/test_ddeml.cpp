// DDE with the system's own DDEML, run under Wine: the form sends to a companion of our
// own (kurvalis.exe, compagnon.cpp) that records each macro with the clipboard text it
// finds at that moment, and receives macros that this companion sends. They need the
// real clipboard shared between programs: the windows platform, on a display.

#include "windows/kelvorconst.h"
#include "windows/spectdde.h"

#include "support/attente.h"
#include "support/dialoguesscript.h"
#include "support/enfant.h"
#include "support/localefixe.h"
#include "util/cp1252.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <iostream>

using namespace kelvor;

namespace {

// What the companion found on one execute.
struct TRecu
{
    QByteArray macro;
    QByteArray unicode; // CF_UNICODETEXT, in UTF-8
    QByteArray ansi;    // CF_TEXT, as a program that reads 8-bit text gets it
};

// Records "<name> <count>\n<bytes>\n" after the line "PRET".
QList<TRecu> LitJournal(const QByteArray& octets)
{
    QList<QByteArray> champs;
    qsizetype pos = octets.indexOf('\n') + 1;
    for (;;) {
        const qsizetype fin = octets.indexOf('\n', pos);
        if (fin < 0)
            break;
        const qsizetype n = octets.mid(pos, fin - pos).split(' ').value(1).toLongLong();
        if (fin + 1 + n + 1 > octets.size())
            break;
        champs << octets.mid(fin + 1, n);
        pos = fin + 1 + n + 1;
    }
    QList<TRecu> recus;
    for (qsizetype i = 0; i + 2 < champs.size(); i += 3)
        recus.push_back({champs[i], champs[i + 1], champs[i + 2]});
    return recus;
}

class DDEWindows : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dossier.isValid()); }
    void TearDown() override
    {
        compagnon.kill();
        compagnon.waitForFinished(5000);
    }

    // Built beside this program; its name makes its service KURVALIS.
    static QString Executable()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/kurvalis.exe");
    }
    QString Journal() const { return dossier.filePath(QStringLiteral("journal")); }
    QByteArray Octets() const
    {
        QFile f(Journal());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void Lance() { compagnon.start(Executable(), {QDir::toNativeSeparators(Journal())}); }
    bool LanceEtAttends()
    {
        Lance();
        return Attends([&] { return Octets().startsWith("PRET\n"); }, 15000);
    }
    QList<TRecu> Recus(qsizetype n)
    {
        Attends([&] { return LitJournal(Octets()).size() >= n; }, 10000);
        return LitJournal(Octets());
    }

    // A form that records what it would start and how long it would wait.
    std::unique_ptr<TFormDDE> Forme()
    {
        auto f = std::make_unique<TFormDDE>();
        f->Executable = QStringLiteral("C:\\Kelvor\\kelvor.exe");
        f->ServiceApplication = Executable();
        f->Lanceur = [this](const QString& p) {
            lances << p;
            return false;
        };
        f->Attente = [this](int ms) { attentes << ms; };
        return f;
    }

    QTemporaryDir dossier;
    QProcess compagnon;
    QStringList lances;
    QList<int> attentes;
};

} // namespace

TEST_F(DDEWindows, SpectrumGoesAsNewFileThenAsColumnWithItsBlockOnTheClipboard)
{
    LocaleFixe francais(QLocale::French, QLocale::France);
    TDialoguesScript script;
    ASSERT_TRUE(LanceEtAttends());
    auto dde = Forme();
    TConstanteDlg dlg;
    Enfant<QLineEdit>(dlg, "CommEdit")->setText(QStringLiteral("bleu de méthylène"));
    dde->ConstanteDlg = &dlg;
    Vecteur y;
    y.fill(PasDeValeur());
    y[400] = 0.1234;
    y[401] = 1.5;
    y[403] = -0.02;

    QElapsedTimer chrono;
    chrono.start();
    dde->EnvoieDonnees(y, 400, 403);
    QList<TRecu> recus = Recus(1);
    const qint64 allerRetour = chrono.elapsed();
    dlg.modeKurvalis = kColonne;
    dde->EnvoieDonnees(y, 400, 403);
    recus = Recus(2);
    ASSERT_EQ(recus.size(), 2) << Octets().toStdString();

    EXPECT_EQ(recus[0].macro, "CLIP|LOAD");
    EXPECT_EQ(recus[1].macro, "CLIP|ADDCOL");
    // The date is the only part that changes: its shape is checked, the rest byte for byte.
    const QString plein = QString::fromUtf8(recus[0].unicode);
    const QString date = plein.section(QStringLiteral("\r\n"), 1, 1).section(' ', -2);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d$"))
                    .match(date)
                    .hasMatch())
        << date.toStdString();
    const QString attendu = "C:\\Kelvor\\kelvor.exe\r\nbleu de méthylène spectre " + date +
                            "\r\nlambda\tA\r\nnm\t\r\n400\t0,123\r\n401\t1,500\r\n403\t-0,020\r\n";
    EXPECT_EQ(plein, attendu);
    const QString colonne = "\r\nA2\t\r\n\t\r\nbleu de méthylène\t\r\n0,123\r\n1,500\r\n-0,020\r\n";
    EXPECT_EQ(QString::fromUtf8(recus[1].unicode), colonne);
    // A program that reads 8-bit text finds the same block in Windows-1252 (é = E9).
    EXPECT_EQ(recus[0].ansi, EncodeCp1252(attendu));
    EXPECT_EQ(recus[1].ansi, EncodeCp1252(colonne));

    // The companion held its semaphore: it was neither started again nor waited for.
    EXPECT_TRUE(lances.isEmpty());
    EXPECT_TRUE(attentes.isEmpty());
    EXPECT_TRUE(script.messages.isEmpty());
    EXPECT_FALSE(dde->ClientDDE.Ouvert());
    std::cout << "DDE round trip (send to macro and clipboard recorded): " << allerRetour
              << " ms\n";
}

TEST_F(DDEWindows, CompanionNotRunningIsStartedAndTheProbeLeavesNoSemaphore)
{
    TDialoguesScript script;
    // Asking twice: a probe that kept what it created would see it the second time.
    EXPECT_FALSE(KurvalisActif(QStringLiteral("KURVALIS"), QStringLiteral("ServeurDDE")));
    EXPECT_FALSE(KurvalisActif(QStringLiteral("KURVALIS"), QStringLiteral("ServeurDDE")));

    auto dde = Forme();
    dde->Lanceur = [this](const QString& p) {
        lances << p;
        Lance();
        return true;
    };
    dde->Attente = [this](int ms) {
        attentes << ms;
        QThread::msleep(ms);
    };
    dde->Execute(eFocus);
    const QList<TRecu> recus = Recus(1);
    ASSERT_EQ(recus.size(), 1);
    EXPECT_EQ(recus[0].macro, "FOCUS");
    EXPECT_EQ(lances, QStringList({Executable()}));
    ASSERT_FALSE(attentes.isEmpty());
    EXPECT_EQ(attentes.first(), 2000);
    EXPECT_TRUE(script.messages.isEmpty()) << script.messages.join('|').toStdString();

    EXPECT_TRUE(KurvalisActif({}, {}));
    compagnon.kill();
    ASSERT_TRUE(compagnon.waitForFinished(5000));
    // Closed by the user: the next send starts it again.
    EXPECT_FALSE(KurvalisActif({}, {}));
}

TEST_F(DDEWindows, ServerAnswersTheCompanionsMacros)
{
    auto dde = Forme();
    ASSERT_TRUE(dde->ServeurDDE.EnEcoute());
    // A second copy of the program leaves the first its server.
    TServeurDDE second;
    EXPECT_FALSE(second.Ecoute(dde->NomServeur(), QStringLiteral("ServeurDDE")));
    int focus = 0;
    dde->DonneFocus = [&] { ++focus; };

    struct Cas
    {
        QByteArray macro;
        int focus;
    };
    const Cas cas[] = {{"focus(1)", 1},
                       {"FOCUS\r\nGETDATA", 0},
                       {"CONFIG|LOAD", 0},
                       {"GetData", 1},
                       {"CONFIG|SAVE", 0},
                       // 8-bit text arrives byte for byte.
                       {"Focus(dur\xE9"
                        "e)",
                        1}};
    const QString fichier = dossier.filePath(QStringLiteral("macro"));
    for (const Cas& c : cas) {
        focus = 0;
        QFile f(fichier);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.macro);
        f.close();
        QSignalSpy recues(&dde->ServeurDDE, &TServeurDDE::MacroRecue);
        QProcess envoi;
        // Our server answers from this event loop: wait for the sender with it running.
        envoi.start(Executable(), {QStringLiteral("--envoie"), dde->NomServeur(),
                                   QDir::toNativeSeparators(fichier)});
        ASSERT_TRUE(Attends([&] { return envoi.state() == QProcess::NotRunning; }, 15000));
        EXPECT_EQ(envoi.exitCode(), 0) << c.macro.toStdString();
        ASSERT_TRUE(Attends([&] { return recues.size() == 1; })) << c.macro.toStdString();
        EXPECT_EQ(recues[0][1].toByteArray(), c.macro);
        EXPECT_EQ(focus, c.focus) << c.macro.toStdString();
    }
}
