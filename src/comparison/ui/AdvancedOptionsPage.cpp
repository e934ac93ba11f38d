/*
 * Builds the page's four check boxes and ties them to the shared ComparisonOptions. Two boxes
 * write straight into its fields, one is passed on as a signal, and the stock-by-item box goes
 * through commitStockByItem, which can fail. showStoredOptions brings that last box in line after
 * the stored options were read.
 */
#include "comparison/ui/AdvancedOptionsPage.h"

#include "comparison/ComparisonOptions.h"
#include "common/Dialogs.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QVBoxLayout>

// The handlers keep a reference to options, not a copy, so the object must outlive this page.
AdvancedOptionsPage::AdvancedOptionsPage(ComparisonOptions& options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("advancedOptionsPage"));
    auto* layout = new QVBoxLayout(this);
    auto* withoutMainCode = new QCheckBox(QStringLiteral("下载目标宝贝时，不下载主商家编码"), this);
    withoutMainCode->setObjectName(QStringLiteral("downloadWithoutMainCodeBox"));
    auto* ignoreCheck = new QCheckBox(QStringLiteral("忽略关联值检查"), this);
    ignoreCheck->setObjectName(QStringLiteral("ignoreAssociationCheckBox"));
    auto* appKeyRights = new QCheckBox(QStringLiteral("登录时检查 淘宝证书 Appkey  权限"), this);
    appKeyRights->setObjectName(QStringLiteral("checkAppKeyRightsBox"));
    byItem = new QCheckBox(QStringLiteral("按商品批量上传库存"), this);
    byItem->setObjectName(QStringLiteral("stockByItemBox"));
    byItem->setToolTip(QStringLiteral("同一宝贝勾选的SKU一次上传(每次最多20个SKU),上传更快"));
    layout->addWidget(withoutMainCode);
    layout->addWidget(ignoreCheck);
    layout->addWidget(appKeyRights);
    layout->addWidget(byItem);
    layout->addStretch();
    connect(withoutMainCode, &QCheckBox::toggled, this, [&options](bool on) { options.downloads.withoutMainCode = on; });
    connect(ignoreCheck, &QCheckBox::toggled, this, [&options](bool on) { options.ignoreAssociationCheck = on; });
    connect(appKeyRights, &QCheckBox::toggled, this, &AdvancedOptionsPage::appKeyRightsCheckToggled);
    // Stored at once: the sync plan and the unattended runner send the same way.
    connect(byItem, &QCheckBox::clicked, this, [this, &options](bool on) {
        try {
            options.commitStockByItem(on);
        } catch (const SqlError& e) {
            // The click has already flipped the box, so it goes back to the value the options
            // still hold.
            byItem->setChecked(options.stockByItem());
            showUnexpectedError(e.text());
        }
    });
}

void AdvancedOptionsPage::showStoredOptions(const ComparisonOptions& options) {
    // setChecked emits toggled but not clicked, so showing the stored value does not commit it
    // again.
    byItem->setChecked(options.stockByItem());
}
