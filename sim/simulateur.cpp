/*
 * Simulates the instrument on the master side of a pseudo-terminal whose slave path the program
 * under test opens. Demarre opens the pair and makes the slave raw at 9600 baud. Lit cuts the
 * received bytes into commands at CR or LF, and Traite answers them through Reponds and Balayage,
 * which queue timed packets in file. Suivant sends one packet after each pause using the
 * single-shot minuterie, and Ecrit and Vide push the bytes through the sortie buffer, waiting on
 * the write notifier when the pty is full. The faults in pannes reshape, delay or drop replies,
 * and in the demo scenario CuveDemo changes the cell from the commands seen. Ferme can be called
 * at any time, and the paths that follow it check maitre < 0.
 */
#include "simulateur.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace kelvor {

namespace {

// A command without terminator never exceeds this; anything longer is line noise.
constexpr qsizetype LongueurMaxCommande = 256;

// Monotonic clock, unaffected by changes to the wall clock.
qint64 MaintenantNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns false for text that is not an integer, such as "GOTOabc", and then valeur is 0.
bool Entier(const QByteArray& texte, qint32& valeur)
{
    bool ok = false;
    valeur = texte.toInt(&ok);
    return ok;
}

} // namespace

TSimulateur::TSimulateur(QObject* parent) : QObject(parent)
{
    depart.start();
    minuterie = new QTimer(this);
    minuterie->setSingleShot(true);
    // The timeout marks the front packet's pause as done, so Suivant sends it instead of waiting
    // again.
    connect(minuterie, &QTimer::timeout, this, [this] {
        pauseFaite = true;
        Suivant();
    });
}

TSimulateur::~TSimulateur()
{
    // Receivers may already be gone; going away is not the line being pulled.
    blockSignals(true);
    // With signals blocked, LigneFermee is not emitted during destruction.
    Ferme();
}

