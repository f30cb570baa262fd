#pragma once
// "Pic : 528 nm" beside a wavelength field: the main peak of the last spectrum measured
// or opened, offered, never imposed. A click, or Enter on it, types it in the field.

#include <QPushButton>

#include <optional>

namespace kelvor {

class TSpinEdit;

class TBoutonPic : public QPushButton
{
    Q_OBJECT
public:
    TBoutonPic(TSpinEdit& champ, QWidget* parent);
    // The peak to offer: shown with it, hidden without one.
    void Offre(std::optional<qint32> pic);
    bool Offert() const { return pic_.has_value(); }

private:
    TSpinEdit& champ_;
    std::optional<qint32> pic_;
};

} // namespace kelvor
