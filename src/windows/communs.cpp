/*
 * Gathers the shared window helpers: an accessibility factory answering for any widget marked with
 * a role, the status-line helpers, the destination images and TZoneImage. TZoneImage keeps its
 * picture in image, with the flag aRedessiner_ set by Invalide and resizeEvent and cleared by
 * Attache. Prepare runs the window's Redessine while the picture is stale, paintEvent only copies
 * image to the screen, and DessineDans adds drawings to the kept image between full repaints.
 */
#include "windows/communs.h"

#include "graph/canevas.h"
#include "graph/graphker.h"
#include "instrument/appareil.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QStatusTipEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QPixmap>

namespace kelvor {

namespace {

// Property under which SetRoleAccessible stores the role; the factory answers only widgets that
// carry it.
const char* const ProprieteRole = "kelvorRoleAccessible";
const QString NomBarreEtat = QStringLiteral("Barre d'état");

// Qt reads a status bar's message as its name only while the bar has no fixed name, and
// then a bar without a message has none. This one says its message, else what it is.
class TAccessibleBarreEtat : public QAccessibleWidget
{
public:
    explicit TAccessibleBarreEtat(QStatusBar* barre) : QAccessibleWidget(barre, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        const QString message = static_cast<QStatusBar*>(widget())->currentMessage();
        switch (t) {
        case QAccessible::Name:
            return message.isEmpty() ? NomBarreEtat : message;
        case QAccessible::Value:
            return message;
        case QAccessible::Description:
            return NomBarreEtat;
        default:
            return QAccessibleWidget::text(t);
        }
    }
};

// A null result lets Qt use its own interfaces, so unmarked objects keep theirs. Any marked status
// bar gets TAccessibleBarreEtat; other marked widgets get a plain interface with the stored role.
QAccessibleInterface* FabriqueAccessible(const QString&, QObject* objet)
{
    if (!objet || !objet->isWidgetType())
        return nullptr;
    const QVariant role = objet->property(ProprieteRole);
    if (!role.isValid())
        return nullptr;
    if (auto* barre = qobject_cast<QStatusBar*>(objet))
        return new TAccessibleBarreEtat(barre);
    return new QAccessibleWidget(static_cast<QWidget*>(objet),
                                 static_cast<QAccessible::Role>(role.toInt()));
}

void InstalleFabriqueAccessible()
{
    // The static local installs the factory once per process, however many widgets are marked.
    static const bool installee = [] {
        QAccessible::installFactory(FabriqueAccessible);
        return true;
    }();
    Q_UNUSED(installee);
}

} // namespace

void SetRoleAccessible(QWidget* widget, QAccessible::Role role)
{
    InstalleFabriqueAccessible();
    widget->setProperty(ProprieteRole, static_cast<int>(role));
}

void DetacheEnfants(QWidget* fenetre)
{
    // findChildren searches recursively, so signals from every descendant to the window are cut,
    // while their connections to other receivers stay.
    for (QObject* enfant : fenetre->findChildren<QObject*>())
        QObject::disconnect(enfant, nullptr, fenetre, nullptr);
}

TLecture::TLecture(const QString& nom, const QString& texte, QWidget* parent)
    : QLabel(parent), nom_(nom)
{
    setText(texte);
}

void TLecture::setText(const QString& texte)
{
    QLabel::setText(texte);
    // Setting the name sends the name-changed event to assistive tools.
    setAccessibleName(texte.isEmpty() ? nom_ : nom_ + QStringLiteral(" : ") + texte);
}

void MessagesAccessibles(QStatusBar* barre)
{
    // Qt itself announces each new message as a change of name. Called before the bar's
    // first event, which makes and keeps its interface.
    SetRoleAccessible(barre, QAccessible::StatusBar);
}

QStatusBar* BarreIndications(QBoxLayout* fond)
{
    auto* barre = new QStatusBar;
    MessagesAccessibles(barre);
    barre->setSizeGripEnabled(false);
    fond->addWidget(barre);
    return barre;
}

bool AfficheIndication(QEvent* event, QStatusBar* barre)
{
    if (event->type() != QEvent::StatusTip)
        return false;
    barre->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
}

// Any value other than 0 or 1 draws the file image.
QIcon ImageDestination(int quoi)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    switch (quoi) {
    case 0:
        g.setPen(QPen(Qt::black, 1));
        g.drawLine(2, 1, 2, 14);
        g.drawLine(2, 14, 15, 14);
        g.setPen(QPen(QColor(200, 0, 0), 1.6));
        g.drawPolyline(QPolygon({QPoint(3, 4), QPoint(6, 8), QPoint(9, 10), QPoint(14, 12)}));
        break;
    case 1:
        g.setPen(QPen(QColor(90, 60, 20), 1));
        g.setBrush(QColor(200, 160, 90));
        g.drawRoundedRect(QRectF(2.5, 2.5, 11, 13), 1.5, 1.5);
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 5.5, 7, 8));
        g.setBrush(QColor(120, 120, 120));
        g.drawRect(QRectF(5.5, 1.5, 5, 3));
        break;
    default:
        g.setPen(QPen(QColor(40, 40, 110), 1));
        g.setBrush(QColor(70, 90, 180));
        g.drawRect(QRectF(1.5, 1.5, 13, 13));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(4.5, 1.5, 7, 5));
        g.setBrush(QColor(200, 200, 200));
        g.drawRect(QRectF(3.5, 9.5, 9, 5));
        break;
    }
    return QIcon(p);
}

