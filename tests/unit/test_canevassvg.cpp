// The SVG surface: what each drawing operation writes, the document's frame, text that
// survives any character, and a file that an XML checker accepts.

#include "graph/canevassvg.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>

using namespace kelvor;

namespace {

// Returns the text between the opening svg tag and the closing one, so a case compares only the
// drawn elements. Searching for ">\n" from "<svg" passes over the XML declaration's own line end;
// the 2 skips those two characters.
QString Corps(TCanevasSvg& c)
{
    const QString doc = QString::fromUtf8(c.Document());
    const qsizetype debut =
        doc.indexOf(QLatin1String(">\n"), doc.indexOf(QLatin1String("<svg"))) + 2;
    // The body ends at the last "</svg>", so it keeps the newline after the final element, as each
    // expected string ending in "\n" shows.
    return doc.mid(debut, doc.lastIndexOf(QLatin1String("</svg>")) - debut);
}

// One table row: the name that becomes the test name, the drawing done through the base canvas
// interface, and the exact body expected.
struct CasDessin
{
    const char* nom;
    std::function<void(TCanevas&)> dessine;
    QString attendu; // the whole body, one element a line
};

const CasDessin casDessin[] = {
    {"FillRectTakesBrushColourWhateverItsStyle",
     [](TCanevas& c) {
         // The brush style is clear, yet the fill is written, so FillRect ignores the style; only
         // the low three bytes of the colour reach the fill value.
         c.Brush = {bsClear, 0xFF112233};
         // The fields are left, top, right, bottom, with right and bottom excluded: width 30 - 10
         // = 20, height 45 - 20 = 25.
         c.FillRect({10, 20, 30, 45});
     },
     "<rect x=\"10\" y=\"20\" width=\"20\" height=\"25\" fill=\"#112233\"/>\n"},
    {"EmptyRectanglesDrawNothing",
     [](TCanevas& c) {
         // Zero width for FillRect and zero height for Rectangle: neither writes an element, so
         // the body stays empty.
         c.FillRect({5, 5, 5, 9});
         c.Rectangle(5, 5, 9, 5);
     },
     ""},
    {"HollowRectangleOutlinesItsOuterPixels",
     [](TCanevas& c) {
         c.Pen.Color = clRed;
         c.Brush.Style = bsClear;
         // With a 1-pixel pen the outline runs through the centres of the outer pixels: x = 10 +
         // 0.5, width 20 - 10 - 1 = 9, height 15 - 10 - 1 = 4. The clear brush gives fill="none".
         c.Rectangle(10, 10, 20, 15);
     },
     "<rect x=\"10.5\" y=\"10.5\" width=\"9\" height=\"4\" fill=\"none\" stroke=\"#ff0000\" "
     "stroke-width=\"1\"/>\n"},
    {"SolidRectangleFillsWithBrush",
     [](TCanevas& c) {
         c.Brush = {bsSolid, 0xFF00FF00};
         c.Pen.Width = 2;
         // With a 2-pixel pen the coordinates stay whole and the size is the full 10 by 10; the
         // pen colour, never set, is written as #000000.
         c.Rectangle(0, 0, 10, 10);
     },
     "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#00ff00\" stroke=\"#000000\" "
     "stroke-width=\"2\"/>\n"},
    {"SegmentsEndToEndMakeOnePolyline",
     [](TCanevas& c) {
         c.MoveTo(0, 0);
         c.LineTo(10, 0);
         c.LineTo(10, 10);
         // Each LineTo that goes on from the last end point with the same pen adds one point to
         // the open polyline; a 1-pixel pen shifts each point by half a pixel.
         c.LineTo(20, 5);
     },
     "<polyline points=\"0.5,0.5 10.5,0.5 10.5,10.5 20.5,5.5\" fill=\"none\" stroke=\"#000000\" "
     "stroke-width=\"1\"/>\n"},
    {"PenChangeOrJumpStartsAnotherPolyline",
     [](TCanevas& c) {
         c.MoveTo(0, 0);
         c.LineTo(4, 0);
         // The colour change closes the first polyline, and the next one starts at the current
         // point 4,0; the later MoveTo closes another, and the new colour carries on.
         c.Pen.Color = 0xFF0000FF;
         c.LineTo(4, 4);
         c.MoveTo(8, 8);
         c.LineTo(9, 9);
     },
     "<polyline points=\"0.5,0.5 4.5,0.5\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/>\n"
     "<polyline points=\"4.5,0.5 4.5,4.5\" fill=\"none\" stroke=\"#0000ff\" stroke-width=\"1\"/>\n"
     "<polyline points=\"8.5,8.5 9.5,9.5\" fill=\"none\" stroke=\"#0000ff\" "
     "stroke-width=\"1\"/>\n"},
    {"DashesAndDotsKeepPixelLengths",
     [](TCanevas& c) {
         // The fields are colour, width, style, mode. A 2-pixel pen writes whole coordinates; the
         // switch to a dotted 1-pixel pen starts a second polyline at 30,0, shifted by half a
         // pixel.
         c.Pen = {0xFF808080, 2, psDash, pmCopy};
         c.MoveTo(0, 0);
         c.LineTo(30, 0);
         c.Pen.Style = psDot;
         c.Pen.Width = 1;
         c.LineTo(30, 30);
     },
     "<polyline points=\"0,0 30,0\" fill=\"none\" stroke=\"#808080\" stroke-width=\"2\" "
     "stroke-dasharray=\"8,4\"/>\n"
     "<polyline points=\"30.5,0.5 30.5,30.5\" fill=\"none\" stroke=\"#808080\" stroke-width=\"1\" "
     "stroke-dasharray=\"1,2\"/>\n"},
    {"InvertingPenDrawsBlack",
     [](TCanevas& c) {
         // The pen asks for green in pmNot mode, yet the stroke comes out black.
         c.Pen = {0xFF00FF00, 1, psSolid, pmNot};
         c.MoveTo(1, 1);
         c.LineTo(1, 9);
     },
     "<polyline points=\"1.5,1.5 1.5,9.5\" fill=\"none\" stroke=\"#000000\" "
     "stroke-width=\"1\"/>\n"},
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages instead of its raw bytes.
void PrintTo(const CasDessin& c, std::ostream* os)
{
    *os << c.nom;
}

class DessinSvg : public ::testing::TestWithParam<CasDessin>
{
};

TEST_P(DessinSvg, WritesTheElement)
{
    // A fresh canvas for each case, so pen, brush and position start from their defaults every
    // time.
    TCanevasSvg c(QSize(100, 50));
    GetParam().dessine(c);
    EXPECT_EQ(Corps(c), GetParam().attendu);
}

// Each name becomes a test name; GoogleTest requires these to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Operations, DessinSvg, ::testing::ValuesIn(casDessin),
                         [](const auto& info) { return std::string(info.param.nom); });

TEST(CanevasSvg, DocumentIsAnSvgPictureOfItsSize)
{
    TCanevasSvg c(QSize(1600, 900), QStringLiteral("graphe"));
    EXPECT_EQ(c.ClipRect(), (TRectangle{0, 0, 1600, 900}));
    const QByteArray doc = c.Document();
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""));
    QXmlStreamReader xml(doc);
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("svg"));
    EXPECT_EQ(xml.namespaceUri(), QLatin1String("http://www.w3.org/2000/svg"));
    const QXmlStreamAttributes a = xml.attributes();
    EXPECT_EQ(a.value("version"), QLatin1String("1.1"));
    EXPECT_EQ(a.value("width"), QLatin1String("1600"));
    EXPECT_EQ(a.value("height"), QLatin1String("900"));
    // Width, height and viewBox all match the size, so one user unit is one pixel.
    EXPECT_EQ(a.value("viewBox"), QLatin1String("0 0 1600 900"));
    ASSERT_TRUE(xml.readNextStartElement());
    EXPECT_EQ(xml.name(), QLatin1String("title"));
    EXPECT_EQ(xml.readElementText(), QLatin1String("graphe"));
}

