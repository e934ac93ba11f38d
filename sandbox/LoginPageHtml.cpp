/*
 * Builds the login and authorization pages as UTF-8 bytes by filling fixed templates, without
 * keeping any state. Most pages hand their body to a common shell, which inserts it as it is, so
 * values are escaped beforehand where they enter a template. The confirmation pages carry the app
 * key, scope and ticket along as hidden fields, so the request that answers them brings back all
 * that is needed to continue. The final result bypasses the shell and is written as bare text
 * inside PRE.
 */
#include "LoginPageHtml.h"

#include <QCryptographicHash>

namespace {

// toHtmlEscaped leaves the apostrophe alone, so it is replaced here. This has to come second: done
// first, the "&" of "&#39;" would itself be escaped.
QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

// Title and body must be finished markup, since nothing is escaped here. The parts are joined with
// + and not with arg(), so a "%1" that a user typed into the body stays as it is.
QByteArray page(const QString& title, const QString& body) {
    return (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + title +
            QStringLiteral("</title>\n<style>body{font:13px sans-serif;margin:8px;background:#fff}"
                           "h3{color:#f40;margin:4px 0}.error{color:#c00}.code{font:bold 18px monospace;"
                           "letter-spacing:4px;background:#eee;padding:2px 6px}</style></head>\n<body>") +
            body + QStringLiteral("</body></html>\n"))
        .toUtf8();
}

// The field names are the ones LoginPages reads back from the posted form. Passing the three
// values to one arg() call replaces them in a single pass, so a "%2" inside the app key is not
// taken for a placeholder.
QString returnFields(const LoginPageHtml::Return& back) {
    return QStringLiteral("<input type=\"hidden\" name=\"appkey\" value=\"%1\">"
                          "<input type=\"hidden\" name=\"scope\" value=\"%2\">"
                          "<input type=\"hidden\" name=\"ticket\" value=\"%3\">")
        .arg(escaped(back.appKey), escaped(back.scope), escaped(back.ticket));
}

} // namespace

// The app key is escaped, but the address goes in exactly as given, so the caller must pass one
// that can stand inside a quoted attribute.
QByteArray LoginPageHtml::containerWithLoginFrame(const QString& appKey, const QString& loginFrameAddress) {
    // The frame's markup is written exactly as the marketplace wrote it: the program cuts the
    // address out between its fixed start and end.
    return page(QStringLiteral("淘宝开放平台 - 授权"),
                QStringLiteral("<h3>淘宝开放平台</h3><p>应用 %1 请求访问你的淘宝帐号,请先登录。</p>\n"
                               "<iframe frameborder=\"0\" width=400 scrolling=no allowtransparency=\"true\" "
                               "src=\"%2\"></iframe>\n")
                    .arg(escaped(appKey), loginFrameAddress));
}

// A non-empty message is shown whether or not a captcha is asked for. redirectUrl travels through
// the form as a hidden field, so it is still known after a failed attempt.
QByteArray LoginPageHtml::loginForm(const QString& redirectUrl, const QString& userName, bool askCaptcha,
                                    const QString& message, const QString& captchaCode) {
    QString body = QStringLiteral("<h3>淘宝会员登录</h3>");
    if (!message.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(message));
    // Browsers do not submit a disabled input, so TPL_password is missing from the posted form
    // until the checkbox is cleared. The script on the checkbox ties the two together.
    body +=
        QStringLiteral(
            "<form method=\"post\" action=\"/member/login.jhtml\">"
            "<input type=\"hidden\" name=\"redirectURL\" value=\"%1\">"
            "<p>会员名 <input name=\"TPL_username\" id=\"TPL_username\" value=\"%2\"></p>"
            // Ticked, the page wants its security control; unticked it offers the plain password box.
            "<p><label><input type=\"checkbox\" name=\"J_SafeLoginCheck\" id=\"J_SafeLoginCheck\" checked "
            "onclick=\"document.getElementById('TPL_password').disabled = this.checked;\"> 安全控件登录"
            "</label></p>"
            "<p>密码 <input type=\"password\" name=\"TPL_password\" id=\"TPL_password\" disabled></p>")
            .arg(escaped(redirectUrl), escaped(userName));
    // The hidden need_checkcode tells the login handler that this form asked for a captcha. A form
    // without it is judged by name and password alone.
    if (askCaptcha) {
        body +=
            QStringLiteral("<p>请输入验证码 <input name=\"TPL_checkcode\" id=\"TPL_checkcode\" size=\"6\"> "
                           "<span class=\"code\" id=\"J_CheckCodeImg\">%1</span></p>"
                           "<input type=\"hidden\" name=\"need_checkcode\" value=\"1\">")
                .arg(escaped(captchaCode));
    }
    body += QStringLiteral("<p><button type=\"submit\" id=\"J_SubmitStatic\">登 录</button></p></form>");
    return page(QStringLiteral("淘宝网 - 会员登录"), body);
}

