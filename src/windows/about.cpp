/*
 * Builds the About dialog: a sunken panel with the program icon and three text lines, the
 * selectable home page address, and a button row with the update button and the default OK button.
 * showEvent centres the dialog on its screen each time it is shown and gives OK the focus. The
 * update button goes through ouvrePage, which by default hands the URL to the desktop shell, and
 * reports a failure through Dialogues so tests can answer it.
 */
#include "windows/about.h"

#include "util/dialogues.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace kelvor {

const QString PageAccueil = QStringLiteral("https://kelvor.example.org/");

QString PageMiseAJour()
{
    // The update page is appended directly to the home page, so PageAccueil has to end with a
    // separator.
    return PageAccueil + QStringLiteral("miseajourKelvor.html");
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent), ouvrePage([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
    setWindowTitle(QStringLiteral("A propos"));
    setObjectName(QStringLiteral("AboutBox"));

    auto* panneau = new QFrame(this);
    panneau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* icone = new QLabel(panneau);
    icone->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    icone->setAccessibleName(QStringLiteral("Icône du programme"));
    auto* textes = new QVBoxLayout;
    for (const char* ligne : {"Version 1.01 du 26/06/2015", "Spectrophotomètre Kelvor IC 51xx",
                              "pour Kurvalis Windows"})
        textes->addWidget(new QLabel(QString::fromUtf8(ligne), panneau));
    auto* contenu = new QHBoxLayout(panneau);
    contenu->addWidget(icone, 0, Qt::AlignTop);
    contenu->addLayout(textes);

    auto* adresse = new QLabel(PageAccueil, this);
    adresse->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    miseAJourBtn_ = new QPushButton(QStringLiteral("&Version à jour"), this);
    miseAJourBtn_->setObjectName(QStringLiteral("MiseAJourBtn"));
    okBtn_ = new QPushButton(QStringLiteral("OK"), this);
    okBtn_->setObjectName(QStringLiteral("OKBtn"));
    okBtn_->setDefault(true);
    connect(miseAJourBtn_, &QPushButton::clicked, this, &TAboutBox::MiseAJourBtnClick);
    connect(okBtn_, &QPushButton::clicked, this, &QDialog::accept);
    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(miseAJourBtn_);
    boutons->addWidget(okBtn_);

    auto* mise = new QVBoxLayout(this);
    mise->addWidget(panneau);
    mise->addWidget(adresse);
    mise->addLayout(boutons);
    mise->setSizeConstraint(QLayout::SetFixedSize);   // fixed dialog border
}

void TAboutBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Falls back to the primary screen when the dialog has none yet; with neither, it keeps its
    // position. Subtracting rect().center() puts the dialog's centre on the centre of the
    // available area: a 300 x 200 dialog on a 1920 x 1040 area gets its top-left at (959 - 149,
    // 519 - 99) = (810, 420).
    if (QScreen* ecran = screen() ? screen() : QGuiApplication::primaryScreen())
        move(ecran->availableGeometry().center() - rect().center());
    okBtn_->setFocus();
}

void TAboutBox::MiseAJourBtnClick()
{
    if (!ouvrePage(QUrl(PageMiseAJour())))
        Dialogues().Message(QStringLiteral("Impossible d'accéder à ") + PageMiseAJour());
}

} // namespace kelvor
