// The merchant-code tools of the link window, one table: each row sets up one link, selects it,
// runs one tool through the context menu and checks what was asked, stored and shown.
#include "fixtures/LinkWindowFixture.h"
#include "store/ParameterStore.h"

namespace {
// Caption expected on the scripted questions and warnings of this table; the input box has a
// caption of its own, checked at the end of tools().
const QString kHint = QStringLiteral("提示");
// Address of the subject link. tools() gives that link only the item id 9 and no address, so this
// is also the form an address takes when none is set.
const QString kSubjectUrl = QStringLiteral("http://item.taobao.com/item.htm?id=9");
// Rows put "?" before this text to have it answered yes. The wording states the rule the title
// rows try out: read from right to left and stop at the first character that is not a letter, a
// digit, "-", "_", "/" or a blank.
const QString kTitleQuestion =
    QStringLiteral("是否要 选中项自动截取标题中商家编码 ?\r\n(软件处理逻辑：自动根据标题从右到左进行识别"
                   "是否为字母、数字及- _ / 空格，如遇到非以上内容即结束)");
} // namespace

// Qt Test finds the private slots by name and pairs tools() with tools_data(), so tools() runs
// once per row, each time with a window harness of its own.
class SourceCodesTest : public QObject {
    Q_OBJECT
private slots:
    void tools_data();
    void tools();
};

