#include "widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {
// Texts of the file dialog that Qt's Chinese translations leave in English: the type of a folder
// or drive in the details view.
class FileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        (void)disambiguation, (void)n;
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return QString();
        static const QHash<QByteArray, QString> texts{{"Folder", QStringLiteral("文件夹")},
                                                      {"File Folder", QStringLiteral("文件夹")},
                                                      {"Drive", QStringLiteral("驱动器")},
                                                      {"Shortcut", QStringLiteral("快捷方式")},
                                                      {"File", QStringLiteral("文件")},
                                                      {"%1 File", QStringLiteral("%1 文件")},
                                                      {"Unknown", QStringLiteral("未知")}};
        return texts.value(QByteArray(source));
    }
    bool isEmpty() const override { return false; }
};
} // namespace

bool installQtChineseTexts(QCoreApplication* app) {
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    // Installed first, so searched after Qt's own.
    QCoreApplication::installTranslator(new FileDialogTexts(app));
    auto* translator = new QTranslator(app);
    // "qt_zh_CN" names the translations of every Qt module that has them.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

void preferChineseLocale() {
    // A machine without a language of its own ("C") would name file types in English.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}
