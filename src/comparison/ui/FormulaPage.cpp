/*
 * Builds the page where the quantity and price formulas are edited and keeps the shared comparison
 * options in step with it. An edit runs markDirty, which sets the unsaved flag and copies both
 * formulas into the options, so the list can be worked out with them before they are saved. Saving
 * and loading move the same two formulas between the controls and the parameter store. A change of
 * target page settles unsaved edits and requests a refresh; switching a formula on or off also
 * announces the page title.
 */
#include "comparison/ui/FormulaPage.h"

#include "common/Dialogs.h"
#include "comparison/ComparisonOptions.h"
#include "store/Database.h"
#include "store/Parameter.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Sets the decimals and the range before the value, because a spin box rounds and clamps the value
// to the limits in force; its default range of 0 to 99.99 would turn -5 into 0. The C locale keeps
// the dot as the decimal separator whatever the system locale is.
QDoubleSpinBox* decimalBox(QWidget* parent, double value) {
    auto* box = new QDoubleSpinBox(parent);
    box->setLocale(QLocale::c());
    box->setDecimals(2);
    box->setRange(-99999.99, 99999.99);
    box->setValue(value);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// The formula caption keeps its blanks ("源数量 ×               +"); the multiplier box sits over
// them, between the "×" and the "+". The blanks widen when the box would not fit.
QLabel* formulaLabel(const QString& caption, QDoubleSpinBox* multiplier, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    multiplier->setParent(label);
    const qsizetype times = caption.indexOf(u'×');
    const qsizetype plus = caption.lastIndexOf(u'+');
    // Two of the blanks stay free as gaps, one on each side of the box. With × at index 4 and + at
    // 12 there are 7 blanks: left measures 6 characters, right measures 11, and the box covers the
    // 5 between.
    const qsizetype blanks = plus - times - 1;
    const int wanted = QFontMetrics(multiplier->font()).horizontalAdvance(QStringLiteral("-00000.00")) + 10;
    QFont font = label->font();
    const int have = QFontMetrics(font).horizontalAdvance(QString(blanks - 2, u' '));
    // The test for more than 2 blanks also keeps the divisor below from being zero or negative.
    if (have < wanted && blanks > 2)
        font.setWordSpacing(qreal(wanted - have) / qreal(blanks - 2) + 1);
    label->setFont(font);
    // Measured again with the final font, since the spacing set above can shift the characters the
    // box is aligned to.
    const QFontMetrics fm(font);
    const int left = fm.horizontalAdvance(caption.left(times + 2));
    const int right = fm.horizontalAdvance(caption.left(plus - 1));
    const int height = multiplier->sizeHint().height();
    label->setFixedSize(fm.horizontalAdvance(caption) + 4, height);
    multiplier->setGeometry(left, 0, right - left, height);
    return label;
}

// Returns the pointer with its own type, so a widget can be created, named and stored in its
// member in a single expression.
template <typename T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

// The controls are built with their defaults before the edit signals are connected, so building
// does not mark the page dirty. loadFormulas then runs connected, and its setters carry the loaded
// formulas into options. The title signals sent here come before a caller can connect, so the
// first caption has to be taken from title(). The page keeps a reference to options, which must
// outlive it.
FormulaPage::FormulaPage(ComparisonOptions& options, QWidget* parent) : QWidget(parent), options(options) {
    setObjectName(QStringLiteral("formulaPage"));
    buildControls();
    connect(quantityOn, &QCheckBox::toggled, this, &FormulaPage::quantityOnToggled);
    connect(priceOn, &QCheckBox::toggled, this, &FormulaPage::priceOnToggled);
    for (QDoubleSpinBox* box : {quantityMultiplier, priceMultiplier, priceAddend})
        connect(box, &QDoubleSpinBox::valueChanged, this, &FormulaPage::markDirty);
    connect(quantityAddend, &QSpinBox::valueChanged, this, &FormulaPage::markDirty);
    for (QRadioButton* choice : {quantityRound, quantityTruncate, priceNone, priceRound, priceTruncate})
        connect(choice, &QRadioButton::toggled, this, &FormulaPage::markDirty);

    try {
        loadFormulas();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void FormulaPage::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(14);

    quantityOn = named(new QCheckBox(QStringLiteral("源数量  ="), this), "quantityFormulaOn");
    // Created before the label, because formulaLabel makes the box its child; the grid later
    // receives only the label.
    quantityMultiplier = named(decimalBox(this, 1.0), "quantityMultiplier");
    quantityLabel = named(formulaLabel(QStringLiteral("源数量 ×               +"), quantityMultiplier, this),
                          "quantityFormulaLabel");
    quantityAddend = named(new QSpinBox(this), "quantityAddend");
    quantityAddend->setLocale(QLocale::c());
    quantityAddend->setRange(-99999, 99999);
    quantityAddend->setButtonSymbols(QAbstractSpinBox::NoButtons);
    quantityAddend->setAlignment(Qt::AlignRight);
    quantityAddend->setMinimumWidth(70);
    // Radio buttons exclude one another within a parent widget, so the quantity and price choices
    // need separate containers; in a shared one, picking a price rounding would uncheck the
    // quantity rounding.
    auto* quantityChoice = new QWidget(this);
    auto* quantityChoiceRow = new QHBoxLayout(quantityChoice);
    quantityChoiceRow->setContentsMargins(0, 0, 0, 0);
    quantityRound = named(new QRadioButton(QStringLiteral("取整(四舍五入)"), quantityChoice), "quantityRound");
    quantityTruncate = named(new QRadioButton(QStringLiteral("抹零"), quantityChoice), "quantityTruncate");
    quantityRound->setChecked(true);
    quantityChoiceRow->addWidget(quantityRound);
    quantityChoiceRow->addWidget(quantityTruncate);

    priceOn = named(new QCheckBox(QStringLiteral("源价格  ="), this), "priceFormulaOn");
    priceMultiplier = named(decimalBox(this, 1.0), "priceMultiplier");
    priceLabel = named(formulaLabel(QStringLiteral("源价格 ×               +"), priceMultiplier, this),
                       "priceFormulaLabel");
    priceAddend = named(decimalBox(this, 0.0), "priceAddend");
    priceAddend->setMinimumWidth(70);
    auto* priceChoice = new QWidget(this);
    auto* priceChoiceRow = new QHBoxLayout(priceChoice);
    priceChoiceRow->setContentsMargins(0, 0, 0, 0);
    priceNone = named(new QRadioButton(QStringLiteral("无"), priceChoice), "priceNoRounding");
    priceRound = named(new QRadioButton(QStringLiteral("取整(四舍五入)"), priceChoice), "priceRound");
    priceTruncate = named(new QRadioButton(QStringLiteral("抹零"), priceChoice), "priceTruncate");
    priceNone->setChecked(true);
    priceChoiceRow->addWidget(priceNone);
    priceChoiceRow->addWidget(priceRound);
    priceChoiceRow->addWidget(priceTruncate);

    grid->addWidget(quantityOn, 0, 0);
    grid->addWidget(quantityLabel, 0, 1);
    grid->addWidget(quantityAddend, 0, 2);
    grid->addWidget(quantityChoice, 0, 3);
    grid->addWidget(priceOn, 1, 0);
    grid->addWidget(priceLabel, 1, 1);
    grid->addWidget(priceAddend, 1, 2);
    grid->addWidget(priceChoice, 1, 3);
    grid->setColumnStretch(4, 1);
    outer->addLayout(grid);

    auto* save = named(new QPushButton(QStringLiteral("保存设置"), this), "saveFormulasButton");
    connect(save, &QPushButton::clicked, this, &FormulaPage::saveClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch();
    outer->addSpacing(8);
    outer->addLayout(buttons);
    outer->addStretch();

    // Until a formula is switched on its numbers and choices are not editable.
    for (QWidget* w : std::initializer_list<QWidget*>{quantityLabel, quantityMultiplier, quantityAddend,
                                                      quantityRound, quantityTruncate, priceLabel, priceMultiplier,
                                                      priceAddend, priceNone, priceRound, priceTruncate})
        w->setEnabled(false);
}

QuantityFormula FormulaPage::quantityFormula() const {
    QuantityFormula q;
    q.enabled = quantityOn->isChecked();
    q.multiplier = quantityMultiplier->value();
    q.addend = quantityAddend->value();
    q.rounding = quantityRound->isChecked() ? QuantityRounding::Round : QuantityRounding::Truncate;
    return q;
}

PriceFormula FormulaPage::priceFormula() const {
    PriceFormula p;
    p.enabled = priceOn->isChecked();
    p.multiplier = priceMultiplier->value();
    p.addend = priceAddend->value();
    p.rounding = priceNone->isChecked()    ? PriceRounding::None
                 : priceRound->isChecked() ? PriceRounding::Round
                                           : PriceRounding::Truncate;
    return p;
}

void FormulaPage::setQuantityControls(const QuantityFormula& q) {
    quantityOn->setChecked(q.enabled);
    // The box rounds to its two decimals, so 0.128 is held as 0.13, and a later save writes the
    // held value.
    quantityMultiplier->setValue(q.multiplier);
    quantityAddend->setValue(q.addend);
    (q.rounding == QuantityRounding::Round ? quantityRound : quantityTruncate)->setChecked(true);
    // toggled is not emitted when the switch already has this state, so the handler is called
    // directly. Its markDirty also copies the finished formula into options when no signal fired.
    quantityOnToggled(q.enabled);
}

void FormulaPage::setPriceControls(const PriceFormula& p) {
    priceOn->setChecked(p.enabled);
    priceMultiplier->setValue(p.multiplier);
    priceAddend->setValue(p.addend);
    QRadioButton* choice = p.rounding == PriceRounding::None    ? priceNone
                           : p.rounding == PriceRounding::Round ? priceRound
                                                                : priceTruncate;
    choice->setChecked(true);
    priceOnToggled(p.enabled);
}

void FormulaPage::quantityOnToggled(bool on) {
    // The multiplier is listed beside its parent label because buildControls disables it
    // explicitly; enabling the label alone would not bring it back.
    for (QWidget* w : std::initializer_list<QWidget*>{quantityLabel, quantityMultiplier, quantityAddend,
                                                      quantityRound, quantityTruncate})
        w->setEnabled(on);
    markDirty();
    emit titleChanged(title());
}

void FormulaPage::priceOnToggled(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{priceLabel, priceMultiplier, priceAddend, priceNone,
                                                      priceRound, priceTruncate})
        w->setEnabled(on);
    markDirty();
    emit titleChanged(title());
}

void FormulaPage::markDirty() {
    dirty = true;
    // Taken from the controls on every edit: with the multiplier changed from 1.00 to 1.25,
    // options holds 1.25 at once, while the store keeps the old text until saveFormulas runs.
    options.quantity = quantityFormula();
    options.price = priceFormula();
}

QString FormulaPage::title() const {
    return quantityOn->isChecked() || priceOn->isChecked() ? kFormulaTabOn : kFormulaTabOff;
}

void FormulaPage::saveFormulas() {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    EnsureParameter(Parameter::QuantityFormula, kQuantityFormulaDefault, kQuantityFormulaDescription, db);
    EnsureParameter(Parameter::PriceFormula, kPriceFormulaDefault, kPriceFormulaDescription, db);
    SetParameter(Parameter::QuantityFormula, quantityFormula().storedText(), db);
    SetParameter(Parameter::PriceFormula, priceFormula().storedText(), db);
    tx.commit();
    dirty = false;
}

void FormulaPage::loadFormulas() {
    QuantityFormula q = quantityFormula();
    PriceFormula p = priceFormula();
    // The quantity row stands for both, as saveFormulas commits the two together.
    if (HasParameter(Parameter::QuantityFormula)) {
        readStoredQuantityFormula(GetParameter(Parameter::QuantityFormula), q);
        if (HasParameter(Parameter::PriceFormula))
            readStoredPriceFormula(GetParameter(Parameter::PriceFormula), p);
    } else {
        // Never saved: discarding edits returns to the formulas' first state.
        q = QuantityFormula();
        p = PriceFormula();
    }
    setQuantityControls(q);
    setPriceControls(p);
    // Comes after the setters, whose handlers mark the page dirty again.
    dirty = false;
}

void FormulaPage::saveClicked() {
    try {
        saveFormulas();
        savedSinceLeaving = true;
        showInfo(kFormulaSaved);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void FormulaPage::targetPageChanged() {
    // Editing and then changing the page asks the question; saving and then changing it refreshes
    // without one; with neither, a page change sends nothing. A save or load that throws an
    // SqlError keeps dirty set, and the question returns at the next change.
    if (dirty) {
        try {
            if (askYesNo(kSaveFormulaQuestion))
                saveFormulas();
            else
                loadFormulas();
        } catch (const SqlError& e) {
            showUnexpectedError(e.text());
        }
        emit refreshRequested();
    } else if (savedSinceLeaving) {
        // The list still shows quantities and prices worked out with the formulas it was read with;
        // an upload sends what it shows, so it is read again with the saved ones.
        emit refreshRequested();
    }
    savedSinceLeaving = false;
}
