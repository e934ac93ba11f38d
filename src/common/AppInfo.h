#pragma once
#include <QString>

// The product's one name: the main window's caption, the about box, the task bar, the owner of
// message boxes and unexpected-error boxes.
inline const QString kAppTitle = QStringLiteral("岚雀淘宝库存同步助手");
// Caption of ordinary messages.
inline const QString kHintCaption = QStringLiteral("提示");
// Caption of failures that end the program at start-up.
inline const QString kErrorCaption = QStringLiteral("错误");
