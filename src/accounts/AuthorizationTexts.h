#pragma once
// Texts of the browser authorization: what the marketplace's login and container pages carry
// (looked for case-sensitively, as plain substrings) and the messages the user sees.
#include <QString>

namespace AuthText {
// Page markers.
inline const QString kCaptcha = QStringLiteral("请输入验证码");
inline const QString kPhoneCheck1 = QStringLiteral("手机有效性");
inline const QString kPhoneCheck2 = QStringLiteral("二次验证");
inline const QString kPhoneCheck3 = QStringLiteral("安全验证");
inline const QString kConsent = QStringLiteral("您授权后，此应用可以");
inline const QString kErrorDescription = QStringLiteral("error_description");
inline const QString kNotAllowed = QStringLiteral("此应用不允许当前用户访问");
inline const QString kResultStart = QStringLiteral("<PRE>");
inline const QString kResultEnd = QStringLiteral("</PRE>");
inline const QString kSessionStart = QStringLiteral("top_session=");
inline const QString kSessionEnd = QStringLiteral("&");
inline const QString kFrameStart =
    QStringLiteral("<iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" src=\"");
inline const QString kFrameEnd = QStringLiteral("\"></iframe>");

// Login page element names.
inline const QString kUserNameBox = QStringLiteral("TPL_username");
inline const QString kPasswordBox = QStringLiteral("TPL_password");
inline const QString kSafeLoginCheck = QStringLiteral("J_SafeLoginCheck");
inline const QString kSubmitButton = QStringLiteral("J_SubmitStatic");

// Captions of the login button and the busy panel.
inline const QString kLoginCaption = QStringLiteral("登录");
inline const QString kLogoutCaption = QStringLiteral("注销登录");
inline QString loggingInCaption(const QString& userName) {
    return QStringLiteral("正在登录中(") + userName + QStringLiteral(")...");
}
inline QString verifyingCaption(const QString& userName) {
    return QStringLiteral("正在验证中(") + userName.trimmed() + QStringLiteral(")...");
}
inline QString loggedInCaption(const QString& userName) {
    return QStringLiteral("登录成功.(") + userName.trimmed() + QStringLiteral(")");
}
inline const QString kShortAuthorizationCaption = QStringLiteral("正在获取短授权,请稍等...");

// Messages.
inline const QString kChooseAccount = QStringLiteral("请选择登录目标店铺的帐号.");
inline const QString kAskLogout = QStringLiteral("是否要注销登录?");
inline const QString kNoNetwork = QStringLiteral("无法正常访问互联网,请检查网络是否正常.");
inline const QString kNoLoginFrame = QStringLiteral("登录失败,请检查淘宝授权应用证书配置是否正确.");
inline const QString kShortAuthorized = QStringLiteral("成功获取短授权,你将拥有更新商品价格的权限,请确认.");
inline const QString kOldEngine = QStringLiteral("您操作系统使用的不是IE8,无法自动登录.请重新输入密码登录.");
// A result page without a session key.
inline const QString kLoginFailed = QStringLiteral("登录失败.");
inline const QString kShortAuthorizationFailed = QStringLiteral("获取短授权失败.");
} // namespace AuthText
