#pragma once
// The runner's command line:
//   orvello-sync --program-folder DIR --account NAME [--once | --interval MINUTES] [--dry-run]
//                [--json] [--sandbox HOST:PORT]
// The interval has the desktop plan's minimum (SyncPlanSettings::kFewestMinutes).
#include <QString>
#include <QStringList>
#include <optional>

struct RunnerOptions {
    QString programFolder;
    QString account;
    int intervalMinutes = 0; // 0: one cycle (--once)
    bool dryRun = false;
    bool json = false;
    QString sandboxHost; // every server address on a local sandbox platform
};

// The options, or nothing with the reason in `error` (empty for --help, which wants the usage).
std::optional<RunnerOptions> ParseRunnerOptions(const QStringList& arguments, QString& error);

inline const QString kRunnerUsage = QStringLiteral(
    "用法: orvello-sync --program-folder 目录 --account 店铺账户 [--once | --interval 分钟] [--dry-run] [--json]\n"
    "                    [--sandbox 主机:端口]\n"
    "  --program-folder 目录  桌面程序的程序目录(数据库和设置文件所在)\n"
    "  --account 店铺账户     要同步的店铺账户(须在桌面程序中勾选\"允许无人值守运行\"并登录过)\n"
    "  --once                 只运行一次同步(默认)\n"
    "  --interval 分钟        每隔这么多分钟运行一次,直到停止(5 至 1440 分钟)\n"
    "  --dry-run              只列出将要上传的库存,不发送\n"
    "  --json                 每个事件输出一行 JSON\n"
    "  --sandbox 主机:端口    连接本机沙箱平台(演示和测试)\n"
    "提醒: 按桌面程序\"提醒设置\"发送到群机器人; 每个提醒输出一个 alert 事件(预览时不发送)\n"
    "退出码: 0 完成, 1 失败, 2 被大量变更检查阻止, 3 需要重新登录, 4 参数或数据库错误,\n"
    "        5 完成但有增量结果未知的SKU(请在\"同步记录\"中核对)\n");
