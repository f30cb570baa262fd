/*
 * Lists the serial ports 1 to 50 that the probe finds, as radio buttons in a two-column grid, each
 * with its device path and access state, above a group for the two variants. Active rebuilds the
 * list from the probes existe_, chemin_ and acces_ and checks the port and variant stored in
 * Spectro(); Valide writes the checked ones back. numero_ maps each button id, its position in the
 * list, to its port number, and Active, Valide, MontreAcces and Reliste all read it. While the
 * dialog is shown, a watcher on the device folders restarts a 300 ms single-shot timer, whose
 * timeout calls Reliste.
 */
#include "windows/choixspe.h"

#include "platform/portserie.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kelvor {

namespace {
// Highest port number tried, both when listing ports in Active and when choosing folders to watch.
constexpr qint32 DernierPort = 50;
}

TChoixSpectroDlg::TChoixSpectroDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Spectrophotomètre"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setSizeGripEnabled(false);

    // The defaults use the platform port layer; SetSonde and SetAcces replace them. acces_ calls
    // chemin_ through this at call time, so a path function replaced by SetSonde also changes the
    // path whose access is asked.
    existe_ = [](qint32 n) { return PortExiste(quint16(n)); };
    chemin_ = [](qint32 n) { return NomPort(quint16(n)); };
    acces_ = [this](qint32 n) { return AccesPort(chemin_(n)); };

    comports_ = new QGroupBox(QStringLiteral("Voie série : "), this);
    comports_->setObjectName(QStringLiteral("Comports"));
    grillePorts_ = new QGridLayout(comports_);
    groupePorts_ = new QButtonGroup(this);

    kelvorRG_ = new QGroupBox(QStringLiteral("Type de spectrophotomètre"), this);
    kelvorRG_->setObjectName(QStringLiteral("KelvorRG"));
    auto* ligneKelvor = new QHBoxLayout(kelvorRG_);
    groupeKelvor_ = new QButtonGroup(this);
    const char* noms[] = {"Kelvor 5100", "Kelvor 5105"};
    // Ids 0 and 1 are what Active looks up with s.Kelvor and what Valide casts to TKelvor;
    // removing the space gives the object names Kelvor5100 and Kelvor5105.
    for (int k = 0; k < 2; ++k) {
        auto* b = new QRadioButton(QString::fromLatin1(noms[k]), kelvorRG_);
        b->setObjectName(QString::fromLatin1(noms[k]).remove(QLatin1Char(' ')));
        groupeKelvor_->addButton(b, k);
        ligneKelvor->addWidget(b);
    }

    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    okBtn_->setDefault(true);
    cancelBtn_ = new QPushButton(QStringLiteral("Annuler"), this);
    cancelBtn_->setObjectName(QStringLiteral("CancelBtn"));
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn_, &QPushButton::clicked, this, &QDialog::reject);

    auto* boutons = new QVBoxLayout;
    boutons->addWidget(okBtn_);
    boutons->addWidget(cancelBtn_);
    boutons->addStretch();
    auto* haut = new QHBoxLayout;
    haut->addWidget(comports_, 1);
    haut->addLayout(boutons);
    auto* tout = new QVBoxLayout(this);
    tout->addLayout(haut);
    tout->addWidget(kelvorRG_);
    // A fixed-size constraint makes the dialog follow its layout's size hint, so it resizes as
    // ports come and go and as the note shows or hides.
    tout->setSizeConstraint(QLayout::SetFixedSize);
    // Must follow the main layout's creation: the note is inserted at index 1 of it, between the
    // port row and the variant group.
    ConstruitNote();
}

void TChoixSpectroDlg::SetSonde(TPortExiste existe, TCheminPort chemin)
{
    existe_ = std::move(existe);
    chemin_ = std::move(chemin);
}

