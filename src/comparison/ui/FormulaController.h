#pragma once
// The formula tab (`_TabSheetFormula`): enabled states, its caption, the dirty flag, saving and
// loading parameters 30 and 31, and the question when the target tabs change with unsaved edits.
// The comparison refresh reads the formulas from the controls, saved or not.
#include "comparison/Formula.h"

#include <QObject>

class MainWindow;

class FormulaController : public QObject {
    Q_OBJECT
public:
    FormulaController(MainWindow& window, QObject* parent);

    QuantityFormula quantityFormula() const;
    PriceFormula priceFormula() const;
    bool isDirty() const { return dirty; }

    // Writes both formulas (creating their rows first when missing); clears the dirty flag.
    void saveFormulas();
    // Loads the stored formulas into the controls (the defaults when none were ever saved);
    // clears the dirty flag.
    void loadFormulas();
    // "自定义公式(已启用)" while either formula is on, else "自定义公式(未启用)".
    void showFormulaTabCaption();
    // `RzBitBtn1` "保存设置".
    void saveClicked();
    // `_ObjectPageChange`: the target page control shows tab `index`.
    void targetPageChanged(int index);

signals:
    // The tab change settled unsaved edits: the comparison list must follow.
    void refreshRequested();

private:
    void setQuantityControls(const QuantityFormula& f);
    void setPriceControls(const PriceFormula& f);
    void quantityOnToggled(bool on);
    void priceOnToggled(bool on);
    void markDirty() { dirty = true; }

    MainWindow& main;
    bool dirty = false;
    // "保存设置" was pressed since the list was last left for this tab.
    bool savedSinceLeaving = false;
};

inline const QString kFormulaTabOn = QStringLiteral("自定义公式(已启用)");
inline const QString kFormulaTabOff = QStringLiteral("自定义公式(未启用)");
inline const QString kSaveFormulaQuestion = QStringLiteral("是否保存自定义公式?");
inline const QString kFormulaSaved = QStringLiteral("保存完成，请确认.");
