#pragma once
#include <QString>

// Title of the application (task bar, owner of message boxes, unexpected-error boxes).
inline const QString kAppTitle = QStringLiteral("岚雀淘宝库存同步助手");
// Product name used in the main window caption and the driver message.
inline const QString kProductTitle = QStringLiteral("岚雀淘宝店铺库存同步助手");
// Caption of ordinary messages.
inline const QString kHintCaption = QStringLiteral("提示");
// Caption of failures that end the program at start-up.
inline const QString kErrorCaption = QStringLiteral("错误");
