/*
 * Writes the graph as SVG text: each drawing call appends an element to corps_, and Document wraps
 * that body in the header, an optional escaped title and the closing tag. LineTo calls that
 * continue the previous end point with the same pen collect in trait_ and leave as one polyline
 * through FermeTrait, which every other element and Document call first, so elements stay in call
 * order. Text is sized and measured on a 96 dpi image, the resolution PixelsPerInch reports, so
 * Pixels(n) is n here.
 */
#include "graph/canevassvg.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>

namespace kelvor {

namespace {

constexpr qint32 PixelsParPouceSvg = 96; // CSS pixels, the user unit of a viewer

QString Nombre(double x)
{
    // Ten significant digits, no trailing zeros: 10.5 gives "10.5" and 40/3 gives "13.33333333".
    return QString::number(x, 'g', 10);
}

QString Couleur(QRgb c)
{
    // Alpha is dropped and the rest padded to six lowercase hex digits: clRed gives #ff0000.
    return QStringLiteral("#%1").arg(c & 0xFFFFFFu, 6, 16, QLatin1Char('0'));
}

// A one-pixel-wide stroke on integer coordinates would straddle two pixel rows; odd widths
// are drawn through pixel centres, as the raster surface covers whole pixels.
double Centre(qint32 largeur)
{
    // Width 1 gives an offset of 0.5, so a line on y = 20 is written at 20.5; width 2 gives 0, its
    // edges already on pixel boundaries.
    return largeur % 2 ? 0.5 : 0.0;
}

bool MemePen(const TPen& a, const TPen& b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style && a.Mode == b.Mode;
}

QString AttributsPen(const TPen& pen)
{
    // No raster operations in a vector file: an inverted pen gives black, as on paper.
    const QRgb couleur = pen.Mode == pmNot ? clBlack : pen.Color;
    const qint32 largeur = std::max<qint32>(1, pen.Width);
    QString a =
        QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"").arg(Couleur(couleur)).arg(largeur);
    // Dash lengths stay in pixels whatever the width, as on the screen.
    if (pen.Style == psDash)
        a += QLatin1String(" stroke-dasharray=\"8,4\"");
    else if (pen.Style == psDot)
        a += QLatin1String(" stroke-dasharray=\"1,2\"");
    return a;
}

} // namespace

QString EchappeXml(const QString& texte)
{
    QString s;
    s.reserve(texte.size());
    for (qsizetype i = 0; i < texte.size(); ++i) {
        const QChar c = texte.at(i);
        const char16_t u = c.unicode();
        // A valid surrogate pair is copied as is; the checks below see only unpaired halves.
        if (c.isHighSurrogate() && i + 1 < texte.size() && texte.at(i + 1).isLowSurrogate()) {
            s += c;
            s += texte.at(++i);
        } else if (c.isSurrogate() || (u < 0x20 && u != '\t' && u != '\n' && u != '\r') ||
                   u == 0xFFFE || u == 0xFFFF)
            s += QChar(QChar::ReplacementCharacter);
        else if (u == '&')
            s += QLatin1String("&amp;");
        else if (u == '<')
            s += QLatin1String("&lt;");
        else if (u == '>')
            s += QLatin1String("&gt;");
        else if (u == '"')
            s += QLatin1String("&quot;");
        else if (u == '\'')
            s += QLatin1String("&apos;");
        else
            s += c;
    }
    return s;
}

TCanevasSvg::TCanevasSvg(QSize taille, const QString& titre) : taille_(taille), titre_(titre)
{
    InstalleSubstitutionCalibri();
}

QByteArray TCanevasSvg::Document()
{
    // Closes the open polyline so it is in the returned text; a LineTo after this starts a new
    // element even when it continues the same line.
    FermeTrait();
    const QString l = QString::number(taille_.width());
    const QString h = QString::number(taille_.height());
    QString entete = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" "
                                    "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\">\n")
                         .arg(l, h);
    if (!titre_.isEmpty())
        entete += QStringLiteral("<title>%1</title>\n").arg(EchappeXml(titre_));
    return (entete + corps_ + QLatin1String("</svg>\n")).toUtf8();
}

void TCanevasSvg::FermeTrait()
{
    if (trait_.size() < 2) {
        trait_.clear();
        return;
    }
    // The offset follows the pen the polyline began with: points (10,20) and (30,20) at width 1
    // are written as 10.5,20.5 30.5,20.5.
    const double d = Centre(std::max<qint32>(1, penTrait_.Width));
    QString points;
    for (const QPoint& p : trait_) {
        if (!points.isEmpty())
            points += QLatin1Char(' ');
        points += Nombre(p.x() + d) + QLatin1Char(',') + Nombre(p.y() + d);
    }
    corps_ += QStringLiteral("<polyline points=\"%1\" fill=\"none\" %2/>\n")
                  .arg(points, AttributsPen(penTrait_));
    trait_.clear();
}