QList<QRadioButton*> TChoixSpectroDlg::ItemsPorts() const
{
    QList<QRadioButton*> items;
    for (QAbstractButton* b : groupePorts_->buttons())
        items << static_cast<QRadioButton*>(b);
    return items;
}

// Buttons leave the group before they are deleted, then every item left in the grid is deleted
// with its widget, so no stale id or label survives a refill.
void TChoixSpectroDlg::Active()
{
    for (QAbstractButton* b : groupePorts_->buttons()) {
        groupePorts_->removeButton(b);
        delete b;
    }
    while (QLayoutItem* item = grillePorts_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    numero_.clear();

    const Tspectro& s = Spectro();
    QRadioButton* choisi = nullptr;
    // Ids are positions among present ports, not port numbers: with only COM3 and COM7 present,
    // COM3 gets id 0 at row 0, column 0, COM7 gets id 1 at row 0, column 2, and numero_ holds {3,
    // 7}; position 5 would go to row 2, columns 2 and 3.
    for (qint32 n = 1; n <= DernierPort; ++n) {
        if (!existe_(n))
            continue;
        const int position = int(numero_.size());
        auto* item = new QRadioButton(LibellePort(quint16(n)), comports_);
        item->setObjectName(QStringLiteral("COM%1").arg(n));
        // A Linux user recognises the adapter by its device, not by a COM number.
        const QString chemin = chemin_(n);
        item->setAccessibleDescription(chemin);
        item->setToolTip(chemin);
        groupePorts_->addButton(item, position);
        auto* legende = new QLabel(chemin, comports_);
        legende->setEnabled(false);
        legende->setBuddy(item);
        // Two columns of ports, each a radio button with its device beside it.
        const int ligne = position / 2;
        const int colonne = (position % 2) * 2;
        grillePorts_->addWidget(item, ligne, colonne);
        grillePorts_->addWidget(legende, ligne, colonne + 1);
        numero_ << quint8(n);
        // A stored port that is not present finds no button here and leaves choisi null.
        if (n == s.ComNumberS)
            choisi = item;
    }
    // Without the stored port the first listed port is checked; with no port present nothing is
    // checked, and Valide then keeps the stored port.
    if (!choisi && !numero_.isEmpty())
        choisi = static_cast<QRadioButton*>(groupePorts_->button(0));
    if (choisi)
        choisi->setChecked(true);

    // A stored variant with no matching button leaves the variant group as it was.
    if (QAbstractButton* k = groupeKelvor_->button(s.Kelvor))
        k->setChecked(true);
    MontreAcces();
}

// Writes only what is checked and in range: checkedId is -1 when nothing is checked, so an empty
// list keeps the stored port, and an id other than the two variants keeps the stored variant.
void TChoixSpectroDlg::Valide()
{
    Tspectro& s = Spectro();
    const int position = groupePorts_->checkedId();
    if (position >= 0 && position < numero_.size())
        s.ComNumberS = numero_[position];
    const int k = groupeKelvor_->checkedId();
    if (k == k5100 || k == k5105)
        s.Kelvor = TKelvor(k);
}

// Watching starts at each show and stops in hideEvent; the dialog is centred on its screen, or the
// primary screen when it has none, and the focus goes to OK.
void TChoixSpectroDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    SurveillePeripheriques(true);
    if (QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    okBtn_->setFocus();
}

void TChoixSpectroDlg::SetAcces(TAccesSonde acces)
{
    acces_ = std::move(acces);
}

void TChoixSpectroDlg::ConstruitNote()
{
    note_ = new QLabel(this);
    // Not "NoteLabel": the dialog belongs to the main window, whose note has that name.
    note_->setObjectName(QStringLiteral("NotePortsLabel"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    note_->setMinimumWidth(380);
    note_->hide();
    if (auto* tout = qobject_cast<QVBoxLayout*>(layout()))
        tout->insertWidget(1, note_);

    surveillance_ = new QFileSystemWatcher(this);
    // Plugging an adapter creates several nodes in a row: list once they are there.
    relisteDiffere_ = new QTimer(this);
    relisteDiffere_->setSingleShot(true);
    relisteDiffere_->setInterval(300);
    // Each change restarts the timer, so a burst of changes yields one Reliste 300 ms after the
    // last.
    connect(surveillance_, &QFileSystemWatcher::directoryChanged, relisteDiffere_, qOverload<>(&QTimer::start));
    connect(relisteDiffere_, &QTimer::timeout, this, &TChoixSpectroDlg::Reliste);
}

// Relies on the grid Active built: the item at position p has its label at row p/2, column
// (p%2)*2+1, so position 3 is at row 1, column 3. The note names the first refused port; failing
// that, it says that no port is present, or explains an absent stored port when that port still
// has a device path.
void TChoixSpectroDlg::MontreAcces()
{
    QString note;
    const QList<QRadioButton*> items = ItemsPorts();
    for (int position = 0; position < items.size(); ++position) {
        const qint32 n = numero_[position];
        const TAccesPort acces = acces_(n);
        const QString texte = QStringLiteral("%1 (%2)").arg(chemin_(n), LibelleAcces(acces));
        items[position]->setAccessibleName(QStringLiteral("COM%1, %2").arg(n).arg(LibelleAcces(acces)));
        items[position]->setToolTip(texte);
        const int ligne = position / 2;
        const int colonne = (position % 2) * 2 + 1;
        if (QLayoutItem* l = grillePorts_->itemAtPosition(ligne, colonne)) {
            if (auto* legende = qobject_cast<QLabel*>(l->widget()))
                legende->setText(texte);
        }
        if (acces == apRefuse && note.isEmpty())
            note = MessageAcces(quint16(n), chemin_(n), acces);
    }
    const quint16 stocke = Spectro().ComNumberS;
    if (note.isEmpty() && items.isEmpty())
        note = QStringLiteral("Aucune voie série n'est présente : branchez l'adaptateur "
                              "USB-série, il apparaîtra ici.");
    else if (note.isEmpty() && !numero_.contains(quint8(stocke)) && !chemin_(stocke).isEmpty())
        note = MessageAcces(stocke, chemin_(stocke), apAbsent);
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

// The checked port number and variant are read before Active refills from Tspectro, then checked
// again. With nothing checked, port is -1, which as quint8 is 255, and no listed port has that
// number because ports stop at 50; an unplugged port is not found either, so Active's choice
// stands.
void TChoixSpectroDlg::Reliste()
{
    const int position = groupePorts_->checkedId();
    const int port = position >= 0 && position < numero_.size() ? numero_[position] : -1;
    const int variante = groupeKelvor_->checkedId();
    Active();
    if (const qsizetype i = numero_.indexOf(quint8(port)); i >= 0)
        groupePorts_->button(int(i))->setChecked(true);
    if (QAbstractButton* k = groupeKelvor_->button(variante))
        k->setChecked(true);
}

void TChoixSpectroDlg::SurveillePeripheriques(bool actif)
{
    // Previous folders are always removed first, so repeated shows never stack paths.
    if (!surveillance_->directories().isEmpty())
        surveillance_->removePaths(surveillance_->directories());
    if (!actif)
        return;
    // Each port's device path gives its parent folder, kept once and only when it exists; ports
    // whose devices share one folder give a single watched path.
    QStringList dossiers;
    for (qint32 n = 1; n <= DernierPort; ++n) {
        const QString chemin = chemin_(n);
        const QString dossier = chemin.isEmpty() ? QString() : QFileInfo(chemin).absolutePath();
        if (!dossier.isEmpty() && !dossiers.contains(dossier) && QFileInfo(dossier).isDir())
            dossiers << dossier;
    }
    if (!dossiers.isEmpty())
        surveillance_->addPaths(dossiers);
}

void TChoixSpectroDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    SurveillePeripheriques(false);
}

} // namespace kelvor
