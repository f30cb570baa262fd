#pragma once
// A surface that writes an SVG 1.1 document: the graph leaves as a vector file on every
// system without a Qt module of its own for it. Text is measured as on a 96 dpi image, so
// the file is laid out like the PNG export of the same size.

#include "graph/canevas.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>
#include <QVector>

namespace kelvor {

class TCanevasSvg : public TCanevas
{
public:
    // A picture of taille pixels (width, height and viewBox); titre becomes its <title>.
    explicit TCanevasSvg(QSize taille, const QString& titre = {});

    // The whole document so far, in UTF-8; drawing may go on afterwards.
    QByteArray Document();

    void FillRect(const TRectangle& r) override;
    void Rectangle(qint32 x1, qint32 y1, qint32 x2, qint32 y2) override;
    void LineTo(qint32 x, qint32 y) override;
    void TextOut(qint32 x, qint32 y, const QString& texte) override;
    qint32 TextWidth(const QString& texte) override;
    qint32 TextHeight(const QString& texte) override;
    qint32 PixelsPerInch() override;
    TRectangle ClipRect() override;

private:
    void FermeTrait();
    const QFontMetrics& Metriques();

    QSize taille_;
    QString titre_;
    QString corps_;
    // The open polyline: segments drawn end to end with one pen become one element.
    QVector<QPoint> trait_;
    TPen penTrait_;
    // Font and metrics of the last name and size seen.
    QString nomFonte_;
    qint32 tailleFonte_ = -1;
    QFont fonte_;
    QFontMetrics metriques_{QFont()};
};

// Text as XML character data or attribute value: markup characters escaped, characters
// XML 1.0 forbids (controls, lone surrogates) replaced by U+FFFD.
QString EchappeXml(const QString& texte);

} // namespace kelvor
