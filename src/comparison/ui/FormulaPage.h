#pragma once
// The formula page: the quantity and price formulas the comparison list is worked out with, their
// enabled states, the page's caption, the dirty flag, saving and loading the stored formulas, and
// the question when the target pages change with unsaved edits. Every edit goes straight into the
// comparison options: the list is read with the formulas as shown, saved or not.
#include "comparison/Formula.h"

#include <QWidget>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class ComparisonOptions;

class FormulaPage : public QWidget {
    Q_OBJECT
public:
    explicit FormulaPage(ComparisonOptions& options, QWidget* parent = nullptr);

    QuantityFormula quantityFormula() const;
    PriceFormula priceFormula() const;
    bool isDirty() const { return dirty; }
    // "自定义公式(已启用)" while either formula is on, else "自定义公式(未启用)".
    QString title() const;

    // Writes both formulas (creating their rows first when missing); clears the dirty flag.
    void saveFormulas();
    // Loads the stored formulas into the controls (the defaults when none were ever saved);
    // clears the dirty flag.
    void loadFormulas();
    // "保存设置".
    void saveClicked();
    // The target area shows another page: unsaved edits are saved or dropped after a question.
    void targetPageChanged();

signals:
    // The page change settled unsaved edits: the comparison list must follow.
    void refreshRequested();
    void titleChanged(const QString& title);

private:
    void buildControls();
    void setQuantityControls(const QuantityFormula& f);
    void setPriceControls(const PriceFormula& f);
    void quantityOnToggled(bool on);
    void priceOnToggled(bool on);
    void markDirty();

    ComparisonOptions& options;
    bool dirty = false;
    // "保存设置" was pressed since the list was last left for this page.
    bool savedSinceLeaving = false;

    QCheckBox* quantityOn = nullptr;
    QLabel* quantityLabel = nullptr;
    QDoubleSpinBox* quantityMultiplier = nullptr;
    QSpinBox* quantityAddend = nullptr;
    QRadioButton* quantityRound = nullptr;
    QRadioButton* quantityTruncate = nullptr;
    QCheckBox* priceOn = nullptr;
    QLabel* priceLabel = nullptr;
    QDoubleSpinBox* priceMultiplier = nullptr;
    QDoubleSpinBox* priceAddend = nullptr;
    QRadioButton* priceNone = nullptr;
    QRadioButton* priceRound = nullptr;
    QRadioButton* priceTruncate = nullptr;
};

inline const QString kFormulaTabOn = QStringLiteral("自定义公式(已启用)");
inline const QString kFormulaTabOff = QStringLiteral("自定义公式(未启用)");
inline const QString kSaveFormulaQuestion = QStringLiteral("是否保存自定义公式?");
inline const QString kFormulaSaved = QStringLiteral("保存完成，请确认.");