TZoneImage::TZoneImage(const QString& nomAccessible, QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(nomAccessible);
    SetRoleAccessible(this, QAccessible::Chart);
}

void TZoneImage::Invalide()
{
    aRedessiner_ = true;
    update();
}

// Also stale while image is null, before the first Attache, or while its size differs from the
// widget's, as after a resize not yet repainted.
bool TZoneImage::Perimee() const
{
    return aRedessiner_ || image.isNull() || image.size() != size();
}

// Without Redessine the picture stays stale and false is returned; true only once a repaint went
// through Attache at the current size.
bool TZoneImage::Prepare()
{
    if (size().isEmpty())
        return false;
    if (Perimee() && Redessine)
        Redessine();
    return !Perimee();
}

bool TZoneImage::Attache(TCanevasQt& canevas)
{
    if (size().isEmpty())
        return false;
    // The buffer is reallocated only on a change of size; the flag is cleared whatever
    // canevas.Attache returns.
    if (image.size() != size())
        image = QImage(size(), QImage::Format_RGB32);
    aRedessiner_ = false;
    return canevas.Attache(&image);
}

void TZoneImage::DessineDans(TCanevasQt& canevas, const std::function<void()>& dessin)
{
    // A stale picture is not drawn into: the full repaint replaces it and shows the drawing
    // itself.
    if (Perimee()) {
        Prepare();
        update();
        return;
    }
    if (!canevas.Attache(&image))
        return;
    // An EErreurCalcul from the drawing is swallowed so that the canvas is still detached and the
    // area updated.
    try {
        dessin();
    } catch (const EErreurCalcul&) {
    }
    canevas.Detache();
    update();
}

void TZoneImage::paintEvent(QPaintEvent*)
{
    if (!Prepare())
        return;
    QPainter p(this);
    p.drawImage(0, 0, image);
}

void TZoneImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only marks the picture stale; the next paintEvent runs Redessine through Prepare.
    aRedessiner_ = true;
}

void TZoneImage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Appui(event->position().toPoint().x(), event->position().toPoint().y());
}

void TZoneImage::mouseMoveEvent(QMouseEvent* event)
{
    emit Deplacement(event->position().toPoint().x(), event->position().toPoint().y());
}

void TZoneImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit Relache(event->position().toPoint().x(), event->position().toPoint().y());
}

void TZoneImage::wheelEvent(QWheelEvent* event)
{
    // A notch is 120 eighths of a degree; fine-grained wheels and pads send parts of one.
    const double crans = event->angleDelta().y() / 120.0;
    // An ignored event goes on to the parent widget, here when the turn has no vertical part or
    // nothing listens to Molette. An angleDelta y of 60 gives 0.5 notch, one of -240 gives -2.
    if (crans == 0 || !isSignalConnected(QMetaMethod::fromSignal(&TZoneImage::Molette))) {
        event->ignore();
        return;
    }
    emit Molette(event->position().toPoint().x(), event->position().toPoint().y(), crans);
    event->accept();
}

} // namespace kelvor
