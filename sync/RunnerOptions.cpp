/*
 * Reads the arguments once from left to right into a RunnerOptions and gives up at the first one
 * it cannot take. Rules that concern several options together are checked after the loop, when
 * their order no longer matters.
 */
#include "RunnerOptions.h"

#include "syncplan/SyncPlanSettings.h"

namespace {
constexpr int kLongestIntervalMinutes = 24 * 60;
} // namespace

std::optional<RunnerOptions> ParseRunnerOptions(const QStringList& arguments, QString& error) {
    RunnerOptions options;
    bool once = false;
    bool interval = false;
    // Argument 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& name = arguments.at(i);
        // Takes the next argument as the value and moves `i` past it. One that starts with "--"
        // counts as a missing value: `--account --once` is reported instead of naming an account
        // "--once".
        const auto valueOf = [&](QString& into) {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QLatin1String("--"))) {
                error = name + QStringLiteral(" 缺少参数值");
                return false;
            }
            into = arguments.at(++i);
            return true;
        };
        QString minutes;
        if (name == u"--help" || name == u"-h") {
            error.clear();
            return std::nullopt;
        } else if (name == u"--program-folder") {
            if (!valueOf(options.programFolder))
                return std::nullopt;
        } else if (name == u"--account") {
            if (!valueOf(options.account))
                return std::nullopt;
        } else if (name == u"--sandbox") {
            if (!valueOf(options.sandboxHost))
                return std::nullopt;
        } else if (name == u"--interval") {
            if (!valueOf(minutes))
                return std::nullopt;
            bool ok = false;
            // Text that is no number gives 0 with `ok` false. Both limits are allowed values: 1440
            // passes, 1441 is refused.
            options.intervalMinutes = minutes.toInt(&ok);
            // The desktop plan's minimum: the platform's call limits are the same for both.
            if (!ok || options.intervalMinutes < SyncPlanSettings::kFewestMinutes ||
                options.intervalMinutes > kLongestIntervalMinutes) {
                error = QStringLiteral("--interval 须为 %1 至 %2 之间的分钟数")
                            .arg(SyncPlanSettings::kFewestMinutes)
                            .arg(kLongestIntervalMinutes);
                return std::nullopt;
            }
            interval = true;
        } else if (name == u"--once") {
            once = true;
        } else if (name == u"--dry-run") {
            options.dryRun = true;
        } else if (name == u"--json") {
            options.json = true;
        } else {
            error = QStringLiteral("未知参数: ") + name;
            return std::nullopt;
        }
    }
    // With neither option given, intervalMinutes stays 0, which means one cycle.
    if (once && interval) {
        error = QStringLiteral("--once 和 --interval 只能选一个");
        return std::nullopt;
    }
    // Trimmed for the test only: blanks around a real value are kept as typed.
    if (options.programFolder.trimmed().isEmpty() || options.account.trimmed().isEmpty()) {
        error = QStringLiteral("须给出 --program-folder 和 --account");
        return std::nullopt;
    }
    return options;
}