void TCanevasSvg::FillRect(const TRectangle& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    // The open polyline is written first so it lies beneath this rectangle, in drawing order.
    FermeTrait();
    corps_ += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
                  .arg(r.Left)
                  .arg(r.Top)
                  .arg(r.Right - r.Left)
                  .arg(r.Bottom - r.Top)
                  .arg(Couleur(Brush.Color));
}

void TCanevasSvg::Rectangle(qint32 x1, qint32 y1, qint32 x2, qint32 y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    FermeTrait();
    // The outline's centre line runs through the outer pixels, so it covers x1..x2-1.
    const double d = Centre(std::max<qint32>(1, Pen.Width));
    const QString fond = Brush.Style == bsSolid ? Couleur(Brush.Color) : QStringLiteral("none");
    // Example: x1 = 10, x2 = 20, width 1 give x = 10.5 and width 9; the strokes run along 10.5 and
    // 19.5, covering pixels 10 to 19.
    corps_ +=
        QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" %6/>\n")
            .arg(Nombre(x1 + d), Nombre(y1 + d), Nombre(x2 - x1 - 2 * d), Nombre(y2 - y1 - 2 * d),
                 fond, AttributsPen(Pen));
}

void TCanevasSvg::LineTo(qint32 x, qint32 y)
{
    // A segment extends the open polyline only if it starts where the last one ended and the pen
    // matches in all four fields; a MoveTo elsewhere or any pen change, such as a new colour per
    // segment, starts a new element.
    const bool suite = !trait_.isEmpty() && trait_.last() == PenPos && MemePen(penTrait_, Pen);
    if (!suite) {
        FermeTrait();
        trait_.append(PenPos);
        penTrait_ = Pen;
    }
    trait_.append(QPoint(x, y));
    PenPos = QPoint(x, y);
}

const QFontMetrics& TCanevasSvg::Metriques()
{
    // Rebuilt when name or size change; tailleFonte_ starts at -1 so the first call with a
    // positive size builds the font.
    if (tailleFonte_ != Font.Size || nomFonte_ != Font.Name) {
        nomFonte_ = Font.Name;
        tailleFonte_ = Font.Size;
        fonte_ = Font.Name.isEmpty() ? QGuiApplication::font() : QFont(Font.Name);
        fonte_.setPointSize(std::max<qint32>(1, Font.Size));
        // Measured on an image of the same resolution, as the PNG export is.
        QImage mesure(1, 1, QImage::Format_RGB32);
        // 96 dots per inch is 96 / 0.0254 = 3779.5, rounded to 3780 dots per metre.
        mesure.setDotsPerMeterX(qRound(PixelsParPouceSvg / 0.0254));
        mesure.setDotsPerMeterY(qRound(PixelsParPouceSvg / 0.0254));
        metriques_ = QFontMetrics(fonte_, &mesure);
    }
    return metriques_;
}

void TCanevasSvg::TextOut(qint32 x, qint32 y, const QString& texte)
{
    FermeTrait();
    const QFontMetrics& m = Metriques();
    // The background goes through FillRect, so it is written before the text and covers the same
    // cell as on the raster surface.
    if (Brush.Style == bsSolid)
        FillRect({x, y, x + m.horizontalAdvance(texte), y + m.height()});
    // The face first, then what the system draws in its place, for a viewer without it.
    QStringList familles{fonte_.family()};
    familles += QFont::substitutes(fonte_.family());
    // Quotes are stripped from each name and each is single-quoted, so a family name cannot break
    // the list or close the attribute.
    for (QString& f : familles)
        f = QLatin1Char('\'') + QString(f).remove(QLatin1Char('\'')).remove(QLatin1Char('"')) +
            QLatin1Char('\'');
    // Points to CSS pixels: 10 points give 10 * 96 / 72 = 13.33 pixels; sizes below 1 point count
    // as 1.
    const double pixels = std::max<qint32>(1, Font.Size) * PixelsParPouceSvg / 72.0;
    corps_ +=
        QStringLiteral("<text x=\"%1\" y=\"%2\" font-family=\"%3\" font-size=\"%4\" fill=\"%5\" "
                       "xml:space=\"preserve\">%6</text>\n")
            .arg(QString::number(x), QString::number(y + m.ascent()),
                 EchappeXml(familles.join(QLatin1String(", "))), Nombre(pixels),
                 Couleur(Font.Color), EchappeXml(texte));
}

qint32 TCanevasSvg::TextWidth(const QString& texte)
{
    return Metriques().horizontalAdvance(texte);
}

qint32 TCanevasSvg::TextHeight(const QString&)
{
    return Metriques().height();
}

qint32 TCanevasSvg::PixelsPerInch()
{
    return PixelsParPouceSvg;
}

TRectangle TCanevasSvg::ClipRect()
{
    return {0, 0, taille_.width(), taille_.height()};
}

} // namespace kelvor
