/*
 * Reads the sandbox and demo options of the command line into a DemoSetup and applies them in two
 * steps, first the server route, then the rows in the open store. The store step rewrites the
 * sandbox host at every call, while the account, its choice, the links and the alert robot are
 * added just where nothing of the kind is there yet. An SqlError ends that step at the statement
 * that threw and is shown.
 */
#include "app/DemoSetup.h"

#include "accounts/AccountPassword.h"
#include "accounts/AccountStore.h"
#include "alerts/AlertSettings.h"
#include "common/SandboxRoute.h"
#include "common/Dialogs.h"
#include "links/LinkGroups.h"
#include "links/LinkMode.h"
#include "links/PastedLinks.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QFile>
#include <QStringList>

namespace {
// The links of `file` in a new group of the mode, the only group ticked; nothing when the mode
// already has links (a demo that was set up before keeps what the user did with it).
void addReadyLinks(int mode, const QString& groupName, const QString& file) {
    if (file.isEmpty())
        return;
    if (scalarSql(appDb(), QStringLiteral("select count(*) from TB_URL where Tag=?"), {mode}).toInt() > 0)
        return;
    QFile links(file);
    if (!links.open(QIODevice::ReadOnly | QIODevice::Text)) {
        showUnexpectedError(file + QStringLiteral(": ") + links.errorString());
        return;
    }
    // The file is read before the group is made, so one that cannot be opened leaves no empty
    // group behind.
    const QStringList lines = LinkLinesOf(QString::fromUtf8(links.readAll()));
    LinkGroups groups(appDb(), mode);
    if (!groups.exists(groupName))
        groups.create(groupName);
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    InsertLinkLines(appDb(), mode, groups.keyOf(groupName), lines,
                    [&](const QString& line) { return ItemIdOfLine(line, prefixes); });
    groups.storeFilter({groupName});
}

// A ready demo sends its alerts to the sandbox's 钉钉 robot, whose messages the sandbox lists at
// http://HOST/robot/; a demo whose robots were set up before keeps them.
void addDemoRobot(const QString& host) {
    // The whole settings are read, one robot is replaced and all is written back, so the other
    // settings stay as they were.
    AlertSettings settings = ReadAlertSettings(appDb());
    for (const RobotSetting& robot : std::as_const(settings.robots))
        if (!robot.address.isEmpty())
            return;
    settings.robot(RobotKind::DingTalk) = {
        RobotKind::DingTalk, true, QStringLiteral("http://%1/robot/dingtalk/send?access_token=demo").arg(host), {}};
    if (const QString problem = WriteAlertSettings(appDb(), settings); !problem.isEmpty())
        showWarning(problem);
}

// The word after the first `name`, or an empty string when the name is missing or comes last: with
// three arguments and the name at index 2, 2 + 1 < 3 fails. The word is taken as it stands, even
// if it begins with dashes.
QString argumentAfter(const QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}
} // namespace

DemoSetup DemoSetup::fromArguments(const QStringList& arguments) {
    DemoSetup demo;
    demo.sandboxHost = argumentAfter(arguments, QStringLiteral("--sandbox"));
    demo.accountName = argumentAfter(arguments, QStringLiteral("--demo-account"));
    demo.accountPassword = argumentAfter(arguments, QStringLiteral("--demo-password"));
    demo.readyTargetLinks = argumentAfter(arguments, QStringLiteral("--demo-target-links"));
    demo.readySourceLinks = argumentAfter(arguments, QStringLiteral("--demo-source-links"));
    return demo;
}

void DemoSetup::applySettings() const {
    RouteToSandbox(sandboxHost);
}

void DemoSetup::applyToStore() const {
    try {
        // Stands before every check below, as the port may differ from the last run's.
        runSql(appDb(), QStringLiteral("update _AppKey set IP=?"), {sandboxHost});
        if (accountName.isEmpty())
            return;
        AccountStore store(appDb());
        // An empty optional means the question was not settled, and then nothing is added either.
        const std::optional<bool> taken = store.nameTaken(accountName);
        if (taken && !*taken) {
            // The password goes into the store in its protected form; if protecting it fails, the
            // account is not added.
            const ProtectResult stored = ProtectPassword(accountPassword);
            if (stored.failure == ProtectResult::Failure::None)
                store.add(accountName, stored.stored, QStringLiteral("演示店铺(本机沙箱)"));
        }
        if (GetParameter(Parameter::LastAccount).trimmed().isEmpty())
            SetParameter(Parameter::LastAccount, accountName);
        addReadyLinks(LinkMode::Target, QStringLiteral("我的店铺"), readyTargetLinks);
        addReadyLinks(LinkMode::Source, QStringLiteral("织语服饰批发"), readySourceLinks);
        if (!readyTargetLinks.isEmpty())
            addDemoRobot(sandboxHost);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}
