/*
 * Draws through a QPainter, either one this surface begins on a device or one a caller has already
 * begun. Attache puts the painter in a known state (no antialiasing, no brush, source-over) and
 * marks pen and font stale. Each drawing call then pushes only what changed: AppliquePen rebuilds
 * the QPen when the public Pen differs from penApplique_, and FontCourante rebuilds the font and
 * its metrics when name, size or device change. Fills and text leave xor mode themselves, and the
 * next line drawn through AppliquePen switches it back when the pen asks for it.
 */
#include "graph/canevas.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace kelvor {

void InstalleSubstitutionCalibri()
{
    static std::once_flag fait;
    std::call_once(fait, [] { QFont::insertSubstitution(QStringLiteral("Calibri"),
                                                        QStringLiteral("Carlito")); });
}

// Font built from the last name and size seen, with its metrics on the current device.
struct TCanevasQt::Cache
{
    QString nom;
    qint32 taille = -1;
    // Metrics depend on the device's resolution, so the device is part of the cache key.
    const QPaintDevice* device = nullptr;
    bool valide = false;
    QFont font;
    // QFontMetrics has no default constructor, so it starts on a default font; valide false makes
    // the first FontCourante replace it.
    QFontMetrics metriques{QFont()};
};

TCanevasQt::TCanevasQt() : cache_(std::make_unique<Cache>())
{
    InstalleSubstitutionCalibri();
}

TCanevasQt::TCanevasQt(QPaintDevice* device) : TCanevasQt()
{
    Attache(device);
}

TCanevasQt::~TCanevasQt()
{
    Detache();
}

bool TCanevasQt::Attache(QPaintDevice* device)
{
    // Ends a painter this surface began earlier; if begin fails below, the surface stays detached
    // and false is returned.
    Detache();
    propre_ = std::make_unique<QPainter>();
    if (!propre_->begin(device)) {
        propre_.reset();
        return false;
    }
    Attache(propre_.get());
    return true;
}

void TCanevasQt::Attache(QPainter* painter)
{
    // An outside painter replaces one begun here, which is ended and released first; propre_
    // itself passes through untouched.
    if (propre_ && painter != propre_.get())
        Detache();
    painter_ = painter;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setBrush(Qt::NoBrush);
    painter_->setBackgroundMode(Qt::TransparentMode);
    // Xor drawing needs raster operations; without them AppliquePen draws pmNot pens in black.
    inversionNative_ = painter_->paintEngine()
                       && painter_->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    modeInverse_ = false;
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Pen and font were last set on another painter or device, so both are rebuilt on first use.
    penValide_ = false;
    cache_->valide = false;
}

void TCanevasQt::Detache()
{
    if (propre_ && propre_->isActive())
        propre_->end();
    propre_.reset();
    painter_ = nullptr;
    penValide_ = false;
    cache_->valide = false;
}

