// kelvor-sim: a simulated Kelvor 51xx on a pseudo-terminal, for demos and manual tests.
// Prints the device to open, then takes control commands on standard input.

#include "simulateur.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvor;

namespace {

// Text printed by the "help" command, one entry for each command accepted on standard input.
const char* const aide =
    "Commandes :\n"
    "  help                     cette liste\n"
    "  cell solvent|sample|reaction   contenu de la cuve\n"
    "  conc X                   concentration (relative) de l'echantillon\n"
    "  sample NOM|cycle         solution des echantillons du scenario demo (cycle : la suivante a chaque spectre)\n"
    "  mystery CODE             echantillon mystere tire du code\n"
    "  reveal                   solution et concentration de l'echantillon mystere\n"
    "  rate K                   constante de vitesse de la reaction (1/s)\n"
    "  react                    la reaction commence maintenant\n"
    "  variant 5100|5105        numero de modele renvoye a CONNECT\n"
    "  noise on|off             bruit de mesure\n"
    "  mute on|off              plus aucune reponse\n"
    "  threewire on|off         ligne trois fils : CTS jamais leve, un port qui l'attend n'emet rien\n"
    "  garbage on|off           une ligne parasite avant chaque reponse\n"
    "  split N                  reponses ecrites par morceaux de N octets (0 = entieres)\n"
    "  crlf on|off              fin de ligne CR LF au lieu de CR\n"
    "  high on|off              octets 80..FF dans les reponses\n"
    "  late MS                  chaque reponse part MS ms en retard\n"
    "  longline N               N octets sans CR avant la prochaine reponse\n"
    "  cut N                    fermer la ligne apres N lignes du prochain balayage (0 = avant la premiere)\n"
    "  silent N                 le prochain balayage se tait apres N lignes (la ligne reste ouverte)\n"
    "  intrude L TEXTE          une ligne TEXTE en plus apres le point L du prochain balayage\n"
    "  cuton COMMANDE           fermer la ligne a la reception de COMMANDE (une fois)\n"
    "  deaf N                   ignorer les N prochaines commandes\n"
    "  swallow N                pas de reponse a la Nieme prochaine mesure avec lampe\n"
    "  send TEXTE               ecrire TEXTE suivi de CR sur la ligne\n"
    "  log                      commandes recues depuis le dernier 'clear'\n"
    "  clear                    vider le journal\n"
    "  close                    fermer la ligne (instrument debranche)\n"
    "  quit                     quitter\n";

// SIGINT/SIGTERM reach the event loop through a socket pair so the link gets removed.
int signalPaire[2] = {-1, -1};

// Only writes one byte to the socket pair, since write is allowed in a signal handler; the read
// notifier on the other end then quits the event loop. The write's result is discarded.
void SurSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPaire[0], &c, 1);
}

