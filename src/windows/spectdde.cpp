/*
 * Finds the companion program through two registry entries, listens as a DDE server named after
 * this executable, and sends it data by putting a text block on the clipboard and then running a
 * macro over a client link. Each sending goes through Execute, which starts the companion if it
 * does not answer, opens the link (retrying once after a pause), runs the macro and closes the
 * link again. NumeroSpectre and the parameter dialog's selected item are state kept between
 * sendings: they decide the column numbers and whether a table opens a new file or a new page.
 * Macros the companion sends back arrive through the server's signal and can only bring the main
 * window forward.
 */
#include "windows/spectdde.h"

#include "windows/kelvorconst.h"
#include "platform/pressepapier.h"
#include "platform/registre.h"
#include "platform/shell.h"
#include "util/dialogues.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QThread>
#include <QWidget>

namespace kelvor {

namespace {

// The same topic serves our own server and the client link to the companion, and Item names what
// the client link addresses.
const QString Sujet = QStringLiteral("ServeurDDE");
const QString Item = QStringLiteral("ServeurItem");

} // namespace

// By default Lanceur starts the program and Attente blocks the calling thread for the given
// milliseconds; both can be replaced, because LanceKurvalis and Execute wait only through them.
TFormDDE::TFormDDE(QObject* parent)
    : QObject(parent),
      Executable(QCoreApplication::applicationFilePath()),
      Lanceur(OuvreProgramme),
      Attente([](int ms) { QThread::msleep(ms); })
{
    // Connected before FormCreate starts listening, so a macro that arrives as soon as the server
    // is up is not lost.
    connect(&ServeurDDE, &TServeurDDE::MacroRecue, this,
            [this](const QStringList& lignes) { ExecuteMacro(lignes); });
    FormCreate();
}

TFormDDE::~TFormDDE()
{
    FormDestroy();
}

void TFormDDE::FormCreate()
{
    ChercheKurvalis();
    // Another copy of the program may already serve the name; this one then only sends.
    ServeurDDE.Ecoute(NomServeur(), Sujet);
}

void TFormDDE::FormDestroy()
{
    ClientDDE.CloseLink();
}

void TFormDDE::ChercheKurvalis()
{
    // Two places are read, the key itself and its "Kurvalis" subkey; the companion counts as found
    // when either holds a path, and ApplicationKurvalis chooses the executable from both readings.
    const QString cle = LitRegistreKurvalis({}, QStringLiteral("Path"));
    const QString sousCle = LitRegistreKurvalis(QStringLiteral("Kurvalis"), QStringLiteral("Path"));
    KurvalisTrouve = !cle.isEmpty() || !sousCle.isEmpty();
    ServiceApplication = ApplicationKurvalis(cle, sousCle);
}

QString TFormDDE::NomServeur() const
{
    // For example "kelvor.exe" gives "kelvor", and "kelvor.test.exe" gives "kelvor", because the
    // name stops at its first full stop.
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().section('.', 0, 0);
}

void TFormDDE::SetFenetrePrincipale(QWidget* fenetre)
{
    // The window is held through a QPointer, so a macro that arrives after the window is destroyed
    // does nothing instead of touching a dead widget.
    DonneFocus = [p = QPointer<QWidget>(fenetre)] {
        if (!p)
            return;
        // Only the minimised bit is cleared, so a window that was maximised before being minimised
        // comes back maximised.
        p->setWindowState(p->windowState() & ~Qt::WindowMinimized);
        p->show();
        p->raise();
        p->activateWindow();
    };
}

void TFormDDE::LanceKurvalis()
{
    // If the companion already answers on our topic, nothing is started and there is no wait.
    if (KurvalisActif(NomService(ServiceApplication), Sujet))
        return;
    // The 2000 ms wait happens only when the launcher reports that it started the program; if the
    // start fails, the link attempts in Execute follow at once.
    if (Lanceur(ServiceApplication))
        Attente(2000);
}

void TFormDDE::Execute(Tenvoi Ordre)
{
    const QString service = NomService(ServiceApplication);
    LanceKurvalis();
    ClientDDE.SetLink(service, Sujet);
    ClientDDE.SetItem(Item);
    if (ClientDDE.OpenLink()) {
        EnvoieMacro(Ordre);
        return;
    }
    // The link is set up again before the second attempt, which comes 1000 ms later; if that
    // attempt fails too, the message names the service that could not be reached.
    ClientDDE.SetLink(service, Sujet);
    ClientDDE.SetItem(Item);
    Attente(1000);
    if (ClientDDE.OpenLink())
        EnvoieMacro(Ordre);
    else
        Dialogues().Message(QStringLiteral("Impossible de lancer ") + service);
}

void TFormDDE::EnvoieMacro(Tenvoi Ordre)
{
    // The link is closed whether or not the macro ran, so every sending opens a fresh
    // conversation.
    if (!ClientDDE.ExecuteMacro(MacroEnvoi(Ordre)))
        Dialogues().Message(QStringLiteral("Transfert non exécuté"));
    ClientDDE.CloseLink();
}

TValeursConstante TFormDDE::Valeurs() const
{
    // Without the dialog, the block carries default-built values, and the item index reads as 0.
    return ConstanteDlg ? ConstanteDlg->Valeurs() : TValeursConstante{};
}

int TFormDDE::ItemEnvoi() const
{
    return ConstanteDlg ? ConstanteDlg->ItemIndex() : 0;
}

void TFormDDE::SetItemEnvoi(int index)
{
    if (ConstanteDlg)
        ConstanteDlg->SetItemIndex(index);
}

void TFormDDE::AjouteConst(QStringList& donnees) const
{
    kelvor::AjouteConst(donnees, Valeurs());
}

void TFormDDE::TexteSpectre(const Vecteur& valeurY, qint32 debutLambda, qint32 finLambda)
{
    // A spectrum sent as a file restarts the numbering, so the first column sent after it is
    // numbered 2.
    NumeroSpectre = 1;
    CopiePressePapier(TexteBloc(
        BlocSpectre(Executable, DateHeureCourante(), Valeurs(), valeurY, debutLambda, finLambda)));
}

void TFormDDE::TexteColonne(const Vecteur& valeurY, qint32 debutLambda, qint32 finLambda)
{
    // The number is raised before the block is built: after a file (1), the next columns are 2, 3
    // and so on.
    ++NumeroSpectre;
    CopiePressePapier(TexteBloc(
        BlocColonne(NumeroSpectre, Valeurs().Commentaire, valeurY, debutLambda, finLambda)));
}

void TFormDDE::EnvoieDonnees(const Vecteur& valeurY, qint32 debutLambda, qint32 finLambda)
{
    // Without the dialog, the mode is kFichier; only kColonne takes the column text, and every
    // other mode sends the whole spectrum block.
    const TmodeKurvalis mode = ConstanteDlg ? ConstanteDlg->modeKurvalis : kFichier;
    if (mode == kColonne)
        TexteColonne(valeurY, debutLambda, finLambda);
    else
        TexteSpectre(valeurY, debutLambda, finLambda);
    Execute(OrdreSpectre(mode));
    // After the first sending the dialog's second item is selected, so later data follow what that
    // item orders.
    if (ItemEnvoi() == 0)
        SetItemEnvoi(1);
}

void TFormDDE::EnvoieTable(const QStringList& lignes, bool envoyer)
{
    CopiePressePapier(TexteBloc(lignes));
    // The order is built from the item as it stands before the line below changes it; the item is
    // set to 1 even when nothing is sent.
    if (envoyer)
        Execute(OrdreTable(ItemEnvoi()));
    SetItemEnvoi(1);
}

void TFormDDE::EnvoieDonneesCinetique(bool envoyer, const Vecteur& valeurX,
                                      const Vecteur& valeurY, qint32 nbrePoints,
                                      const ListeReperes& reperes)
{
    EnvoieTable(BlocCinetique(Executable, DateHeureCourante(), Valeurs(), valeurX, valeurY,
                              nbrePoints, reperes),
                envoyer);
}

void TFormDDE::ExecuteMacro(const QStringList& macro)
{
    // The companion only gets the transport's acknowledgement: nothing may escape.
    try {
        // Only a macro that AnalyseMacro reads as amFocus has any effect, and only once the main
        // window has been given; any exception is swallowed here.
        if (AnalyseMacro(macro) == amFocus && DonneFocus)
            DonneFocus();
    } catch (...) {
    }
}

} // namespace kelvor
