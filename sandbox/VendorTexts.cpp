/*
 * Applies JSON edits to the vendor's texts and writes them back out in the same shape. merge works
 * on a copy and replaces the object only after every key has been accepted, so an early return
 * leaves the texts as they were.
 */
#include "VendorTexts.h"

#include <QJsonValue>

bool VendorTexts::merge(const QJsonObject& changes, const QString& place, QString* error) {
    VendorTexts merged = *this;
    // Names the bad value by its full place: with place "vendor" and key "allowance.Ann" the error
    // reads "vendor.allowance.Ann must be text".
    auto textOf = [&](const QString& key, const QJsonValue& value, QString* out) {
        if (!value.isString()) {
            *error = place + u'.' + key + QStringLiteral(" must be text");
            return false;
        }
        *out = value.toString();
        return true;
    };
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.key() == u"defaultAllowance") {
            if (!textOf(it.key(), it.value(), &merged.defaultAllowance))
                return false;
        } else if (it.key() == u"notice") {
            if (!textOf(it.key(), it.value(), &merged.notice))
                return false;
        } else if (it.key() == u"allowance") {
            if (!it.value().isObject()) {
                *error = place + QStringLiteral(".allowance must be an object of account names and texts");
                return false;
            }
            const QJsonObject entries = it.value().toObject();
            // Accounts not named in the changes keep their text, as the entries are merged into
            // the existing map.
            for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
                // After removal allowanceOf falls back to the default text, whereas an empty
                // string is stored and answers with nothing.
                if (entry.value().isNull()) {
                    merged.allowance.remove(entry.key());
                    continue;
                }
                QString text;
                if (!textOf(QStringLiteral("allowance.") + entry.key(), entry.value(), &text))
                    return false;
                merged.allowance.insert(entry.key(), text);
            }
        } else {
            *error = place + QStringLiteral(" has no field ") + it.key();
            return false;
        }
    }
    *this = std::move(merged);
    return true;
}

QJsonObject VendorTexts::toJson() const {
    QJsonObject accounts;
    for (auto it = allowance.cbegin(); it != allowance.cend(); ++it)
        accounts.insert(it.key(), it.value());
    return {{QStringLiteral("allowance"), accounts},
            {QStringLiteral("defaultAllowance"), defaultAllowance},
            {QStringLiteral("notice"), notice}};
}