void TCanevasQt::AppliquePen()
{
    // Xor is used only where the device supports it; elsewhere the composition mode stays
    // source-over and the pen is drawn black.
    const bool inverse = Pen.Mode == pmNot && inversionNative_;
    if (inverse != modeInverse_) {
        painter_->setCompositionMode(inverse ? QPainter::RasterOp_SourceXorDestination
                                             : QPainter::CompositionMode_SourceOver);
        modeInverse_ = inverse;
        penValide_ = false;
    }
    if (penValide_ && penApplique_.Color == Pen.Color && penApplique_.Width == Pen.Width
        && penApplique_.Style == Pen.Style && penApplique_.Mode == Pen.Mode)
        return;
    // Xor with white flips every colour bit; a surface without raster operations (a
    // printed page) gets black, which is what inverting white paper gives.
    QColor couleur = QColor::fromRgb(Pen.Color);
    if (Pen.Mode == pmNot)
        couleur = inversionNative_ ? QColor(Qt::white) : QColor(Qt::black);
    // Widths and dashes are screen pixels: a finer surface (a printed page) keeps their
    // size on paper, so a 2-pixel curve stays about 0.5 mm thick instead of a hairline.
    const double pixel = std::max(1.0, PixelsPerInch() / 96.0);
    // Example: a 2-pixel pen on a 600 dpi page gives pixel = 6.25 and lround(12.5) = 13 device
    // pixels; at 96 dpi or coarser, pixel is 1 and the width is unchanged.
    const qint32 largeur = std::max<qint32>(1, qint32(std::lround(Pen.Width * pixel)));
    // QPen dash patterns count in pen widths, hence the division by largeur below: on screen a
    // 1-pixel dash is 8 on, 4 off; at width 13 on 600 dpi it is about 3.85 widths, 50 device
    // pixels.
    QPen pen(couleur, largeur, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    // Dash lengths stay in (screen) pixels whatever the width.
    if (Pen.Style == psDash)
        pen.setDashPattern({8.0 * pixel / largeur, 4.0 * pixel / largeur});
    else if (Pen.Style == psDot)
        pen.setDashPattern({1.0 * pixel / largeur, 2.0 * pixel / largeur});
    painter_->setPen(pen);
    penApplique_ = Pen;
    penValide_ = true;
}

void TCanevasQt::FillRect(const TRectangle& r)
{
    if (!painter_ || r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // A fill is never xored; leaving xor mode marks the pen stale so AppliquePen restores the mode
    // when a pmNot line follows.
    if (modeInverse_) {
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        modeInverse_ = false;
        penValide_ = false;
    }
    painter_->fillRect(QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top),
                       QColor::fromRgb(Brush.Color));
}

void TCanevasQt::Rectangle(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    if (!painter_ || x2 <= x1 || y2 <= y1)
        return;
    AppliquePen();
    // The solid brush lasts only for this call, so later shapes keep the hollow brush Attache
    // installed.
    if (Brush.Style == bsSolid)
        painter_->setBrush(QColor::fromRgb(Brush.Color));
    // With a one-pixel pen, drawRect's outline covers x .. x + w inclusive.
    painter_->drawRect(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
    if (Brush.Style == bsSolid)
        painter_->setBrush(Qt::NoBrush);
}

void TCanevasQt::LineTo(qint32 x, qint32 y)
{
    if (painter_) {
        AppliquePen();
        // A flat cap leaves out the end pixel, which is the raster rule callers expect.
        painter_->drawLine(PenPos, QPoint(x, y));
    }
    // The pen position moves even without a painter, so MoveTo/LineTo sequences stay consistent
    // across a detach.
    PenPos = QPoint(x, y);
}

const QFont& TCanevasQt::FontCourante()
{
    const QPaintDevice* device = painter_ ? painter_->device() : nullptr;
    // Rebuilt on a change of name, size or device; an empty name takes the application's font, and
    // sizes below 1 point become 1.
    if (!cache_->valide || cache_->nom != Font.Name || cache_->taille != Font.Size
        || cache_->device != device) {
        cache_->nom = Font.Name;
        cache_->taille = Font.Size;
        cache_->device = device;
        cache_->font = Font.Name.isEmpty() ? QGuiApplication::font() : QFont(Font.Name);
        cache_->font.setPointSize(std::max<qint32>(1, Font.Size));
        cache_->metriques = device ? QFontMetrics(cache_->font, const_cast<QPaintDevice*>(device))
                                   : QFontMetrics(cache_->font);
        cache_->valide = true;
    }
    return cache_->font;
}

void TCanevasQt::TextOut(qint32 x, qint32 y, const QString& texte)
{
    if (!painter_)
        return;
    const QFont& font = FontCourante();
    if (modeInverse_) {
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        modeInverse_ = false;
    }
    // The background covers the text's advance width and the metrics' line height from the
    // top-left corner (x, y).
    if (Brush.Style == bsSolid)
        painter_->fillRect(QRect(x, y, cache_->metriques.horizontalAdvance(texte),
                                 cache_->metriques.height()),
                           QColor::fromRgb(Brush.Color));
    painter_->setFont(font);
    painter_->setPen(QColor::fromRgb(Font.Color));
    // setPen replaced the painter's pen with the text colour, so the next AppliquePen must rebuild
    // it.
    penValide_ = false;
    // y is the top of the cell; drawText wants the baseline, ascent pixels lower.
    painter_->drawText(x, y + cache_->metriques.ascent(), texte);
}

qint32 TCanevasQt::TextWidth(const QString& texte)
{
    FontCourante();
    return cache_->metriques.horizontalAdvance(texte);
}

qint32 TCanevasQt::TextHeight(const QString&)
{
    FontCourante();
    return cache_->metriques.height();
}

qint32 TCanevasQt::PixelsPerInch()
{
    return painter_ && painter_->device() ? painter_->device()->logicalDpiY() : 96;
}

TRectangle TCanevasQt::ClipRect()
{
    if (!painter_ || !painter_->device())
        return {};
    if (painter_->hasClipping()) {
        // toAlignedRect rounds outward to whole pixels; the result is turned into exclusive Right
        // and Bottom edges.
        const QRect r = painter_->clipBoundingRect().toAlignedRect();
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    const QPaintDevice* d = painter_->device();
    return {0, 0, d->width(), d->height()};
}

} // namespace kelvor
