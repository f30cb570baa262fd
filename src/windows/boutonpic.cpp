/*
 * Keeps the offered peak in pic_: Offre sets the caption and shows or hides the button, and a
 * click types the kept peak into the field.
 */
#include "windows/boutonpic.h"

#include "windows/spinedit.h"

namespace kelvor {

TBoutonPic::TBoutonPic(TSpinEdit& champ, QWidget* parent) : QPushButton(parent), champ_(champ)
{
    setObjectName(QStringLiteral("PicBtn"));
    setAccessibleName(QStringLiteral("Prendre la longueur d'onde du pic"));
    setToolTip(QStringLiteral("Longueur d'onde du pic principal du dernier spectre mesuré ou ouvert"));
    setAutoDefault(true); // Enter takes it too
    hide();
    // Nothing is typed when no peak is held, as after Offre(std::nullopt).
    connect(this, &QPushButton::clicked, this, [this] {
        if (pic_)
            champ_.SetValue(*pic_);
    });
}

void TBoutonPic::Offre(std::optional<qint32> pic)
{
    pic_ = pic;
    if (pic_)
        setText(QStringLiteral("Pic : %1 nm").arg(*pic_));
    setVisible(Offert());
}

} // namespace kelvor