// A row streams its twelve values in the order of the addColumn calls. Names and types here must
// agree with the QFETCH lines in tools(), and a new column needs a value in each row.
void SourceCodesTest::tools_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("outerId");
    QTest::addColumn<QString>("outerId2");
    QTest::addColumn<qint64>("key");               // 0: the store's next key
    QTest::addColumn<QStringList>("alsoSelected"); // ids of other links selected with it; "-" selects nothing
    QTest::addColumn<QString>("action");
    QTest::addColumn<QVariant>("input");      // invalid: no input box; a null text: cancelled
    QTest::addColumn<QStringList>("dialogs"); // "?text" answered yes, "-text" answered no, "!text" a warning
    QTest::addColumn<QString>("storedOuterId");
    QTest::addColumn<QString>("storedOuterId2");
    QTest::addColumn<QString>("shown");

    // An empty list still selects the subject link itself; only the list holding "-" leaves the
    // selection empty.
    const QStringList none;
    // Not the same as QVariant(QString()), which is valid but holds a null text and so stands for
    // an input box that is cancelled.
    const QVariant noInput;
    const QString fromTitles = QStringLiteral("codesFromTitlesAction");
    const QString custom = QStringLiteral("customCodeAction");
    // Taking the code from the end of the title.
    QTest::newRow("title: blank, letters, hyphen, digits, slash, digit")
        << 0 << "秋装新款 AB-12/3"
        << ""
        << "" << qint64(0) << none << fromTitles << noInput << QStringList{"?" + kTitleQuestion} << ""
        << "AB-12/3"
        << "AB-12/3";
    // The closing bracket is full-width and outside the allowed characters, yet it does not end
    // the reading when it stands last. What remains is "AB12 ", trimmed to "AB12".
    QTest::newRow("title: code before a blank and a closing bracket")
        << 0 << "连衣裙AB12 ）"
        << ""
        << "" << qint64(0) << none << fromTitles << noInput << QStringList{"?" + kTitleQuestion} << ""
        << "AB12"
        << "AB12";
    // Reading leftwards takes " - 12" and stops at the Chinese character. Trimming removes the
    // leading blank but leaves the hyphen.
    QTest::newRow("title: separators left of the code kept, only blanks trimmed")
        << 0 << "中 - 12"
        << ""
        << "" << qint64(0) << none << fromTitles << noInput << QStringList{"?" + kTitleQuestion} << ""
        << "- 12"
        << "- 12";
    // Blanks and underscores count as part of a code, so " Air Max_90 " is taken as a whole and
    // then trimmed.
    QTest::newRow("title: ASCII words run into the code")
        << 0 << "跑鞋 Air Max_90 "
        << ""
        << "" << qint64(0) << none << fromTitles << noInput << QStringList{"?" + kTitleQuestion} << ""
        << "Air Max_90"
        << "Air Max_90";
    // Behind the closing bracket comes a Chinese character, so nothing is collected. The old
    // custom code is overwritten with empty text, and the row shows empty too although outer_id
    // still holds "DL-9".
    QTest::newRow("title: nothing to take stores empty text")
        << 1 << "纯中文标题（黑色）"
        << "DL-9"
        << "OLD" << qint64(0) << none << fromTitles << noInput << QStringList{"?" + kTitleQuestion} << "DL-9"
        << ""
        << "";
    // With no selection the warning comes instead of the question, and neither code column
    // changes.
    QTest::newRow("title: nothing selected") << 0 << "秋装 AB1"
                                             << ""
                                             << "" << qint64(0) << QStringList{"-"} << fromTitles << noInput
                                             << QStringList{"!请选择要处理的项"} << ""
                                             << ""
                                             << "";
    // Custom codes.
    QTest::newRow("custom: trimmed, stored in both columns")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << none << custom << QVariant(QStringLiteral("  K-1 ")) << QStringList{} << "K-1"
        << "K-1"
        << "K-1";
    // Link 102 holds "TAKEN" and is a source link like the subject. The refusal must leave both
    // columns as they were.
    QTest::newRow("custom: taken by a link of the same mode")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << none << custom << QVariant(QStringLiteral("TAKEN"))
        << QStringList{"!自定义商家编码失败,原因:\"TAKEN\"商家编码已存在."} << "OLD"
        << ""
        << "OLD";
    // Link 200 holds this code but belongs to mode 1, so it does not block a source link: codes
    // need to be unique only within a mode.
    QTest::newRow("custom: taken only by a link of the other mode")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << none << custom << QVariant(QStringLiteral("TGT-TAKEN")) << QStringList{}
        << "TGT-TAKEN"
        << "TGT-TAKEN"
        << "TGT-TAKEN";
    // Key 200 makes the subject take the place of the fixture's link 200, so the only holder of
    // the code is the subject itself. The uniqueness check must not count the link being edited.
    QTest::newRow("custom: the link's own code again")
        << 1 << "卫衣"
        << ""
        << "TGT-TAKEN" << qint64(200) << none << custom << QVariant(QStringLiteral("TGT-TAKEN"))
        << QStringList{} << "TGT-TAKEN"
        << "TGT-TAKEN"
        << "TGT-TAKEN";
    // The text is not null, so the box counts as answered; trimming then leaves nothing, and that
    // is refused with a warning.
    QTest::newRow("custom: blank answer")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << none << custom << QVariant(QStringLiteral("   "))
        << QStringList{"!自定义商家编码不能为空,请重新输入."} << "OLD"
        << ""
        << "OLD";
    // Cancelling differs from a blank answer: no warning follows and nothing is stored.
    QTest::newRow("custom: cancelled")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << none << custom << QVariant(QString()) << QStringList{} << "OLD"
        << ""
        << "OLD";
    // This tool stays silent without a selection: neither an input box nor a warning is scripted.
    QTest::newRow("custom: nothing selected")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(0) << QStringList{"-"} << custom << noInput << QStringList{} << "OLD"
        << ""
        << "OLD";
    // Generated codes.
    QTest::newRow("generate: key 57") << 0 << "卫衣"
                                      << "OLD"
                                      << "" << qint64(57) << none << "generateCodesAction" << noInput
                                      << QStringList{"?是否要将选中的 1 个项批量生成主商家编码?"} << "OLD"
                                      << "VX0000000057"
                                      << "VX0000000057";
    // The code is "VX" and the link's key padded with zeros to ten digits, so key 1 gives
    // VX0000000001. A stored "null" is replaced like any other custom code.
    QTest::newRow("generate: key 1") << 0 << "卫衣"
                                     << "OLD"
                                     << "null" << qint64(1) << none << "generateCodesAction" << noInput
                                     << QStringList{"?是否要将选中的 1 个项批量生成主商家编码?"} << "OLD"
                                     << "VX0000000001"
                                     << "VX0000000001";
    // The leading "-" makes the script answer no, after which the downloaded code is still the one
    // shown.
    QTest::newRow("generate: answered no")
        << 0 << "卫衣"
        << "OLD"
        << "" << qint64(57) << none << "generateCodesAction" << noInput
        << QStringList{"-是否要将选中的 1 个项批量生成主商家编码?"} << "OLD"
        << ""
        << "OLD";
    // Codes of source links with the same title.
    const QString fromSource = QStringLiteral("codesFromSourceTitlesAction");
    // The "?" is already part of this text, unlike kTitleQuestion, to which the rows add it.
    const QString sourceQuestion = QStringLiteral("?是否要将选中的 1 个项-与源标题关联生成自定义商家编码?");
    // Links 100 and 103 share this title with the codes SRC-1 and SRC-2, and the one with the
    // lower key wins. Link 100 also has the downloaded code "X", which its custom code overrides.
    QTest::newRow("source title: the first source link's code")
        << 1 << "源标题甲"
        << "OWN"
        << "" << qint64(0) << none << fromSource << noInput << QStringList{sourceQuestion} << "OWN"
        << "SRC-1"
        << "SRC-1";
    // The old custom code "OLD" is lost even though no source link matches. With outer_id2 empty
    // the row falls back to outer_id.
    QTest::newRow("source title: none found stores empty text, the downloaded code shows")
        << 1 << "无此标题"
        << "OWN"
        << "OLD" << qint64(0) << none << fromSource << noInput << QStringList{sourceQuestion} << "OWN"
        << ""
        << "OWN";
    // Link 101 stores the word "null" as its custom code. It is copied as it stands, and unlike
    // empty text it hides the downloaded code "OWN".
    QTest::newRow("source title: a blanked source code blanks the target too")
        << 1 << "源标题乙"
        << "OWN"
        << "" << qint64(0) << none << fromSource << noInput << QStringList{sourceQuestion} << "OWN"
        << "null"
        << "";
    // Link 200 bears this very title, but the lookup takes in source links only, so the outcome is
    // the same as for an unknown title.
    QTest::newRow("source title: a target link's code is not a source")
        << 1 << "目标标题"
        << "OWN"
        << "" << qint64(0) << none << fromSource << noInput << QStringList{sourceQuestion} << "OWN"
        << ""
        << "OWN";
    // Clearing and blanking.
    QTest::newRow("clear: one link names its address")
        << 0 << "卫衣"
        << "A"
        << "B" << qint64(0) << none << "clearCodesAction" << noInput
        << QStringList{"?是否要对: " + kSubjectUrl + " 进行 \"清除商家编码\" 操作?"} << ""
        << ""
        << "";
    // Link 102 is selected along with the subject, hence the count of 2. It loses its code as
    // well, which is why the last check on link 102 skips this action.
    QTest::newRow("clear: several links are counted")
        << 0 << "卫衣"
        << "A"
        << "B" << qint64(0) << QStringList{"102"} << "clearCodesAction" << noInput
        << QStringList{"?是否要对选中的 2 个项进行 \"清除商家编码\" 操作?"} << ""
        << ""
        << "";
    // The untouched row shows "B": a custom code takes precedence over the downloaded "A".
    QTest::newRow("clear: nothing selected") << 0 << "卫衣"
                                             << "A"
                                             << "B" << qint64(0) << QStringList{"-"} << "clearCodesAction"
                                             << noInput << QStringList{"!请选择要清除的项"} << "A"
                                             << "B"
                                             << "B";
    // Blanking writes the word "null" into outer_id2 and keeps outer_id. Empty text would not do,
    // because then the row would show "A" again.
    QTest::newRow("blank: custom code null, shown empty")
        << 1 << "卫衣"
        << "A"
        << "C" << qint64(0) << none << "blankCodesAction" << noInput
        << QStringList{"?是否要将选中的 1 个项主商家编码设为空?"} << "A"
        << "null"
        << "";
    QTest::newRow("blank: nothing selected")
        << 1 << "卫衣"
        << "A"
        << "" << qint64(0) << QStringList{"-"} << "blankCodesAction" << noInput << QStringList{"!请选择项"} << "A"
        << ""
        << "A";
}

