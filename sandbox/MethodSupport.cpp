/*
 * Turns request parameters into checked values and looks up the item a call names. Each helper
 * that can fail fills the caller's error and returns an empty result, so a handler tests the
 * result and then answers with that error. On success the error is left untouched.
 */
#include "MethodSupport.h"

#include "ApiErrors.h"

#include <climits>

namespace MethodSupport {

QString responseRoot(const QString& method) {
    QString root = method;
    if (root.startsWith(QLatin1String("taobao.")))
        root.remove(0, 7);
    return root.replace(u'.', u'_') + QStringLiteral("_response");
}

std::optional<int> stockUpdateType(const ApiCall& call, std::optional<ApiError>& error) {
    qint64 type = 1;
    // A failed read becomes 0, which the check below rejects; the error set by wholeNumber is
    // kept, so "abc" and "3" get different messages.
    if (!call.params.value(QStringLiteral("type")).isEmpty())
        type = wholeNumber(call, QStringLiteral("type"), error).value_or(0);
    if (type != 1 && type != 2) {
        if (!error)
            error = ApiErrors::invalidArgument(QStringLiteral("type"), QStringLiteral("type只能为1(全量更新)或2(增量更新)"));
        return std::nullopt;
    }
    return int(type);
}

std::optional<qint64> wholeNumber(const ApiCall& call, const QString& name, std::optional<ApiError>& error) {
    const QString text = call.params.value(name).trimmed();
    if (text.isEmpty()) {
        error = ApiErrors::missingArgument(name);
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Values outside int are refused like text, so 2147483648 fails although it fits a qint64.
    if (!ok || value < INT_MIN || value > INT_MAX) {
        error = ApiErrors::invalidArgument(name, name + QStringLiteral("必须为整数"));
        return std::nullopt;
    }
    return value;
}

Item* ownItem(ApiCall& call, std::optional<ApiError>& error) {
    const QString numIid = call.params.value(QStringLiteral("num_iid")).trimmed();
    if (numIid.isEmpty()) {
        error = ApiErrors::missingArgument(QStringLiteral("num_iid"));
        return nullptr;
    }
    int shop = -1;
    Item* item = call.catalogue.item(numIid, &shop);
    // The lookup is not limited to the session's shop, so the owner is compared as well.
    if (!item || shop != call.shop) {
        error = ApiErrors::business(QStringLiteral("isv.item-not-exist:") + numIid,
                                    QStringLiteral("商品不存在或不属于当前卖家"), 530);
        return nullptr;
    }
    return item;
}

} // namespace MethodSupport
