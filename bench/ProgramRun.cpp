/*
 * Runs the program as a child process and measures it two ways: lines on its standard output mark
 * the stages of its start, and /proc gives its memory and CPU. startAndWaitUntilFilled comes
 * first, as it starts both the clock and the process. The /proc figures are read at the moment of
 * the call, so they need the child still running.
 */
#include "bench/ProgramRun.h"

#include <QFile>
#include <QProcessEnvironment>
#include <unistd.h>

namespace {
constexpr int kLongestWaitMs = 60000;

// An unreadable file gives an empty array, which the callers turn into 0.
QByteArray procFile(qint64 pid, const char* name) {
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

ProgramRun::ProgramRun(const QString& programFolder) : folder(programFolder) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
}

ProgramRun::~ProgramRun() {
    process.kill();
    process.waitForFinished();
}

// The limit counts from the start of the clock, not per line: after 45 s, at most 15 s are left.
// The loop is needed because the data that arrives may be only part of a line.
QString ProgramRun::waitForLine() {
    while (!process.canReadLine()) {
        const qint64 left = kLongestWaitMs - clock.elapsed();
        if (left <= 0 || !process.waitForReadyRead(int(left)))
            qFatal("the program did not report its start (%s)", qPrintable(process.errorString()));
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void ProgramRun::startAndWaitUntilFilled() {
    clock.start();
    process.start(QStringLiteral(ORVELLO_PROGRAM_PATH),
                  {QStringLiteral("--program-folder"), folder, QStringLiteral("--report-start")});
    if (!process.waitForStarted())
        qFatal("the program did not start: %s", qPrintable(process.errorString()));
    for (;;) {
        const QString line = waitForLine();
        const double at = clock.nsecsElapsed() / 1e6;
        if (line == QLatin1String("shown"))
            shown = at;
        else if (line.startsWith(QLatin1String("filled "))) {
            filled = at;
            // The rest of the line after the first space is the stall, so "filled 12.5" gives
            // 12.5.
            stall = line.section(u' ', 1).toDouble();
            return;
        }
    }
}

qint64 ProgramRun::statusBytes(const QByteArray& field) const {
    for (const QByteArray& line : procFile(process.processId(), "status").split('\n')) {
        // The kernel gives these fields in kB: "VmHWM: 1234 kB" becomes 1234 × 1024 = 1263616
        // bytes.
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

qint64 ProgramRun::peakBytes() const {
    return statusBytes("VmHWM:");
}

qint64 ProgramRun::residentBytes() const {
    return statusBytes("VmRSS:");
}

double ProgramRun::cpuSeconds() const {
    // Fields after the command's closing parenthesis: state is the 3rd, utime the 14th, stime the 15th.
    const QByteArray stat = procFile(process.processId(), "stat");
    // The command may itself hold spaces or parentheses, hence the last one. Index 0 is then the
    // 3rd field, so the 14th is at 11.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return (fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