// Runs one row: fill the store, open the window, select, script the expected dialogs, trigger the
// tool, then compare store, row and input box. The script has to be complete before the trigger,
// as the dialogs come up while the tool runs.
void SourceCodesTest::tools() {
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, outerId);
    QFETCH(QString, outerId2);
    QFETCH(qint64, key);
    QFETCH(QStringList, alsoSelected);
    QFETCH(QString, action);
    QFETCH(QVariant, input);
    QFETCH(QStringList, dialogs);
    QFETCH(QString, storedOuterId);
    QFETCH(QString, storedOuterId2);
    QFETCH(QString, shown);

    ScriptedDialogs script;
    DialogRecorder recorder(script);
    LinkWindowHarness h;
    // The groups and links below go into the store, so it has to be open first; a failed QVERIFY
    // leaves the test at once.
    QVERIFY(h.storeOpened());
    const qint64 sourceGroup = addGroup(QStringLiteral("源"), 0);
    // A new store already has one target group, so its key is looked up instead of adding a group.
    const qint64 targetGroup =
        scalarSql(appDb(), QStringLiteral("select Uniqid from TB_Groups where Tag=1")).toLongLong();
    addLink({.tag = 0,
             .group = sourceGroup,
             .numIid = "100",
             .title = "源标题甲",
             .outerId = "X",
             .outerId2 = "SRC-1",
             .uniqid = 100});
    addLink({.tag = 0,
             .group = sourceGroup,
             .numIid = "101",
             .title = "源标题乙",
             .outerId2 = "null",
             .uniqid = 101});
    // Holder of the code "TAKEN", and also the second link in the row that clears several.
    addLink({.tag = 0,
             .group = sourceGroup,
             .numIid = "102",
             .title = "其他",
             .outerId2 = "TAKEN",
             .uniqid = 102});
    // Same title as link 100 but a later key, to show which of two matches supplies the code.
    addLink({.tag = 0,
             .group = sourceGroup,
             .numIid = "103",
             .title = "源标题甲",
             .outerId2 = "SRC-2",
             .uniqid = 103});
    // Left out when the subject itself is to have the key 200.
    if (key != 200)
        addLink({.tag = 1,
                 .group = targetGroup,
                 .numIid = "200",
                 .title = "目标标题",
                 .outerId2 = "TGT-TAKEN",
                 .uniqid = 200});
    // The returned key is what the later checks read by, since with key 0 the store chooses it.
    const qint64 subject = addLink({.tag = mode,
                                    .group = mode == 0 ? sourceGroup : targetGroup,
                                    .numIid = "9",
                                    .title = title,
                                    .outerId = outerId,
                                    .outerId2 = outerId2,
                                    .uniqid = key});
    // With empty filters no group is checked, and then the list shows all links of the mode,
    // whatever group they are in.
    SetParameter(Parameter::SourceLinkGroups, QStringLiteral(""));
    SetParameter(Parameter::TargetLinkGroups, QStringLiteral(""));
    QVERIFY(h.open(mode));
    // Taken before the tool changes the row, because the input box is expected to offer the code
    // shown at that moment.
    const QString shownBefore = h.rowOf("9")->text(MainCodeColumn);

    if (alsoSelected != QStringList{"-"})
        h.select(QStringList{"9"} + alsoSelected);
    // Scripted ahead of the messages, since a warning about the entered code can come only after
    // the input.
    if (input.isValid())
        script.expectInput(input.toString().isNull() ? std::nullopt
                                                     : std::optional<QString>(input.toString()));
    // The first character chooses icon and answer, the rest is the expected text: "-abc" would be
    // a question "abc" answered no.
    for (const QString& step : dialogs) {
        const QString text = step.mid(1);
        if (step.startsWith(u'!'))
            script.expect(kHint, DialogIcon::Warning, text);
        else
            script.expect(kHint, DialogIcon::Question, text,
                          step.startsWith(u'?') ? DialogAnswer::Yes : DialogAnswer::No);
    }
    QVERIFY(h.trigger(action.toLatin1().constData()));

    // Read from the store by key, so a change made only in the row would not pass.
    QCOMPARE(linkValue(subject, QStringLiteral("outer_id")).toString(), storedOuterId);
    QCOMPARE(linkValue(subject, QStringLiteral("outer_id2")).toString(), storedOuterId2);
    QCOMPARE(h.rowOf("9")->text(MainCodeColumn), shown);
    // One box per run, naming the subject's address and offering the code shown before.
    if (input.isValid()) {
        QCOMPARE(recorder.inputs.size(), 1);
        QCOMPARE(recorder.inputs[0].caption, QStringLiteral("自定义商家编码 URL:") + kSubjectUrl);
        QCOMPARE(recorder.inputs[0].prompt, QStringLiteral("请输入商家编码:"));
        QCOMPARE(recorder.inputs[0].initial, shownBefore);
    }
    // The fixture's other links keep their codes, except those selected for clearing.
    if (action != QLatin1String("clearCodesAction"))
        QCOMPARE(linkValue(102, QStringLiteral("outer_id2")).toString(), QStringLiteral("TAKEN"));
    // Comes last, when the tool has shown all its dialogs; the script's own account of what went
    // wrong becomes the failure message.
    QVERIFY2(script.problems().isEmpty(), qPrintable(script.problems()));
}

// Supplies main() with an application object. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(SourceCodesTest)
#include "tst_links_codes.moc"
