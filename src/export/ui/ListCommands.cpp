/*
 * Takes an export from the file choice to the closing message, and hands texts and links to the
 * desktop. ExportRows() chains ChooseExportFile() and WriteExportFile(), and asks textAt for cells
 * only once a path is known. An empty path stands for a cancelled dialog throughout.
 */
#include "export/ui/ListCommands.h"

#include "common/AppSettings.h"
#include "common/Clock.h"
#include "common/Dialogs.h"
#include "export/CsvWriter.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrlQuery>
#include <numeric>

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

void ExportRows(const QString& prefix, const QStringList& captions, const QList<int>& rows,
                const std::function<QString(int row, int column)>& textAt, const QString& doneMessage) {
    const QString path = ChooseExportFile(prefix);
    if (path.isEmpty())
        return;
    QList<QStringList> records{captions};
    records.reserve(rows.size() + 1);
    for (int r : rows) {
        QStringList texts;
        // The captions set the column count, so each record has as many fields as the first one,
        // and textAt must answer for each of those columns.
        for (int c = 0; c < captions.size(); ++c)
            texts << textAt(r, c);
        records << texts;
    }
    if (WriteExportFile(path, records))
        showInfo(doneMessage);
}

QList<int> AllRows(int count) {
    QList<int> rows(count);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

void CopyLines(QStringList texts) {
    // Only leading empty texts go; later ones stay as blank lines, so "", "A", "", "B" is copied
    // as A, a blank line and B.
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
    // Replaces any query the stored prefix already has, so the page carries the id alone.
    page.setQuery(query);
    return page;
}

void OpenWebPage(const QUrl& page) {
    if (page.isValid() && (page.scheme() == QLatin1String("http") || page.scheme() == QLatin1String("https")))
        QDesktopServices::openUrl(page);
}