// The message is empty when the page is first shown and filled when it is shown again after a
// blank code.
QByteArray LoginPageHtml::phoneCheck(const Return& back, const QString& message) {
    QString body =
        QStringLiteral("<h3>安全验证</h3><p>为了你的帐号安全,本次登录需要二次验证:请确认手机有效性。</p>"
                       "<p>校验码已发送到你的手机 138****0571。</p>");
    if (!message.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(escaped(message));
    body += QStringLiteral("<form method=\"post\" action=\"/container/phone-check\">%1"
                           "<p>校验码 <input name=\"phone_code\" id=\"J_PhoneCode\" size=\"8\"> "
                           "<button type=\"submit\" id=\"J_PhoneSubmit\">确定</button></p></form>")
                .arg(returnFields(back));
    return page(QStringLiteral("安全验证"), body);
}

// The placeholders are the app key, an optional extra list entry and the hidden fields. The entry
// about prices appears only if the scope text contains "item"; otherwise an empty string takes its
// place.
QByteArray LoginPageHtml::consent(const Return& back) {
    return page(
        QStringLiteral("授权确认"),
        QStringLiteral("<h3>授权确认</h3><p>应用 %1 申请使用你的淘宝帐号。您授权后，此应用可以:</p>"
                       "<ul><li>读取你店铺的商品信息</li><li>修改你店铺商品的库存和上下架状态</li>%2</ul>"
                       "<form method=\"post\" action=\"/container/consent\">%3"
                       "<p><button type=\"submit\" id=\"J_Authorize\">授权</button></p></form>")
            .arg(escaped(back.appKey),
                 back.scope.contains(QLatin1String("item")) ? QStringLiteral("<li>修改你店铺商品的价格</li>")
                                                            : QString(),
                 returnFields(back)));
}

// Both values are escaped, while the "error=" and "error_description=" in front of them stay
// literal for a program that searches the page.
QByteArray LoginPageHtml::containerError(const QString& error, const QString& description) {
    return page(QStringLiteral("授权失败"),
                QStringLiteral("<h3>授权失败</h3><p>error=%1</p><p>error_description=%2</p>")
                    .arg(escaped(error), escaped(description)));
}

QByteArray LoginPageHtml::result(const QString& appKey, const QString& nick, const QString& sessionKey,
                                 bool withSession) {
    // The nick is wrapped as "visitor_nick=NICK&iframe=1" and Base64-encoded from its UTF-8 bytes,
    // so non-ASCII names come out as plain ASCII.
    const QString parameters = QString::fromLatin1(
        (QStringLiteral("visitor_nick=") + nick + QStringLiteral("&iframe=1")).toUtf8().toBase64());
    // The sign is the Base64 form of the raw 16-byte MD5 digest, 24 characters long, and not of
    // its hex text. It is computed over app key, encoded parameters and session key joined without
    // separators, and covers the session key even when withSession is false.
    const QString sign = QString::fromLatin1(
        QCryptographicHash::hash((appKey + parameters + sessionKey).toUtf8(), QCryptographicHash::Md5)
            .toBase64());
    // The parts are not percent-encoded, so "+", "/" and "=" from Base64 appear as they are. The
    // session key comes before top_sign, which means that an "&" marks its end.
    QString text = QStringLiteral("top_appkey=") + appKey + QStringLiteral("&top_parameters=") + parameters;
    if (withSession)
        text += QStringLiteral("&top_session=") + sessionKey;
    text += QStringLiteral("&top_sign=") + sign;
    return (QStringLiteral("<html><head><meta charset=\"utf-8\"><title>授权结果</title></head><body><PRE>") +
            text + QStringLiteral("</PRE></body></html>\n"))
        .toUtf8();
}
