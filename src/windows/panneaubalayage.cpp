/*
 * Lays out the scan panel as one horizontal row: the step, start and end spin boxes with their
 * labels, two buttons carrying the graph's view actions, a stretch, then a hidden red debug label
 * and two bold readouts for wavelength and absorbance. Champ and Vue append their widgets to the
 * row as they are called, so the order of calls in the constructor is the order on screen. Affiche
 * sets the readouts and EffaceLectures empties them; Etiquette sets the debug label's text without
 * showing it.
 */
#include "windows/panneaubalayage.h"

#include "windows/boiteaoutils.h"
#include "windows/communs.h"
#include "windows/spinedit.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kelvor {

TPanneauBalayage::TPanneauBalayage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanneauBalayage"));
    auto* ligne = new QHBoxLayout(this);
    ligne->setContentsMargins(8, 4, 8, 4);
    // Step 1 to 10 nm in steps of 1, starting at 1; start 325 to 800 nm, default 500; end 500 to
    // 999 nm, default 800; start and end move 8 nm per click.
    pas_ = Champ("PasSE", QStringLiteral("Pas de λ"), QStringLiteral("Pas de mesure en nm"),
                 QStringLiteral("Pas de mesure du spectre en nm"), 1, 1, 10, 1);
    debut_ = Champ("DebutSE", QStringLiteral("λmin"), {}, QStringLiteral("Début du spectre en nm"),
                   8, 325, 800, 500);
    fin_ = Champ("FinSE", QStringLiteral("λmax"), {}, QStringLiteral("Fin du spectre en nm"), 8,
                 500, 999, 800);
    // "λmax" alone names the peak readout; this label names the scan's upper end.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == fin_)
            l->setAccessibleName(QStringLiteral("Fin du balayage (λmax)"));
    ligne->addWidget(new QLabel(QStringLiteral("en nm"), this));
    // The view of the graph, beside the range it shows (the tool bar is full).
    ajusterA_ = Vue("AjusterAAct", QStringLiteral("Ajust&er A"),
                    QStringLiteral("Ajuster l'axe des absorbances aux spectres affichés"), {});
    toutVoir_ = Vue("ToutVoirAct", QStringLiteral("Tout &voir"),
                    QStringLiteral("Revenir à toute la plage et à l'axe des absorbances d'avant"),
                    QKeySequence(Qt::CTRL | Qt::Key_0));
    ligne->addStretch(1);
    AjouteLectures();
}

TSpinEdit* TPanneauBalayage::Champ(const char* nom, const QString& libelle,
                                   const QString& hintLibelle, const QString& hint, qint32 pas,
                                   qint32 mini, qint32 maxi, qint32 valeur)
{
    auto* l = new QLabel(libelle, this);
    // Only labels given a hint get tips; the start and end labels pass none.
    if (!hintLibelle.isEmpty()) {
        l->setToolTip(hintLibelle);
        l->setStatusTip(hintLibelle);
    }
    auto* se = new TSpinEdit(this);
    se->setObjectName(QLatin1String(nom));
    se->SetIncrement(pas);
    se->SetMinValue(mini);
    se->SetMaxValue(maxi);
    se->SetValue(valeur);
    se->setToolTip(hint);
    se->setStatusTip(hint);
    se->setAccessibleName(hint);
    l->setBuddy(se);
    layout()->addWidget(l);
    layout()->addWidget(se);
    return se;
}

QAction* TPanneauBalayage::Vue(const char* nom, const QString& caption, const QString& hint,
                               const QKeySequence& touche)
{
    QAction* a = NouvelleAction(this, nom, caption, hint, touche);
    auto* b = new QToolButton(this);
    b->setDefaultAction(a);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The mnemonic markers are stripped for the accessible name: "Ajust&er A" becomes "Ajuster A".
    b->setAccessibleName(QString(caption).remove('&'));
    // The constructor installs a QHBoxLayout, and addSpacing belongs to that type rather than to
    // QLayout.
    auto* ligne = static_cast<QHBoxLayout*>(layout());
    ligne->addSpacing(8);
    ligne->addWidget(b);
    return a;
}

void TPanneauBalayage::AjouteLectures()
{
    debug_ = new QLabel(this);
    debug_->setObjectName(QStringLiteral("DebugPanel"));
    debug_->setAutoFillBackground(true);
    debug_->setStyleSheet(QStringLiteral("background: red; color: white; padding: 2px 6px;"));
    debug_->setMinimumWidth(120);
    layout()->addWidget(debug_);
    QFont gras = font();
    gras.setBold(true);
    gras.setPointSize(16);
    lambda_ = new TLecture(QStringLiteral("Longueur d'onde"), QString(), this);
    lambda_->setObjectName(QStringLiteral("LambdaLabel"));
    abs_ = new TLecture(QStringLiteral("Absorbance"), QString(), this);
    abs_->setObjectName(QStringLiteral("AbsLabel"));
    for (QLabel* l : {static_cast<QLabel*>(lambda_), static_cast<QLabel*>(abs_)}) {
        l->setFont(gras);
        // Both readouts are at least as wide as "Lambda=1000 nm" in the bold 16-point font, so
        // texts up to that length do not change the row's layout.
        l->setMinimumWidth(QFontMetrics(gras).horizontalAdvance(QStringLiteral("Lambda=1000 nm")));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout()->addWidget(l);
    }
    // Added to the row but hidden; Etiquette changes its text without making it visible.
    debug_->hide();
}

void TPanneauBalayage::Affiche(const QString& lambda, const QString& abs)
{
    lambda_->setText(lambda);
    abs_->setText(abs);
}

void TPanneauBalayage::EffaceLectures()
{
    lambda_->clear();
    abs_->clear();
}

void TPanneauBalayage::Etiquette(const QString& texte)
{
    debug_->setText(texte);
}

} // namespace kelvor
