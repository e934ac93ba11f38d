// The standard dialogs the program shows (message boxes, the text input of "新建分组") speak
// Chinese on every button, from Qt's own translations.
#include "widgets/QtDialogs.h"
#include "widgets/QtTranslations.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace {
// The texts of the buttons of the modal dialog that opens next, read while it is shown; then it
// is closed.
QStringList buttonsOfNextDialog(const std::function<void()>& open) {
    QStringList texts;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(QApplication::activeModalWidget());
        QWidget* dialog = QApplication::activeModalWidget();
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            texts << button->text();
        texts.sort();
        qobject_cast<QDialog*>(dialog)->reject();
    });
    open();
    return texts;
}
} // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void standardButtonsSpeakChinese_data();
    void standardButtonsSpeakChinese();
    void enterAnswersTheDefault_data();
    void enterAnswersTheDefault();
};

void DialogsTest::initTestCase() {
    QVERIFY2(installQtChineseTexts(qApp), "Qt's Chinese translations (qt6-translations-l10n) are not installed");
}

void DialogsTest::standardButtonsSpeakChinese_data() {
    QTest::addColumn<int>("buttons"); // -1: the text input
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("ok") << int(DialogButtons::Ok) << QStringList{"确定"};
    QTest::newRow("ok cancel") << int(DialogButtons::OkCancel) << QStringList{"取消", "确定"};
    QTest::newRow("yes no") << int(DialogButtons::YesNo) << QStringList{"否(&N)", "是(&Y)"};
    QTest::newRow("yes no cancel") << int(DialogButtons::YesNoCancel) << QStringList{"取消", "否(&N)", "是(&Y)"};
    QTest::newRow("text input") << -1 << QStringList{"取消", "确定"};
}

void DialogsTest::standardButtonsSpeakChinese() {
    QFETCH(int, buttons);
    QFETCH(QStringList, expected);
    QtDialogs dialogs;
    const QStringList shown = buttonsOfNextDialog([&] {
        if (buttons < 0)
            dialogs.input(QStringLiteral("新建分组"), QStringLiteral("请输入组名"), QString());
        else
            dialogs.message(QStringLiteral("提示"), DialogIcon::Question, QStringLiteral("是否继续?"),
                            DialogButtons(buttons));
    });
    QCOMPARE(shown, expected);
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
        QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Return);
    });
    bool answeredYes = false;
    if (buttons < 0)
        answeredYes = dialogs.askWithTicks(QStringLiteral("提示"), QStringLiteral("是否撤销?"), {QStringLiteral("一行")})
                          .has_value();
    else
        answeredYes = dialogs.message(QStringLiteral("提示"), DialogIcon::Warning, QStringLiteral("是否仍要上传?"),
                                      DialogButtons(buttons)) == DialogAnswer::Yes;
    QCOMPARE(answeredYes, yes);
}

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
