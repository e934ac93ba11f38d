/*
 * Connects the formula controls held by the main window to the stored quantity and price formulas.
 * Control signals set a dirty flag; saving writes both formulas in one transaction, and loading
 * puts stored values, or defaults, back into the controls. A change of target tab settles unsaved
 * edits with a question and asks for a refresh when the list may no longer match the formulas. The
 * main window's target controls must exist before the controller is built, since the constructor
 * connects to them and loads at once.
 */
#include "comparison/ui/FormulaController.h"

#include "common/Dialogs.h"
#include "app/MainWindow.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

FormulaController::FormulaController(MainWindow& window, QObject* parent) : QObject(parent), main(window) {
    const TargetArea::FormulaControls& f = main.target.formula;
    connect(f.quantityOn, &QCheckBox::toggled, this, &FormulaController::quantityOnToggled);
    connect(f.priceOn, &QCheckBox::toggled, this, &FormulaController::priceOnToggled);
    for (QDoubleSpinBox* box : {f.quantityMultiplier, f.priceMultiplier, f.priceAddend})
        connect(box, &QDoubleSpinBox::valueChanged, this, &FormulaController::markDirty);
    connect(f.quantityAddend, &QSpinBox::valueChanged, this, &FormulaController::markDirty);
    for (QRadioButton* choice :
         {f.quantityRound, f.quantityTruncate, f.priceNone, f.priceRound, f.priceTruncate})
        connect(choice, &QRadioButton::toggled, this, &FormulaController::markDirty);
    connect(f.save, &QPushButton::clicked, this, &FormulaController::saveClicked);
    connect(main.target.pages, &QTabWidget::currentChanged, this, &FormulaController::targetPageChanged);

    try {
        loadFormulas();
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

QuantityFormula FormulaController::quantityFormula() const {
    const TargetArea::FormulaControls& f = main.target.formula;
    QuantityFormula q;
    q.enabled = f.quantityOn->isChecked();
    q.multiplier = f.quantityMultiplier->value();
    q.addend = f.quantityAddend->value();
    // Truncate is the fallback: it is also reported when neither button is checked.
    q.rounding = f.quantityRound->isChecked() ? QuantityRounding::Round : QuantityRounding::Truncate;
    return q;
}

PriceFormula FormulaController::priceFormula() const {
    const TargetArea::FormulaControls& f = main.target.formula;
    PriceFormula p;
    p.enabled = f.priceOn->isChecked();
    p.multiplier = f.priceMultiplier->value();
    p.addend = f.priceAddend->value();
    p.rounding = f.priceNone->isChecked()    ? PriceRounding::None
                 : f.priceRound->isChecked() ? PriceRounding::Round
                                             : PriceRounding::Truncate;
    return p;
}

void FormulaController::setQuantityControls(const QuantityFormula& q) {
    const TargetArea::FormulaControls& f = main.target.formula;
    f.quantityOn->setChecked(q.enabled);
    f.quantityMultiplier->setValue(q.multiplier);
    f.quantityAddend->setValue(q.addend);
    (q.rounding == QuantityRounding::Round ? f.quantityRound : f.quantityTruncate)->setChecked(true);
    // setChecked emits toggled only when the state changes, so loading a formula whose switch
    // already matches would leave the enabled states and the caption untouched without this direct
    // call.
    quantityOnToggled(q.enabled);
}

void FormulaController::setPriceControls(const PriceFormula& p) {
    const TargetArea::FormulaControls& f = main.target.formula;
    f.priceOn->setChecked(p.enabled);
    f.priceMultiplier->setValue(p.multiplier);
    f.priceAddend->setValue(p.addend);
    QRadioButton* choice = p.rounding == PriceRounding::None    ? f.priceNone
                           : p.rounding == PriceRounding::Round ? f.priceRound
                                                                : f.priceTruncate;
    choice->setChecked(true);
    priceOnToggled(p.enabled);
}

void FormulaController::quantityOnToggled(bool on) {
    const TargetArea::FormulaControls& f = main.target.formula;
    for (QWidget* w : std::initializer_list<QWidget*>{f.quantityLabel, f.quantityMultiplier, f.quantityAddend,
                                                      f.quantityRound, f.quantityTruncate})
        w->setEnabled(on);
    markDirty();
    showFormulaTabCaption();
}

void FormulaController::priceOnToggled(bool on) {
    const TargetArea::FormulaControls& f = main.target.formula;
    for (QWidget* w : std::initializer_list<QWidget*>{f.priceLabel, f.priceMultiplier, f.priceAddend,
                                                      f.priceNone, f.priceRound, f.priceTruncate})
        w->setEnabled(on);
    // This also runs while a formula is being loaded, which is why loadFormulas clears the flag
    // afterwards.
    markDirty();
    showFormulaTabCaption();
}

void FormulaController::showFormulaTabCaption() {
    const TargetArea::FormulaControls& f = main.target.formula;
    const bool on = f.quantityOn->isChecked() || f.priceOn->isChecked();
    // The tab is looked up by its page widget, so the caption follows the page wherever it stands
    // among the tabs.
    main.target.pages->setTabText(main.target.pages->indexOf(main.target.formulaPage),
                                  on ? kFormulaTabOn : kFormulaTabOff);
}

void FormulaController::saveFormulas() {
    QSqlDatabase db = appDb();
    Transaction tx(db);
    // The rows are created before they are written, and all four calls use the connection the
    // transaction was opened on.
    EnsureParameter(kQuantityFormulaParameter, kQuantityFormulaDefault, kQuantityFormulaDescription, db);
    EnsureParameter(kPriceFormulaParameter, kPriceFormulaDefault, kPriceFormulaDescription, db);
    SetParameter(kQuantityFormulaParameter, quantityFormula().storedText(), db);
    SetParameter(kPriceFormulaParameter, priceFormula().storedText(), db);
    tx.commit();
    // Cleared only after the commit: an SqlError from any step above leaves the edits marked as
    // unsaved.
    dirty = false;
}

void FormulaController::loadFormulas() {
    // The stored text is read into q and p, which start out with the values the controls show.
    QuantityFormula q = quantityFormula();
    PriceFormula p = priceFormula();
    // saveFormulas writes both rows in one transaction, so the quantity row decides whether
    // anything was ever saved.
    if (HasParameter(kQuantityFormulaParameter)) {
        readStoredQuantityFormula(GetParameter(kQuantityFormulaParameter), q);
        if (HasParameter(kPriceFormulaParameter))
            readStoredPriceFormula(GetParameter(kPriceFormulaParameter), p);
    } else {
        // Never saved: discarding edits returns to the formulas' first state.
        q = QuantityFormula();
        p = PriceFormula();
    }
    setQuantityControls(q);
    setPriceControls(p);
    // Must stay last: the two setters above run markDirty through the toggle handlers.
    dirty = false;
}

void FormulaController::saveClicked() {
    try {
        saveFormulas();
        // Set only after a successful save. dirty is false by then, so this flag is what makes the
        // next tab change refresh the list.
        savedSinceLeaving = true;
        showInfo(kFormulaSaved);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

void FormulaController::targetPageChanged(int index) {
    // Unsaved edits come first: after a save followed by another edit, the question is asked and
    // one refresh is sent. If saving or loading throws an SqlError, dirty stays set, so the next
    // tab change asks again.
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
    // The price tools need a logged-in shop as well as the list in front.
    main.targetBar.priceTools->setEnabled(index == 0 && !main.app.SessionKey.isEmpty());
}
