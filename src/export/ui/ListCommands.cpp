#include "export/ui/ListCommands.h"

#include "common/AppSettings.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "export/CsvWriter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrlQuery>

QString ChooseExportFile(const QString& prefix) {
    const QString suggested = prefix + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss"));
    return WithCsvExtension(Dialogs::instance().saveFileName(QStringLiteral("另存为"), suggested, kCsvFileFilter));
}

bool WriteExportFile(const QString& path, const QList<QStringList>& records) {
    QString error;
    if (WriteCsvFile(path, records, &error))
        return true;
    showUnexpectedError(error);
    return false;
}

void CopyLines(QStringList texts) {
    while (!texts.isEmpty() && texts.first().isEmpty())
        texts.removeFirst();
    const QString text = texts.join(QStringLiteral("\r\n"));
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

QUrl ItemPageUrl(const QString& numIid) {
    QUrl page(AppSettings::value(Setting::TaobaoItemPrefix));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), numIid);
    page.setQuery(query);
    return page;
}

void OpenWebPage(const QUrl& page) {
    if (page.isValid() && (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(page);
}