// Accepts "on", "1", "oui" and "yes"; any other text, empty included, means off.
bool Oui(const QString& s)
{
    return s == "on" || s == "1" || s == "oui" || s == "yes";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("kelvor-sim");
    QCommandLineParser options;
    options.setApplicationDescription(
        "Spectrophotometre Kelvor 51xx simule sur un pseudo-terminal.\n\n"
        "Scenario demo : le premier spectre est la ligne de base (solvant), chaque spectre\n"
        "suivant montre la solution suivante de la liste (ou celle de --sample) ; en\n"
        "Beer-Lambert, les 5 premieres mesures apres le blanc sont les etalons de la solution\n"
        "du dernier spectre, les suivantes des inconnus compris entre le premier et le\n"
        "dernier etalon (ou l'echantillon mystere de --mystery).\n\n"
        "Solutions :\n"
        + DescriptionColorants());
    options.addHelpOption();
    QCommandLineOption variante("variant", "Modele annonce : 5100 ou 5105.", "modele", "5105");
    QCommandLineOption cadence("pace", "real (rythme de l'instrument) ou fast (sans attente).", "rythme", "real");
    QCommandLineOption graine("seed", "Graine du bruit de mesure.", "n", "5100");
    QCommandLineOption scenario("scenario", "demo (la cuve suit les fenetres) ou manual.", "nom", "demo");
    QCommandLineOption lien("link", "Cree aussi ce lien symbolique vers le peripherique.", "chemin");
    QCommandLineOption champs("fields", "Lignes de balayage avec un champ de plus (λ:I:A).");
    QCommandLineOption echantillon("sample", "Solution de tous les echantillons (voir la liste).", "nom");
    QCommandLineOption mystere("mystery", "Echantillon mystere tire du code : solution (sauf --sample) et concentration "
                                          "des inconnus.", "code");
    QCommandLineOption revele("reveal", "Affiche l'echantillon mystere du code (avec le meme --sample) et quitte.", "code");
    options.addOptions({variante, cadence, graine, scenario, lien, champs, echantillon, mystere, revele});
    options.process(app);

    // Parses an option as an unsigned integer and exits the process with status 2 on anything
    // else, such as "abc" or "-3".
    auto entier = [&](const QCommandLineOption& o) {
        bool ok = false;
        const quint32 n = options.value(o).toUInt(&ok);
        if (!ok) {
            QTextStream(stderr) << "kelvor-sim: " << options.value(o) << " n'est pas un code (entier positif)" << Qt::endl;
            std::exit(2);
        }
        return n;
    };
    // −1 means no fixed solution; an unknown name for --sample exits with status 2 and lists the
    // solutions.
    int colorant = -1;
    if (options.isSet(echantillon)) {
        colorant = ChercheColorant(options.value(echantillon));
        if (colorant < 0) {
            QTextStream(stderr) << "kelvor-sim: solution inconnue " << options.value(echantillon) << "\nSolutions :\n"
                                << DescriptionColorants();
            return 2;
        }
    }
    // --reveal is handled before any pseudo-terminal is opened and exits with 0; it uses the same
    // --sample choice as a run would.
    if (options.isSet(revele)) {
        const quint32 code = entier(revele);
        QTextStream(stdout) << TexteMystere(TireMystere(code, colorant)) << Qt::endl;
        return 0;
    }

    TSimulateur sim;
    sim.modele = options.value(variante).toLatin1();
    // Any value other than "fast" gives real pace, and any scenario other than "manual" gives the
    // demo.
    sim.cadence = options.value(cadence) == "fast" ? TSimulateur::caLibre : TSimulateur::caReelle;
    sim.scenario = options.value(scenario) == "manual" ? TSimulateur::scManuel : TSimulateur::scDemo;
    // The seed is not checked: text that is not a number gives 0.
    sim.Graine(options.value(graine).toUInt());
    sim.ChoisitEchantillon(colorant);
    // Applied after ChoisitEchantillon so that the mystery's solution replaces physique.colorant.
    if (options.isSet(mystere))
        sim.ChoisitMystere(TireMystere(entier(mystere), colorant));
    sim.champsEnPlus = options.isSet(champs);

    QTextStream sortie(stdout);
    QString erreur;
    if (!sim.Demarre(&erreur)) {
        QTextStream(stderr) << "kelvor-sim: " << erreur << Qt::endl;
        return 1;
    }
    QString chemin = sim.Peripherique();
    // An existing file at the link path is removed first. If the link cannot be made, the device
    // path itself is printed.
    if (options.isSet(lien)) {
        const QString l = options.value(lien);
        QFile::remove(l);
        if (QFile::link(sim.Peripherique(), l))
            chemin = l;
        else
            QTextStream(stderr) << "kelvor-sim: lien impossible " << l << Qt::endl;
    }
    sortie << "Kelvor " << sim.modele << " simule sur " << chemin << Qt::endl;
    sortie << "Pour le programme : KELVOR_COM1=" << chemin << "  (help pour les commandes)" << Qt::endl;

    // Reports each closing of the line, whether from "close", a cut fault or a failed read.
    QObject::connect(&sim, &TSimulateur::LigneFermee, &app, [&] { sortie << "ligne fermee" << Qt::endl; });

    // The handlers are installed only when the socket pair exists.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPaire) == 0) {
        std::signal(SIGINT, SurSignal);
        std::signal(SIGTERM, SurSignal);
    }
    QSocketNotifier arret(signalPaire[1], QSocketNotifier::Read);
    // Quitting makes exec return, so the link is removed below even on SIGINT or SIGTERM.
    QObject::connect(&arret, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    QSocketNotifier clavier(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray saisie;
    QObject::connect(&clavier, &QSocketNotifier::activated, &app, [&] {
        char tampon[512];
        // Standard input is read raw, at most 512 bytes at a time, into saisie.
        const ssize_t n = ::read(STDIN_FILENO, tampon, sizeof tampon);
        if (n <= 0) {
            // Without this, a notifier at end of file would keep firing.
            clavier.setEnabled(false);   // end of input: keep simulating until killed
            return;
        }
        saisie.append(tampon, n);
        qsizetype fin;
        // Each complete line is taken out of saisie and handled; a partial line stays for the next
        // read.
        while ((fin = saisie.indexOf('\n')) >= 0) {
            const QString ligne = QString::fromUtf8(saisie.left(fin)).trimmed();
            saisie.remove(0, fin + 1);
            const QString mot = ligne.section(' ', 0, 0);
            // Everything after the first space, so "intrude 12 AB CD" gives "12 AB CD".
            const QString arg = ligne.section(' ', 1);
            auto& p = sim.pannes;
            if (mot.isEmpty())
                continue;
            if (mot == "help") sortie << aide;
            else if (mot == "cell") sim.MetCuve(arg == "sample" ? cuEchantillon : arg == "reaction" ? cuReaction : cuSolvant);
            else if (mot == "conc") sim.physique.concentration = arg.toDouble();
            else if (mot == "sample") {
                const int c = ChercheColorant(arg);
                // With "cycle", when it names no solution, c is negative and ChoisitEchantillon
                // then lets SolutionSuivante walk through the list.
                if (c >= 0 || arg == "cycle")
                    sim.ChoisitEchantillon(c);
                else
                    sortie << "solution inconnue ; solutions :\n" << DescriptionColorants();
            } else if (mot == "mystery") {
                bool ok = false;
                const quint32 code = arg.toUInt(&ok);
                if (ok)
                    sim.ChoisitMystere(TireMystere(code));
                else
                    sortie << "mystery CODE : un entier positif\n";
            } else if (mot == "reveal") {
                const auto m = sim.Mystere();
                sortie << (m ? TexteMystere(*m) : QStringLiteral("pas d'echantillon mystere")) << '\n';
            }
            else if (mot == "rate") sim.physique.constanteVitesse = arg.toDouble();
            else if (mot == "react") sim.DemarreReaction();
            else if (mot == "variant") sim.modele = arg.toLatin1();
            else if (mot == "noise") sim.physique.bruit = Oui(arg);
            else if (mot == "mute") p.muet = Oui(arg);
            else if (mot == "threewire") p.sansCts = Oui(arg);
            else if (mot == "garbage") p.dechets = Oui(arg);
            else if (mot == "split") p.decoupe = arg.toInt();
            else if (mot == "crlf") p.crlf = Oui(arg);
            else if (mot == "high") p.octetsHauts = Oui(arg);
            else if (mot == "late") p.retardMs = arg.toInt();
            else if (mot == "longline") p.ligneLongue = arg.toInt();
            else if (mot == "cut") p.coupureApres = arg.toInt();
            else if (mot == "deaf") p.ignoreProchaines = arg.toInt();
            else if (mot == "silent") p.muetApres = arg.toInt();
            else if (mot == "intrude") {
                // The first word is the scan point after which the text is inserted, and the rest
                // is the text. The next scan consumes both once.
                p.intrusApres = arg.section(' ', 0, 0).toInt();
                p.intrus = arg.section(' ', 1).toLatin1();
            } else if (mot == "cuton") p.coupeSur = arg.toLatin1();
            else if (mot == "swallow") p.avaleLecture = arg.toInt();
            else if (mot == "send") sim.Emet(arg.toLatin1() + '\r');
            else if (mot == "log") {
                for (const QByteArray& c : sim.Commandes())
                    sortie << "  " << c << '\n';
            } else if (mot == "clear") sim.EffaceJournal();
            else if (mot == "close") sim.Ferme();
            else if (mot == "quit") app.quit();
            else { sortie << "commande inconnue (help)" << '\n'; }
            // Flushed after each command so that the answer shows even when output is not a
            // terminal.
            sortie.flush();
        }
    });

    const int code = app.exec();
    // The link is removed whatever made the event loop end.
    if (options.isSet(lien))
        QFile::remove(options.value(lien));
    return code;
}
