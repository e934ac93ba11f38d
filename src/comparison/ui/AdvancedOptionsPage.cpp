#include "comparison/ui/AdvancedOptionsPage.h"

#include "comparison/ComparisonOptions.h"

#include <QCheckBox>
#include <QVBoxLayout>

AdvancedOptionsPage::AdvancedOptionsPage(ComparisonOptions& options, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("advancedOptionsPage"));
    auto* layout = new QVBoxLayout(this);
    auto* withoutMainCode = new QCheckBox(QStringLiteral("下载目标宝贝时，不下载主商家编码"), this);
    withoutMainCode->setObjectName(QStringLiteral("downloadWithoutMainCodeBox"));
    auto* ignoreCheck = new QCheckBox(QStringLiteral("忽略关联值检查"), this);
    ignoreCheck->setObjectName(QStringLiteral("ignoreAssociationCheckBox"));
    auto* appKeyRights = new QCheckBox(QStringLiteral("登录时检查 淘宝证书 Appkey  权限"), this);
    appKeyRights->setObjectName(QStringLiteral("checkAppKeyRightsBox"));
    layout->addWidget(withoutMainCode);
    layout->addWidget(ignoreCheck);
    layout->addWidget(appKeyRights);
    layout->addStretch();
    connect(withoutMainCode, &QCheckBox::toggled, this, [&options](bool on) { options.downloadWithoutMainCode = on; });
    connect(ignoreCheck, &QCheckBox::toggled, this, [&options](bool on) { options.ignoreAssociationCheck = on; });
    connect(appKeyRights, &QCheckBox::toggled, this, &AdvancedOptionsPage::appKeyRightsCheckToggled);
}
