// The standard dialogs the program shows (message boxes, the text input of "新建分组") speak
// Chinese on every button, from Qt's own translations.
#include "widgets/QtDialogs.h"
#include "widgets/QtTranslations.h"
#include "widgets/SortableList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractFileIconProvider>
#include <QAbstractProxyModel>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// The texts of the buttons of the modal dialog that opens next, read while it is shown; then it
// is closed.
QStringList buttonsOfNextDialog(const std::function<void()>& open) {
    // The modal dialog blocks inside open(), so the timer is armed first and its lambda runs in
    // the dialog's own event loop. open() returns only after that lambda has closed the dialog,
    // which keeps the captured locals alive while it uses them.
    QStringList texts;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        // The search goes down through nested widgets, so buttons inside a button box are found
        // too.
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts << button->text();
        // Styles place buttons in different orders, so the texts are compared sorted. Sorting goes
        // by character code: 取消, then 否, 是 and 确定, which is why the expected lists below stand in
        // that order.
        texts.sort();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    open();
    return texts;
}
} // namespace

// The modal tests share one pattern: a zero timer is set, then the blocking call is made, and the
// timer's lambda acts on the dialog from inside that call.
class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtonsSpeakChinese_data();
    void standardButtonsSpeakChinese();
    void fileDialogSpeaksChinese();
    void enterAnswersTheDefault_data();
    void enterAnswersTheDefault();
    void listsSortByTheClickedColumn_data();
    void listsSortByTheClickedColumn();
};

void DialogsTest::initTestCase() {
    // Qt Test runs this once before the other slots and does not go on to them if it fails, so a
    // missing translation package shows as one clear message.
    QVERIFY2(installQtChineseTexts(qApp), "Qt's Chinese translations (qt6-translations-l10n) are not installed");
}

void DialogsTest::standardButtonsSpeakChinese_data() {
    QTest::addColumn<int>("buttons"); // -1: the text input
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ok") << int(DialogButtons::Ok) << QStringList{"确定"};
    QTest::newRow("ok cancel") << int(DialogButtons::OkCancel) << QStringList{"取消", "确定"};
    // A button's text keeps its mnemonic mark, so the expected value holds the ampersand as well.
    QTest::newRow("yes no") << int(DialogButtons::YesNo) << QStringList{"否(&N)", "是(&Y)"};
    QTest::newRow("yes no cancel") << int(DialogButtons::YesNoCancel) << QStringList{"取消", "否(&N)", "是(&Y)"};
    QTest::newRow("text input") << -1 << QStringList{"取消", "确定"};
}

void DialogsTest::standardButtonsSpeakChinese() {
    QFETCH(int, buttons);
    QFETCH(QStringList, expected);
    QtDialogs dialogs;
    const QStringList shown = buttonsOfNextDialog([&] {
        // A negative value must not reach the cast to DialogButtons below; it selects the text
        // input instead.
        if (buttons < 0)
            dialogs.input(QStringLiteral("新建分组"), QStringLiteral("请输入组名"), QString());
        else
            dialogs.message(QStringLiteral("提示"), DialogIcon::Question, QStringLiteral("是否继续?"),
                            DialogButtons(buttons));
    });
    QCOMPARE(shown, expected);
}