TEST(CanevasSvg, TextIsMeasuredAndPlacedAsOnTheImage)
{
    TCanevasSvg svg(QSize(1600, 900));
    // A canvas over a QImage of the same size is the reference for text measures, so a layout
    // computed for the SVG matches the one for the image.
    QImage image(1600, 900, QImage::Format_RGB32);
    TCanevasQt qt(&image);
    const QString texte = QStringLiteral("Absorbance à 615 nm");
    for (TCanevas* c : {static_cast<TCanevas*>(&svg), static_cast<TCanevas*>(&qt)})
        c->Font = {QStringLiteral("Calibri"), 12, 0xFF0000FF};
    EXPECT_EQ(svg.TextWidth(texte), qt.TextWidth(texte));
    EXPECT_EQ(svg.TextHeight(texte), qt.TextHeight(texte));
    EXPECT_EQ(svg.PixelsPerInch(), 96);

    svg.Brush = {bsSolid, 0xFFFFFF00};
    svg.TextOut(5, 7, texte);
    svg.Brush.Style = bsClear;
    svg.TextOut(5, 40, texte);
    const QString corps = Corps(svg);
    // A solid brush paints the text cell first; a hollow one leaves the background.
    EXPECT_EQ(corps.count(QLatin1String("<rect")), 1);
    EXPECT_TRUE(corps.startsWith(
        QStringLiteral("<rect x=\"5\" y=\"7\" width=\"%1\" height=\"%2\" fill=\"#ffff00\"/>")
            .arg(svg.TextWidth(texte))
            .arg(svg.TextHeight(texte))))
        << corps.toStdString();
    // 12 points at 96 dpi; the baseline inside the cell; the face, then its stand-in.
    const QRegularExpression element(
        QStringLiteral(
            "<text x=\"5\" y=\"(\\d+)\" font-family=\"&apos;Calibri&apos;, &apos;Carlito&apos;\" "
            "font-size=\"16\" fill=\"#0000ff\" xml:space=\"preserve\">Absorbance à 615 nm</text>"),
        QRegularExpression::CaseInsensitiveOption);
    // 16 is 12 × 96 / 72. The pattern matches both text elements in order and captures the
    // baseline y of each.
    auto i = element.globalMatch(corps);
    ASSERT_TRUE(i.hasNext()) << corps.toStdString();
    const int y = i.next().captured(1).toInt();
    EXPECT_GT(y, 7);
    // A face without descent (a stand-in for Calibri, as under Wine) sits on the bottom.
    EXPECT_LE(y, 7 + svg.TextHeight(texte));
    ASSERT_TRUE(i.hasNext());
    // Both texts have the same measures, so the second baseline lies 40 - 7 = 33 below the first.
    EXPECT_EQ(i.next().captured(1).toInt(), y + 33);
}

