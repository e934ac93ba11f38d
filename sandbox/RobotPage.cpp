/*
 * Builds the page of received robot messages as one HTML string. robotMessagesPage walks the log
 * from its newest end and has row format each entry, which in turn asks outcome for the last cell.
 * Token, content and answer text pass through escaped before they enter the markup.
 */
#include "RobotPage.h"

namespace {

constexpr int ShownMessages = 200;
constexpr int ReloadSeconds = 3;

// Adds the apostrophe, which toHtmlEscaped leaves alone, so the result also fits inside a
// single-quoted attribute.
QString escaped(const QString& text) {
    return text.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

QString outcome(const RobotMessage& message) {
    if (message.accepted)
        return QStringLiteral("<span class=\"ok\">已接收</span>");
    // Tested before the code: status 0 means that no answer went out, whatever code is stored.
    if (message.status == 0)
        return QStringLiteral("<span class=\"no\">连接被断开，没有应答</span>");
    if (message.code)
        return QStringLiteral("<span class=\"no\">拒绝 %1 %2</span>")
            .arg(QString::number(*message.code), escaped(message.msg));
    return QStringLiteral("<span class=\"no\">HTTP %1 %2</span>")
        .arg(QString::number(message.status), escaped(message.msg));
}

QString row(const RobotMessage& message) {
    const QString content = message.text.isEmpty() ? QString::fromUtf8(message.body) : message.text;
    // All values go into one arg call, which fills the places in a single pass; with chained calls
    // a "%5" typed in a message would be replaced too.
    return QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"text\">%4</td><td>%5</td>"
                          "<td>%6</td></tr>\n")
        .arg(message.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), chatRobotCaption(message.kind),
             escaped(message.token), escaped(content),
             message.isSigned ? QStringLiteral("已签名") : QStringLiteral("未签名"), outcome(message));
}

} // namespace

QByteArray robotMessagesPage(const RobotMessageLog& log) {
    QString rows;
    int shown = 0;
    const std::deque<RobotMessage>& messages = log.all();
    for (auto it = messages.rbegin(); it != messages.rend() && shown < ShownMessages; ++it, ++shown)
        rows += row(*it);
    if (rows.isEmpty())
        rows = QStringLiteral("<tr><td colspan=\"6\">还没有收到消息</td></tr>\n");
    // arg works on the head alone, before the rows are joined on, so a "%1" in a message stays as
    // it is.
    return (QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                           "<meta http-equiv=\"refresh\" content=\"%1\"><title>机器人收到的消息</title>\n"
                           "<style>body{font:13px sans-serif;margin:8px}table{border-collapse:collapse}"
                           "td,th{border:1px solid #ccc;padding:4px 8px;text-align:left;vertical-align:top}"
                           ".text{white-space:pre-wrap;max-width:40em}.ok{color:#080}.no{color:#c00}"
                           "</style></head>\n<body><h3>机器人收到的消息</h3>\n<table>\n"
                           "<tr><th>时间</th><th>机器人</th><th>标识</th><th>内容</th><th>签名</th>"
                           "<th>结果</th></tr>\n")
                .arg(ReloadSeconds) +
            rows + QStringLiteral("</table></body></html>\n"))
        .toUtf8();
}
