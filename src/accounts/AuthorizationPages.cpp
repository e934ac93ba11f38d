/*
 * Turns the addresses and text of authorization pages into decisions and messages, mostly by
 * looking for the markers in AuthText. AuthorizationFlow uses StartsWithEndpoint to tell where a
 * page came from, IsResultPage and ClassifyContainerBody to tell its kind, and
 * SessionKeyFromResult to get the key. MaskSessionInPage prepares the same text for the debug log.
 * No state is kept between calls.
 */
#include "accounts/AuthorizationPages.h"

#include "accounts/AuthorizationTexts.h"
#include "common/AppSettings.h"
#include "common/DebugLog.h"
#include "common/TextHelpers.h"

#include <QRegularExpression>
#include <QStringList>

AuthEndpoints AuthEndpoints::fromSettings() {
    AuthEndpoints e;
    e.loginPage = AppSettings::value(Setting::LoginUrl);
    e.primaryContainer = AppSettings::value(Setting::ContainerUrl);
    e.alternateContainer = AppSettings::value(Setting::AlternateContainerUrl);
    e.platformSite = AppSettings::value(Setting::PlatformHomeUrl);
    return e;
}

bool StartsWithEndpoint(const QString& address, const QString& endpoint) {
    // Every string starts with an empty one, so without the first test an unset endpoint would
    // match all pages.
    return !endpoint.isEmpty() && address.startsWith(endpoint, Qt::CaseInsensitive);
}

QString LoginFrameAddress(const QString& containerSource) {
    // The start marker spells out the iframe tag with its attributes, so a frame that lists them
    // in another order is not found.
    return ExtractBetween(containerSource, AuthText::kFrameStart, AuthText::kFrameEnd);
}

bool IsResultPage(const QString& source) {
    return source.contains(AuthText::kResultStart) && source.contains(AuthText::kResultEnd);
}

std::optional<QString> SessionKeyFromResult(const QString& source) {
    QString text = source;
    // Narrowing to the block first keeps a "top_session=" elsewhere in the page from being taken.
    // "<PRE>top_session=abc&x=1</PRE>" gives "abc".
    if (text.contains(AuthText::kResultStart))
        text = ExtractBetween(text, AuthText::kResultStart, AuthText::kResultEnd);
    const QString key = ExtractBetween(text, AuthText::kSessionStart, AuthText::kSessionEnd);
    if (key.isEmpty())
        return std::nullopt;
    return key;
}

ContainerPage ClassifyContainerBody(const QString& body) {
    // All three phrases must be present. The order of the tests decides for a body with several
    // markers: phone check, then consent, then error.
    if (body.contains(AuthText::kPhoneCheck1) && body.contains(AuthText::kPhoneCheck2) &&
        body.contains(AuthText::kPhoneCheck3))
        return ContainerPage::PhoneCheck;
    if (body.contains(AuthText::kConsent))
        return ContainerPage::Consent;
    if (body.contains(AuthText::kErrorDescription))
        return ContainerPage::Error;
    return ContainerPage::Result;
}

QString ContainerErrorMessage(const QString& body, const QString& userName, const QString& platformSite,
                              bool shortAuthorization) {
    // This message explains the refusal in its own words; the two below append the page body as
    // received.
    if (body.contains(AuthText::kNotAllowed)) {
        return QStringList{
            QStringLiteral("\"") + userName + QStringLiteral("\" 登录失败."),
            QStringLiteral("原因:此应用不允许当前用户访问,请检查淘宝是否授权."),
            QStringLiteral("解决方法:"),
            QStringLiteral("     1.登录 ") + platformSite + QStringLiteral(" 授权此用户允许访问."),
            QStringLiteral("     2.配置允许访问的淘宝授权应用证书 App Key 及 App Sercet"),
        }
            .join(QStringLiteral("\r\n"));
    }
    if (shortAuthorization)
        return QStringLiteral("获取短授权失败.\r\n原因:") + body;
    return QStringLiteral("登录失败.\r\n原因:") + body;
}

QString PermissionFailedMessage(const QString& platformSite) {
    return QStringLiteral("淘宝授权失败，你使用的淘宝授权证书无法管理店铺,\r\n"
                          "请向淘宝申请应用服务：\"商家后台系统标签”,\r\n地址为：") +
           platformSite;
}

QString EmbeddedBrowserVersionText() {
    return {};
}

bool AutoSubmitAllowed(const QString& engineVersion) {
    // Compared as exact text, so "9.0" passes, and so does the empty version.
    return engineVersion != QLatin1String("9.0000") && engineVersion != QLatin1String("10.0000");
}

QString MaskSessionInPage(const QString& text, const QString& knownKey) {
    // Every value after "top_session=", up to where a query value or the text around it ends.
    static const QRegularExpression sessionValue(QStringLiteral("top_session=([^&<>\"'\\s]+)"));
    QString out = maskSessionKey(text, knownKey);
    // The values are collected first because the loop below rewrites `out`.
    QStringList keys;
    for (auto it = sessionValue.globalMatch(out); it.hasNext();)
        keys.append(it.next().captured(1));
    for (const QString& key : keys)
        out = maskSessionKey(out, key);
    return out;
}