TEST(CanevasSvg, AnyTextReadsBackAsWritten)
{
    struct Cas
    {
        QString ecrit, lu;
    };
    const Cas cas[] = {
        {QStringLiteral("a & b < c > d \"e\" 'f'"), QStringLiteral("a & b < c > d \"e\" 'f'")},
        {QStringLiteral("ε = 1,2 L·mol⁻¹·cm⁻¹ — 日本 😀"),
         QStringLiteral("ε = 1,2 L·mol⁻¹·cm⁻¹ — 日本 😀")},
        {QStringLiteral("  deux  espaces"), QStringLiteral("  deux  espaces")},
        // Characters XML cannot hold become the replacement character, not a broken file.
        {QStringLiteral("x\u0001y") + QChar(0xD800) + QStringLiteral("z"),
         QStringLiteral("x\uFFFDy\uFFFDz")},
    };
    // The first case's string is also used as the title, so the title goes through the same
    // escaping.
    TCanevasSvg c(QSize(200, 100), cas[0].ecrit);
    for (const Cas& k : cas)
        c.TextOut(0, 0, k.ecrit);
    const QByteArray doc = c.Document();
    EXPECT_TRUE(doc.contains("日本")) << "non-ASCII written as UTF-8";
    QXmlStreamReader xml(doc);
    QStringList lus;
    QString titre;
    // QXmlStreamReader resolves entities, so readElementText returns the decoded text of each
    // title and text element.
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("title"))
                titre = xml.readElementText();
            else if (xml.name() == QLatin1String("text"))
                lus << xml.readElementText();
        }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(titre, cas[0].lu);
    // One text element per TextOut, in drawing order, so index k matches case k.
    ASSERT_EQ(lus.size(), std::size(cas));
    for (size_t k = 0; k < std::size(cas); ++k)
        EXPECT_EQ(lus[k], cas[k].lu) << k;
}

TEST(CanevasSvg, XmlCheckerAcceptsTheFile)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    // The title holds & and <, so the title's escaping is checked by the tool as well.
    TCanevasSvg c(QSize(300, 200), QStringLiteral("R&D <essai>"));
    c.FillRect({0, 0, 300, 200});
    c.Brush.Style = bsClear;
    c.Rectangle(10, 10, 290, 190);
    c.Pen = {0xFFFF8000, 1, psDash, pmCopy};
    c.MoveTo(10, 100);
    c.LineTo(150, 20);
    c.LineTo(290, 100);
    c.Font = {QString(), 8, clBlack};
    c.TextOut(12, 12, QStringLiteral("Δ = \"0,5\" & 'k' < 1\u0002"));
    QTemporaryDir dossier;
    QFile fichier(dossier.filePath(QStringLiteral("essai.svg")));
    ASSERT_TRUE(fichier.open(QIODevice::WriteOnly));
    fichier.write(c.Document());
    fichier.close();
    QProcess p;
    // Merging the error channel into the output puts xmllint's messages into the failure text read
    // at the end.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // With --noout, xmllint only parses the file and reports errors, printing nothing for a
    // well-formed one.
    p.start(xmllint, {QStringLiteral("--noout"), fichier.fileName()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

} // namespace
