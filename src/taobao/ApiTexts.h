#pragma once
// Messages and captions of the marketplace flows.
#include <QString>

// Shown when the request itself failed (no connection, time-out, broken transfer).
inline const QString kServerFailureText = QStringLiteral("由于淘宝服务器原因,调用淘宝接口失败,请稍候重试.");
// %1 the server's address, %2 the reason the system gave.
inline const QString kNoConnectionText =
    QStringLiteral("无法连接到服务器 %1 (%2),请求没有发出.\r\n请检查网络连接或代理设置,稍候重试.");
// Retry label prefix after a platform error; empty after a transport failure.
inline const QString kPlatformRetryPrefix = QStringLiteral("淘宝错误");
// Failure texts the flows put before the error text of a platform error.
inline const QString kDownloadFailureText = QStringLiteral("下载失败.\r\n错误原因: ");
inline const QString kSessionCheckFailureText = QStringLiteral("检查店铺登录状态失败.\r\n错误原因: ");
inline const QString kStockUploadFailureText = QStringLiteral("上传库存失败.\r\n错误原因: ");
inline const QString kPriceUpdateFailureText = QStringLiteral("商品更新价格失败.\r\n错误原因: ");
inline const QString kDelistingFailureText = QStringLiteral("商品下架失败.\r\n错误原因: ");
inline const QString kListingFailureText = QStringLiteral("商品上架失败.\r\n错误原因: ");