bool TSimulateur::Demarre(QString* erreur)
{
    // The error text is built from errno before Ferme runs, and Ferme undoes whatever was opened
    // so far.
    auto echec = [&](const char* quoi) {
        if (erreur)
            *erreur = QStringLiteral("%1: %2").arg(quoi, QString::fromLocal8Bit(strerror(errno)));
        Ferme();
        return false;
    };
    // Non-blocking so that Lit and Vide never stall the event loop.
    maitre = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (maitre < 0)
        return echec("posix_openpt");
    if (grantpt(maitre) != 0 || unlockpt(maitre) != 0)
        return echec("grantpt/unlockpt");
    char nom[128];
    if (ptsname_r(maitre, nom, sizeof nom) != 0)
        return echec("ptsname");
    peripherique = QString::fromLocal8Bit(nom);
    // The simulator holds the slave open itself, so reads on the master do not fail while the
    // program has it closed.
    esclave = ::open(nom, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (esclave < 0)
        return echec("open slave");
    // Raw from the start: no echo, no CR to LF mapping, before the program configures it.
    termios t{};
    if (tcgetattr(esclave, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(esclave, TCSANOW, &t);
    }
    lecture = new QSocketNotifier(maitre, QSocketNotifier::Read, this);
    connect(lecture, &QSocketNotifier::activated, this, &TSimulateur::Lit);
    ecriture = new QSocketNotifier(maitre, QSocketNotifier::Write, this);
    // Enabled only while sortie holds bytes that the pty did not take; Vide switches it.
    ecriture->setEnabled(false);
    connect(ecriture, &QSocketNotifier::activated, this, &TSimulateur::Vide);
    return true;
}

void TSimulateur::Ferme()
{
    // Only a line that was open emits LigneFermee, so repeated calls are harmless.
    const bool etaitOuvert = maitre >= 0;
    delete lecture;
    lecture = nullptr;
    delete ecriture;
    ecriture = nullptr;
    if (esclave >= 0)
        ::close(esclave);
    if (maitre >= 0)
        ::close(maitre);
    esclave = maitre = -1;
    enCoupure = false;
    file.clear();
    sortie.clear();
    minuterie->stop();
    if (etaitOuvert)
        emit LigneFermee();
}

bool TSimulateur::AttendCts() const
{
    termios t{};
    // True when the program has turned on hardware flow control on the slave.
    return esclave >= 0 && tcgetattr(esclave, &t) == 0 && (t.c_cflag & CRTSCTS) != 0;
}

void TSimulateur::Emet(const QByteArray& octets)
{
    // Bypasses the queue, the pauses and the reply faults.
    Ecrit(octets);
}

void TSimulateur::DemarreReaction()
{
    physique.cuve = cuReaction;
    physique.debutReaction = Temps();
}

void TSimulateur::Lit()
{
    char tampon[4096];
    for (;;) {
        // Reads until no more data is available, since the notifier fires once for possibly
        // several reads.
        const ssize_t n = ::read(maitre, tampon, sizeof tampon);
        if (n <= 0) {
            // EIO cannot happen while the slave is held open; anything but "no more
            // data" means the line is gone.
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                Ferme();
            return;
        }
        // On a three-wire line CTS never rises: a port that waits for it sends nothing.
        if (pannes.sansCts && AttendCts())
            continue;
        journal.append(tampon, n);
        for (ssize_t i = 0; i < n; ++i) {
            const char c = tampon[i];
            // LF also ends a command so that a person can type into a terminal.
            if (c == '\r' || c == '\n') {
                // An empty command, such as the LF of a CR LF pair, is ignored.
                if (!entree.isEmpty()) {
                    const QByteArray commande = entree;
                    entree.clear();
                    Traite(commande);
                    // Handling may have closed the line; the descriptor is then −1 and must not be
                    // read.
                    if (maitre < 0)
                        return;
                }
            } else if (entree.size() < LongueurMaxCommande) {
                entree.append(c);
            }
        }
    }
}

void TSimulateur::Traite(const QByteArray& commande)
{
    // Logged and signalled before any fault, so ignored commands still appear in the log.
    commandes.append(commande);
    emit CommandeRecue(commande);
    // The cut on a command happens once, and then the setting is cleared.
    if (!pannes.coupeSur.isEmpty() && commande == pannes.coupeSur) {
        pannes.coupeSur.clear();
        Ferme();
        return;
    }
    // Any command, even one ignored below, stops a scan being streamed.
    InterromptBalayage();
    // The demo cell follows even the commands that "deaf" leaves unanswered.
    if (scenario == scDemo)
        CuveDemo(commande);
    if (pannes.ignoreProchaines > 0) {
        --pannes.ignoreProchaines;
        return;
    }
    const bool reel = cadence == caReelle;
    if (commande == "CONNECT") {
        Reponds(modele, reel ? 50 : 0, true);
    } else if (commande.startsWith("GOTO")) {
        qint32 cible = 0;
        if (!Entier(commande.mid(4), cible))
            return;
        // Out-of-range targets are clamped, so GOTO1200 ends at 1000. The real-pace travel is 100
        // + 10 × distance ms.
        const double atteinte = std::clamp(double(cible), MiniLambda(), 1000.0);
        const qint64 trajet = reel ? 100 + qint64(10 * std::abs(atteinte - position)) : 0;
        position = atteinte;
        Reponds(QByteArray::number(position, 'f', 1), trajet);
    } else if (commande == "MEASURE NO LAMP") {
        // Real-pace measurements take 50 ms plus 2 ms per flash.
        Reponds(QByteArray::number(physique.Obscurite()), reel ? 50 + 2 * nombreFlash : 0);
    } else if (commande == "MEASURE WITH LAMP") {
        // swallow N counts lamp measurements down, and only the Nth gets no reply; N = 1 drops the
        // very next one.
        if (pannes.avaleLecture > 0 && --pannes.avaleLecture == 0)
            return;
        Reponds(QByteArray::number(physique.Intensite(position, Temps())), reel ? 50 + 2 * nombreFlash : 0);
    } else if (commande.startsWith("NO OF READINGS ")) {
        qint32 n = 0;
        // A count of 0, a negative count or non-numeric text gets no reply and leaves nombreFlash
        // unchanged.
        if (!Entier(commande.mid(15), n) || n <= 0)
            return;
        nombreFlash = n;
        Reponds(QByteArray::number(n), reel ? 20 : 0);
    } else if (commande.startsWith("SCAN:")) {
        const QList<QByteArray> champs = commande.split(':');
        qint32 debut = 0, fin = 0, pas = 0;
        // Exactly four fields with a positive step and start ≤ end, such as SCAN:198:1000:1;
        // anything else gets no reply.
        if (champs.size() != 4 || !Entier(champs[1], debut) || !Entier(champs[2], fin)
            || !Entier(champs[3], pas) || pas <= 0 || debut > fin)
            return;
        Balayage(debut, fin, pas);
    }
    // "DISCONNECT" and unknown commands get no reply.
}

void TSimulateur::InterromptBalayage()
{
    // A command stops a scan still being streamed; replies already due still go out.
    if (file.empty())
        return;
    // The timer is stopped only when its pause belongs to a scan packet; a reply waiting at the
    // front keeps its timer.
    if (file.front().balayage) {
        minuterie->stop();
        pauseFaite = false;
    }
    std::erase_if(file, [](const TPaquet& p) { return p.balayage; });
    // Sends what remains when no pause is running.
    if (!minuterie->isActive())
        Suivant();
}

void TSimulateur::ChoisitEchantillon(int colorant)
{
    echantillon = colorant;
    // A negative value keeps the current solution but makes SolutionSuivante cycle.
    if (colorant >= 0)
        physique.colorant = colorant;
}

void TSimulateur::ChoisitMystere(const TMystere& m)
{
    mystere = m;
    physique.colorant = m.colorant;
}

void TSimulateur::Graine(quint32 graine)
{
    physique.Reinitialise(graine);
    tirage.seed(graine);
}

void TSimulateur::SolutionSuivante()
{
    // The order is: the mystery, with its concentration; then the fixed sample at 1.0; otherwise
    // the next solution, wrapping with modulo.
    physique.concentration = 1.0;
    if (mystere) {
        physique.colorant = mystere->colorant;
        physique.concentration = Colorants()[std::size_t(mystere->colorant)].Relative(mystere->concentration);
    } else if (echantillon >= 0) {
        physique.colorant = echantillon;
    } else {
        physique.colorant = prochainColorant;
        prochainColorant = (prochainColorant + 1) % int(Colorants().size());
    }
}

double TSimulateur::ConcentrationBeer(int n)
{
    const TColorant& c = Colorants()[std::size_t(physique.colorant)];
    // The first NbreEtalons measurements are the standards; after them comes the mystery's
    // concentration or a draw from tirage.
    if (n < NbreEtalons)
        return c.Etalon(n);
    if (mystere)
        return mystere->concentration;
    // Unknowns inside the calibrated range, where the line holds.
    std::uniform_real_distribution<double> loi(c.Etalon(0), c.Etalon(NbreEtalons - 1));
    return loi(tirage);
}

void TSimulateur::CuveDemo(const QByteArray& commande)
{
    if (commande.startsWith("NO OF READINGS ")) {
        const int n = commande.mid(15).toInt();
        // 10 readings means kinetics and 200 means Beer–Lambert; any other count means a spectrum.
        modeDemo = n == 10 ? dmCinetique : n == 200 ? dmBeer : dmSpectre;
        blancArme = true;
        etalon = 0;
    } else if (commande.startsWith("GOTO") || commande == "MEASURE NO LAMP") {
        blancArme = true;
    } else if (commande.startsWith("SCAN:")) {
        // The first scan of a run is the baseline; later ones see the samples.
        if (balayagesFaits++ == 0) {
            physique.cuve = cuSolvant;
        } else {
            physique.cuve = cuEchantillon;
            SolutionSuivante();
        }
    } else if (commande == "MEASURE WITH LAMP") {
        // The first lamp measurement after a count change, a GOTO or a dark reading is taken as
        // the blank; in spectrum mode every one is.
        if (blancArme || modeDemo == dmSpectre) {
            physique.cuve = cuSolvant;
            blancArme = false;
            reactionEnCours = false;
            etalon = 0;     // a new blank starts a new series of standards
        } else if (modeDemo == dmCinetique) {
            if (!reactionEnCours) {
                // In kinetics, the first sample measurement after the blank starts the decay from
                // 1.5.
                physique.concentration = 1.5;
                DemarreReaction();
                reactionEnCours = true;
            }
        } else {
            physique.cuve = cuEchantillon;
            // etalon++ moves through the standards and then the unknowns until the next blank
            // resets it.
            physique.concentration = Colorants()[std::size_t(physique.colorant)].Relative(ConcentrationBeer(etalon++));
        }
    }
}

QByteArray TSimulateur::Dechet()
{
    // Printable noise and high bytes but never a digit, so it can never pass for a reply.
    static const char alphabet[] = "#?!%&*~^ABCXYZqwz\xB0\xE9\xFF";
    QByteArray d;
    for (int i = 0; i < 7; ++i)
        d.append(alphabet[(compteurDechets++ * 7 + i) % (sizeof alphabet - 1)]);
    return d;
}

void TSimulateur::Reponds(const QByteArray& ligne, qint64 pauseMs, bool estConnect)
{
    if (pannes.muet)
        return;
    QByteArray octets;
    // The long line goes before the next reply only, then the setting is cleared.
    if (pannes.ligneLongue > 0) {
        octets.append(QByteArray(pannes.ligneLongue, 'Z'));
        pannes.ligneLongue = 0;
    }
    if (pannes.dechets)
        octets.append(Dechet() + FinDeLigne());
    // When armed, reponseInjectee replaces one reply as is, with no end of line added.
    if (injectionArmee) {
        octets.append(reponseInjectee);
        injectionArmee = false;
    } else {
        octets.append(ligne);
        if (estConnect && pannes.octetsHauts)
            octets.append(" \x80\xE9\xFF");
        octets.append(FinDeLigne());
    }
    // The delay fault adds to every reply, and packets are cut only when split is above 0.
    Programme({pauseMs + pannes.retardMs, octets, false}, pannes.decoupe > 0);
}

qint64 TSimulateur::DureeLigne(qsizetype octets) const
{
    // 10 bits a byte at 9600 baud.
    return cadence == caReelle ? qint64(std::lround(octets * 10 * 1000.0 / 9600.0)) : 0;
}

void TSimulateur::Balayage(qint32 debut, qint32 fin, qint32 pas)
{
    if (pannes.muet)
        return;
    // The travel to the start is added at real pace, as for GOTO.
    qint64 pause = pannes.retardMs + (cadence == caReelle ? 100 + 10 * qint64(std::abs(debut - position)) : 0);
    if (pannes.dechets) {
        Programme({pause, Dechet() + FinDeLigne(), false, true}, false);
        pause = 0;
    }
    // Each of these faults applies to one scan; exchange resets it to −1.
    const int coupure = std::exchange(pannes.coupureApres, -1);
    const int silence = std::exchange(pannes.muetApres, -1);
    const qint32 intrusApres = std::exchange(pannes.intrusApres, -1);
    // A cut before the first line sends nothing and closes after the pause.
    if (coupure == 0) {
        Programme({pause, {}, true, true}, false);
        return;
    }
    // Silent from the start: nothing is queued and the line stays open.
    if (silence == 0)
        return;
    int n = 0;
    // One write per line in real time; in unthrottled mode the lines are gathered so the
    // pty is fed in large blocks.
    QByteArray bloc;
    for (qint32 lambda = debut; lambda <= fin; lambda += pas) {
        // Points below MiniLambda are measured at MiniLambda but still report the requested
        // wavelength.
        const double l = std::max(double(lambda), MiniLambda());
        const qint32 intensite = physique.Intensite(l, Temps());
        QByteArray ligne = QByteArray::number(lambda) + ':' + QByteArray::number(intensite);
        if (champsEnPlus)
            ligne += ':' + QByteArray::number(physique.Absorbance(l, Temps()), 'f', 3);
        if (pannes.octetsHauts)
            ligne += ":\x80\xA0\xFF";
        ligne += FinDeLigne();
        if (lambda == intrusApres)
            ligne += pannes.intrus + FinDeLigne();
        // The position follows each point, so the next GOTO or scan travels from the last one.
        position = lambda;
        ++n;
        const bool coupe = n == coupure;
        if (cadence == caLibre && pannes.decoupe == 0) {
            bloc += ligne;
            if (coupe) {
                Programme({pause, bloc, true, true}, false);
                return;
            }
        } else {
            // Each line waits for its own transmission time, and only the first also waits for the
            // travel.
            Programme({pause + DureeLigne(ligne.size()), ligne, coupe, true}, pannes.decoupe > 0);
            pause = 0;
            if (coupe)
                return;
        }
        // After N lines nothing more is sent, but the line stays open.
        if (n == silence)
            break;
    }
    if (!bloc.isEmpty())
        Programme({pause, bloc, false, true}, false);
}

void TSimulateur::Programme(TPaquet paquet, bool decouper)
{
    // Once a cut is on its way, nothing more is queued.
    if (enCoupure)
        return;
    // Cut into pieces of decoupe bytes, 2 ms apart after the first. Only the last piece carries
    // the close; 10 bytes with split 4 give 4, 4 and 2.
    if (decouper && paquet.octets.size() > pannes.decoupe) {
        const qsizetype taille = pannes.decoupe;
        for (qsizetype i = 0; i < paquet.octets.size(); i += taille) {
            const bool dernier = i + taille >= paquet.octets.size();
            file.push_back({i == 0 ? paquet.pauseMs : 2, paquet.octets.mid(i, taille),
                            dernier && paquet.fermeApres, paquet.balayage});
        }
    } else {
        file.push_back(std::move(paquet));
    }
    if (!minuterie->isActive())
        Suivant();
}

void TSimulateur::Suivant()
{
    while (!file.empty() && maitre >= 0) {
        TPaquet& p = file.front();
        // pauseFaite is set by the timer and cleared after each packet, so every packet waits its
        // own pause exactly once.
        if (p.pauseMs > 0 && !pauseFaite) {
            minuterie->start(int(p.pauseMs));
            return;
        }
        pauseFaite = false;
        // Moved out before pop_front, which destroys the front element.
        const TPaquet paquet = std::move(p);
        file.pop_front();
        Ecrit(paquet.octets);
        // After a cut, the rest of the queue is dropped and enCoupure refuses new packets until
        // Ferme clears it.
        if (paquet.fermeApres) {
            file.clear();
            enCoupure = true;
            // A moment for the kernel to hand the bytes to the slave side before counting.
            QTimer::singleShot(2, this, [this] { FermeQuandLu(1000); });
            return;
        }
    }
}

void TSimulateur::FermeQuandLu(int resteMs)
{
    // Closing the master discards what the slave has not read yet; the lines sent before
    // the cut must reach the program first. A program that never reads gets the cut anyway.
    if (maitre < 0)
        return;
    Vide();
    int nonLus = 0;
    // Bytes are pending while the simulator's buffer is non-empty or the slave side still holds
    // unread bytes.
    const bool enAttente = !sortie.isEmpty() || (::ioctl(esclave, FIONREAD, &nonLus) == 0 && nonLus > 0);
    if (enAttente && resteMs > 0) {
        // Polls every 2 ms until the budget of about 1000 ms is spent, then closes anyway.
        QTimer::singleShot(2, this, [this, resteMs] { FermeQuandLu(resteMs - 2); });
        return;
    }
    Ferme();
}

void TSimulateur::Ecrit(const QByteArray& octets)
{
    if (maitre < 0)
        return;
    sortie.append(octets);
    Vide();
}

void TSimulateur::Vide()
{
    while (!sortie.isEmpty() && maitre >= 0) {
        const ssize_t n = ::write(maitre, sortie.constData(), size_t(sortie.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // An error other than EAGAIN drops what was buffered; on EAGAIN the write notifier
            // resumes when the pty has room.
            if (errno != EAGAIN)
                sortie.clear();
            break;
        }
        sortie.remove(0, n);
        octetsEmis += n;
    }
    if (sortie.isEmpty())
        instantEcriture = MaintenantNs();
    if (ecriture)
        ecriture->setEnabled(!sortie.isEmpty());
}

} // namespace kelvor