// The file dialog's details: a folder's type, which Qt's own translations leave in English, and,
// on a machine without a language of its own, the files' dates.
void DialogsTest::fileDialogSpeaksChinese() {
    QAbstractFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("文件夹"));
    // Section 3 of the file system model is the modification date, the same column the rows are
    // read from further down.
    QCOMPARE(QFileSystemModel().headerData(3, Qt::Horizontal).toString(), QStringLiteral("修改日期"));
    // The two checks above hold for any system language and have already run here; only the date
    // check is skipped.
    if (QLocale::system().language() != QLocale::C)
        QSKIP("the machine has a language of its own: its file dialog dates files its way");
    // The locale has to be set before the dialog is opened, as the dates are formatted while its
    // rows are read.
    preferChineseLocale();
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("库存.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime modified = QFileInfo(file).lastModified();
    QString shown;
    QTimer::singleShot(0, [&] {
        QFileDialog* dialog = nullptr;
        // The assignment inside the condition keeps the dialog once it appears. The cast gives
        // null for any other modal widget, so the wait goes on until a Qt file dialog is active or
        // five seconds have passed.
        QTest::qWaitFor([&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000);
        if (!dialog)
            return;
        dialog->setDirectory(folder.path());
        QAbstractProxyModel* files = dialog->proxyModel();
        auto* source = files ? qobject_cast<QFileSystemModel*>(files->sourceModel()) : nullptr;
        if (!source)
            return;
        // The model lists a folder in the background, so the new file's row may come late. The
        // root is mapped to the proxy again on each try, because rows and indexes are asked of the
        // proxy, not of the source model.
        QTest::qWaitFor([&] {
            const QModelIndex root = files->mapFromSource(source->index(folder.path()));
            for (int row = 0; row < files->rowCount(root); ++row) {
                if (files->index(row, 0, root).data().toString() == QStringLiteral("库存.csv"))
                    shown = files->index(row, 3, root).data().toString();
            }
            return !shown.isEmpty();
        }, 5000);
        dialog->reject();
    });
    QtDialogs().openFileName(QStringLiteral("导入商品库存列表"), QStringLiteral("csv格式(*.csv *.txt)"));
    // If the file never turns up in the list, shown is still empty and this comparison fails.
    QCOMPARE(shown, QLocale(QLocale::Chinese, QLocale::China).toString(modified, QLocale::ShortFormat));
}

void DialogsTest::enterAnswersTheDefault_data() {
    QTest::addColumn<int>("buttons"); // -1: the question with ticks
    QTest::addColumn<bool>("yes");
    QTest::newRow("an ordinary question") << int(DialogButtons::YesNo) << true;
    QTest::newRow("a question that sends or deletes much") << int(DialogButtons::YesNoSafe) << false;
    QTest::newRow("the question with ticks (undo)") << -1 << false;
}

// Enter on a question gives its default answer: "否" where a yes would send many changes or
// delete data.
void DialogsTest::enterAnswersTheDefault() {
    QFETCH(int, buttons);
    QFETCH(bool, yes);
    QtDialogs dialogs;
    QTimer::singleShot(0, [] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        // The key goes to the dialog itself, not to a chosen button, so the dialog's default
        // button decides the answer.
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    bool answeredYes = false;
    // The question with ticks returns an optional; an empty one means it was not confirmed.
    if (buttons < 0)
        answeredYes = dialogs.askWithTicks(QStringLiteral("提示"), QStringLiteral("是否撤销?"), {QStringLiteral("一行")})
                          .has_value();
    else
        answeredYes = dialogs.message(QStringLiteral("提示"), DialogIcon::Warning, QStringLiteral("是否仍要上传?"),
                                      DialogButtons(buttons)) == DialogAnswer::Yes;
    QCOMPARE(answeredYes, yes);
}

// The slots defined below still run, since Qt Test takes them from the class declaration.
QTEST_MAIN(DialogsTest)
void DialogsTest::listsSortByTheClickedColumn_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("sorted");
    // Sorted as plain text these would read -3, 0, 10, 100, 9; the expected order needs their
    // numeric values.
    QTest::newRow("quantities") << QStringList{"10", "9", "-3", "0", "100"} << QStringList{"-3", "0", "9", "10", "100"};
    QTest::newRow("prices") << QStringList{"59.00", "9.90", "120.5"} << QStringList{"9.90", "59.00", "120.5"};
    // The digits inside a text count as a number: 1, 9, 10. A plain text order would put UP10
    // before UP9.
    QTest::newRow("codes with numbers in them") << QStringList{"UP10", "UP9", "UP01"} << QStringList{"UP01", "UP9", "UP10"};
    QTest::newRow("numbers before texts") << QStringList{"失败", "3", "成功"} << QStringList{"3", "成功", "失败"};
}

// The journal, the preview and the check lists: until a header is clicked the rows keep their
// order; then numbers sort as numbers and texts in Chinese order (by pinyin: 成 cheng, 失 shi).
void DialogsTest::listsSortByTheClickedColumn() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, sorted);
    QTreeWidget list;
    // The list is the item's parent and deletes it, so the pointer need not be kept.
    for (const QString& text : added)
        new SortableItem(&list, {text});
    EnableColumnSorting(&list);
    auto shown = [&list] {
        QStringList texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts << list.topLevelItem(i)->text(0);
        return texts;
    };
    QCOMPARE(shown(), added);
    list.show();
    // The header must be laid out before its section position and height can be used for the
    // click.
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QHeaderView* header = list.header();
    const QPoint onTheHeader(header->sectionViewportPosition(0) + 5, header->height() / 2);
    // A header is a scroll area, so mouse events have to go to its viewport.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onTheHeader);
    QCOMPARE(shown(), sorted);
    // A second click on the same section turns the order round. Plain reversal gives the expected
    // list because no data row holds two equal values.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onTheHeader);
    std::reverse(sorted.begin(), sorted.end());
    QCOMPARE(shown(), sorted);
}

#include "tst_dialogs.moc"
