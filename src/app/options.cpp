/*
 * Turns the program's arguments into a TOptions and acts on it. AnalyseOptions scans the list once
 * and stops at the first help, version or error argument, returning a fresh TOptions that carries
 * only that action or message. SortieOptions prints what those actions ask for. AppliquePorts
 * turns the --port pairs and the simulator flag into KELVOR_COM<n> environment variables, which
 * affect only what reads them after it runs.
 */
#include "app/options.h"

#include <QSet>
#include <cstdio>

namespace kelvor {

namespace {

// Highest COM channel that --port accepts and that the simulator blanks. The help text states the
// same range (1 to 50) and must change with it.
constexpr quint16 DernierPort = 50;

// Toolkit options that take a value as the next argument.
bool OptionToolkitAvecValeur(const QString& a)
{
    // Names are compared without their leading dash, so "-style" becomes "style". Only single-dash
    // arguments get here, because AnalyseOptions refuses anything starting with "--" before this
    // check.
    static const QSet<QString> noms = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "style", "stylesheet", "display", "geometry",
        "title", "name", "session"};
    return noms.contains(a.mid(1));
}

// Splits N=DEVICE at the first '=': "12=/dev/ttyS0" gives channel 12 and device "/dev/ttyS0". It
// refuses a value with no '=' or with '=' first, a non-number or a number outside 1..DernierPort,
// and an empty device as in "3=". The message goes into o.erreur, which the caller copies into a
// fresh TOptions, so any ports already collected are dropped.
bool AnalysePort(const QString& valeur, TOptions& o)
{
    const qsizetype egal = valeur.indexOf('=');
    bool ok = false;
    const uint n = valeur.left(egal).toUInt(&ok);
    if (egal <= 0 || !ok || n < 1 || n > DernierPort || egal == valeur.size() - 1) {
        o.erreur = QStringLiteral("--port attend N=PERIPHERIQUE avec N de 1 à %1 "
                                  "(par exemple --port 1=/dev/ttyUSB0), pas « %2 ».")
                       .arg(DernierPort)
                       .arg(valeur);
        return false;
    }
    o.ports.append({quint16(n), valeur.mid(egal + 1)});
    return true;
}

TOptions Erreur(const QString& texte)
{
    TOptions o;
    o.action = TOptions::oaErreur;
    o.erreur = texte;
    return o;
}

} // namespace

TOptions AnalyseOptions(const QStringList& arguments)
{
    TOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // Help or version wins over every argument after it. An error in an earlier argument has
        // already returned.
        if (a == "--help" || a == "-h" || a == "--version") {
            TOptions seule;
            seule.action = a == "--version" ? TOptions::oaVersion : TOptions::oaAide;
            return seule;
        }
        if (a == "--simulateur") {
            o.simulateur = true;
        } else if (a == "--port" || a.startsWith("--port=")) {
            QString valeur;
            if (a == "--port") {
                // The separate form takes the next argument as its value, so "--port" given last
                // is an error.
                if (++i >= arguments.size())
                    return Erreur(QStringLiteral("--port attend N=PERIPHERIQUE."));
                valeur = arguments[i];
            } else {
                // Drops the seven characters of "--port=".
                valeur = a.mid(7);
            }
            if (!AnalysePort(valeur, o))
                return Erreur(o.erreur);
        } else if (a.endsWith(".kelvor", Qt::CaseInsensitive) && o.experience.isEmpty()) {
            // Only the first name ending in .kelvor (in any letter case) is kept. A second one
            // falls through to the checks below and is refused unless it starts with a single
            // dash.
            o.experience = a;
        } else if (a.startsWith("--") || !a.startsWith('-') || a == "-") {
            // Reached by any remaining "--" option, any bare word, and a lone "-". Whatever gets
            // past this is a single-dash option left to the toolkit.
            return Erreur(QStringLiteral("argument inconnu « %1 ».").arg(a));
        } else if (OptionToolkitAvecValeur(a)) {
            // Skips that option's value. If the option was the last argument, the loop simply
            // ends.
            ++i;
        }
    }
    return o;
}

QString TexteVersion()
{
    return QStringLiteral("kelvor %1\n").arg(QStringLiteral(KELVOR_VERSION));
}

QString TexteAide()
{
    return QStringLiteral(
        "Usage : kelvor [--port N=PERIPHERIQUE]... [--simulateur] [FICHIER.kelvor]\n"
        "Acquisition de spectres, de cinétiques et de droites de Beer-Lambert avec un\n"
        "spectrophotomètre Kelvor 51xx.\n"
        "\n"
        "Options :\n"
        "  --port N=PERIPHERIQUE  la voie COM N (1 à 50) est ce périphérique, par exemple\n"
        "                         --port 1=/dev/ttyUSB0 ; l'emporte sur KELVOR_COMN\n"
        "  --simulateur           démarre l'instrument simulé sur COM1, cache les autres\n"
        "                         voies (sauf celles de --port) et s'y connecte\n"
        "  --version              affiche la version et quitte\n"
        "  -h, --help             affiche cette aide et quitte\n"
        "  FICHIER.kelvor         ouvre cette expérience enregistrée\n"
        "\n"
        "Sans option, cliquer sur « Config. » puis « Connection » pour trouver l'instrument.\n"
        "La touche F1 ouvre le guide d'utilisation ; voir aussi « man kelvor ».\n");
}

int SortieOptions(const TOptions& options)
{
    switch (options.action) {
    case TOptions::oaVersion:
        std::fputs(TexteVersion().toLocal8Bit().constData(), stdout);
        return 0;
    case TOptions::oaAide:
        std::fputs(TexteAide().toLocal8Bit().constData(), stdout);
        return 0;
    case TOptions::oaErreur:
        std::fputs(QStringLiteral("kelvor : %1\nEssayez « kelvor --help ».\n")
                       .arg(options.erreur)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return 2;
    case TOptions::oaLance:
        break;
    }
    return 0;
}

void AppliquePorts(const TOptions& options)
{
    // For n = 7 the name is "KELVOR_COM7".
    const auto variable = [](quint16 n) { return "KELVOR_COM" + QByteArray::number(n); };
    if (options.simulateur) {
        // The simulator first gives every channel 1..DernierPort an empty value, so that the
        // --port entries written afterwards are the only channels naming a device.
        for (quint16 n = 1; n <= DernierPort; ++n)
            qputenv(variable(n).constData(), QByteArray());
    }
    // Entries are written in the order given, so a channel named twice keeps its last device, and
    // a --port entry overrides the simulator's blanking.
    for (const auto& [n, peripherique] : options.ports)
        qputenv(variable(n).constData(), peripherique.toLocal8Bit());
}

} // namespace kelvor
