#include "windows/spinedit.h"

#include <QAccessibleValueChangeEvent>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace kelvor {

namespace {

// The value with its bounds and step, and the typed text read and edited through the
// inner line edit, which Qt keeps out of the tree.
class TAccessibleSpinEdit : public QAccessibleWidget,
                            public QAccessibleValueInterface,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    explicit TAccessibleSpinEdit(TSpinEdit* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Spin()->text();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return Spin()->Value(); }
    void setCurrentValue(const QVariant& v) override { Spin()->SetValue(v.toInt()); }
    QVariant maximumValue() const override { return Spin()->MaxValue(); }
    QVariant minimumValue() const override { return Spin()->MinValue(); }
    QVariant minimumStepSize() const override { return Spin()->Increment(); }

    // QAccessibleTextInterface
    void selection(int n, int* debut, int* fin) const override
    {
        const QLineEdit* l = Ligne();
        *debut = *fin = 0;
        if (n == 0 && l->hasSelectedText()) {
            *debut = l->selectionStart();
            *fin = l->selectionEnd();
        }
    }
    int selectionCount() const override { return Ligne()->hasSelectedText() ? 1 : 0; }
    void addSelection(int debut, int fin) override { setSelection(0, debut, fin); }
    void removeSelection(int n) override
    {
        if (n == 0)
            Ligne()->deselect();
    }
    void setSelection(int n, int debut, int fin) override
    {
        if (n == 0)
            Ligne()->setSelection(debut, fin - debut);
    }
    int cursorPosition() const override { return Ligne()->cursorPosition(); }
    void setCursorPosition(int position) override { Ligne()->setCursorPosition(position); }
    QString text(int debut, int fin) const override
    {
        return Ligne()->text().mid(debut, fin - debut);
    }
    int characterCount() const override { return int(Ligne()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QLineEdit* l = Ligne();
        const QString t = l->text();
        const QFontMetrics m(l->font());
        const int x = l->contentsRect().left() + l->textMargins().left() +
                      m.horizontalAdvance(t.left(offset));
        return QRect(l->mapToGlobal(QPoint(x, 0)),
                     QSize(m.horizontalAdvance(t.mid(offset, 1)), l->height()));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return Ligne()->cursorPositionAt(Ligne()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int fin) override { Ligne()->setCursorPosition(fin); }
    QString attributes(int offset, int* debut, int* fin) const override
    {
        *debut = *fin = offset;
        return {};
    }

    // QAccessibleEditableTextInterface: an edit from an assistive tool is a whole edit, so
    // the field then shows the value that will be used, as at the end of typing.
    void deleteText(int debut, int fin) override { Remplace(debut, fin, {}); }
    void insertText(int offset, const QString& texte) override { Remplace(offset, offset, texte); }
    void replaceText(int debut, int fin, const QString& texte) override
    {
        Remplace(debut, fin, texte);
    }

private:
    TSpinEdit* Spin() const { return static_cast<TSpinEdit*>(widget()); }
    // Qt gives the spin box's inner edit no interface of its own: the text is read here.
    QLineEdit* Ligne() const { return Spin()->Ligne(); }
    void Remplace(int debut, int fin, const QString& texte)
    {
        Ligne()->setText(Ligne()->text().replace(debut, fin - debut, texte));
        Spin()->SetValue(Spin()->Value());
    }
};

QAccessibleInterface* FabriqueSpinEdit(const QString&, QObject* objet)
{
    if (auto* spin = qobject_cast<TSpinEdit*>(objet))
        return new TAccessibleSpinEdit(spin);
    return nullptr;
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QAbstractSpinBox(parent)
{
    // Before the text is set: that already asks for this widget's accessible interface.
    static const bool fabriqueInstallee = [] {
        QAccessible::installFactory(FabriqueSpinEdit);
        return true;
    }();
    Q_UNUSED(fabriqueInstallee);
    lineEdit()->setText(QStringLiteral("0"));
    // Qt would otherwise rewrite out-of-bounds text on focus loss, which would run the
    // change rule behind the user's back.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    // The inner edit's own text events reach no one (it is not in the tree): the spin
    // edit reports the new text, so a screen reader can echo what was typed.
    connect(lineEdit(), &QLineEdit::textChanged, this,
            [this, avant = lineEdit()->text()](const QString& texte) mutable {
                QAccessibleValueChangeEvent annonce(this, Value());
                QAccessible::updateAccessibility(&annonce);
                QAccessibleTextUpdateEvent remplace(this, 0, avant, texte);
                QAccessible::updateAccessibility(&remplace);
                avant = texte;
                emit Change();
            });
    // Typing may pass through values outside the bounds ("3" on the way to "320"); once
    // the edit ends, the field shows the value that will be used.
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { SetValue(Value()); });
}

qint32 TSpinEdit::Borne(qint64 v) const
{
    if (v < minValue_)
        return minValue_;
    if (v > maxValue_)
        return maxValue_;
    return static_cast<qint32>(v);
}

qint32 TSpinEdit::Value() const
{
    bool ok = false;
    const qint64 v = lineEdit()->text().trimmed().toLongLong(&ok);
    return ok ? Borne(v) : minValue_;
}

void TSpinEdit::SetValue(qint32 valeur)
{
    const QString texte = QString::number(Borne(valeur));
    if (texte != lineEdit()->text())
        lineEdit()->setText(texte);
}

void TSpinEdit::SetMinValue(qint32 mini)
{
    minValue_ = mini;
    updateGeometry();   // the width follows the widest bound
    update();
}

void TSpinEdit::SetMaxValue(qint32 maxi)
{
    maxValue_ = maxi;
    updateGeometry();   // the width follows the widest bound
    update();
}

void TSpinEdit::stepBy(int steps)
{
    SetValue(Borne(qint64(Value()) + qint64(steps) * increment_));
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly() || !isEnabled())
        return StepNone;
    // Arrows stay live: a step from an out-of-range text first brings it inside.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State TSpinEdit::validate(QString& input, int&) const
{
    const QString t = input.trimmed();
    if (t.isEmpty())
        return QValidator::Intermediate;
    if (t == QLatin1String("-"))
        return minValue_ < 0 ? QValidator::Intermediate : QValidator::Invalid;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok || t.size() > 11)
        return QValidator::Invalid;
    if (v >= minValue_ && v <= maxValue_)
        return QValidator::Acceptable;
    // More digits only move a number away from zero: a text beyond the bound on its
    // own side of zero can never become a value of the field.
    if ((v > maxValue_ && v > 0) || (v < minValue_ && v < 0) ||
        (t.startsWith('-') && minValue_ >= 0))
        return QValidator::Invalid;
    return QValidator::Intermediate;
}

bool TSpinEdit::RefuseTouche(const QKeyEvent& touche) const
{
    const QString texte = touche.text();
    if (texte.size() != 1 || !texte.at(0).isPrint())
        return false;
    if (touche.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    // Would the text with this character typed in still be a number in the making?
    QString essai = lineEdit()->text();
    const int debut =
        lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
    essai.remove(debut, lineEdit()->selectedText().size());
    essai.insert(debut, texte);
    int pos = debut + 1;
    return validate(essai, pos) == QValidator::Invalid;
}

bool TSpinEdit::event(QEvent* e)
{
    // A printable key the edit would refuse anyway (a letter) is left to the window's
    // single-key shortcuts instead of being swallowed.
    if (e->type() == QEvent::ShortcutOverride && RefuseTouche(*static_cast<QKeyEvent*>(e))) {
        e->ignore();
        return true;
    }
    return QAbstractSpinBox::event(e);
}

QSize TSpinEdit::sizeHint() const
{
    QSize s = QAbstractSpinBox::sizeHint();
    const QFontMetrics fm(font());
    const int texte = qMax(fm.horizontalAdvance(QString::number(maxValue_)),
                           fm.horizontalAdvance(QString::number(minValue_)));
    s.rwidth() += texte + fm.horizontalAdvance(QLatin1Char('0'));
    return s;
}

QSize TSpinEdit::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace kelvor
