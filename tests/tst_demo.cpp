// The demo's set-up: a ready demo has its groups and links in place, so that after the login the
// two downloads fill the comparison list, and a second start keeps what the first one left.
#include "fixtures/DownloadFixture.h"

#include "app/Application.h"
#include "app/DemoSetup.h"
#include "comparison/ComparisonModel.h"
#include "comparison/ui/ComparisonPage.h"
#include "links/LinkGroups.h"
#include "links/LinkMode.h"

#include <QTemporaryDir>

using namespace download_fixture;

namespace {
// A file of item links as the demo script writes them.
QString writeLinks(const QTemporaryDir& dir, const QString& name, const QString& host, const QStringList& ids) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    for (const QString& id : ids)
        file.write(QStringLiteral("http://%1/item.htm?id=%2\r\n").arg(host, id).toUtf8());
    return path;
}
} // namespace

class DemoTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void readyDemoListsTheDifferencesAfterTwoDownloads();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void DemoTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
}

void DemoTest::readyDemoListsTheDifferencesAfterTwoDownloads() {
    QTemporaryDir dir;
    QStringList shopIds, supplierIds;
    for (int k = 0; k < 30; ++k)
        shopIds << sellerId(k);
    for (int k = 0; k < 50; ++k)
        supplierIds << supplierId(k);
    DemoSetup demo;
    demo.sandboxHost = sandbox->host();
    demo.accountName = kSeller;
    demo.accountPassword = QStringLiteral("xiaolu@123");
    demo.readyTargetLinks = writeLinks(dir, QStringLiteral("shop.txt"), sandbox->host(), shopIds);
    demo.readySourceLinks = writeLinks(dir, QStringLiteral("supplier.txt"), sandbox->host(), supplierIds);
    demo.applySettings();

    DownloadProgram p;
    QVERIFY(p.start(*sandbox));
    demo.applyToStore();
    demo.applyToStore(); // a second start adds nothing
    QCOMPARE(LinkGroups(appDb(), LinkMode::Target).storedFilter(), QStringList{QStringLiteral("我的店铺")});
    QCOMPARE(LinkGroups(appDb(), LinkMode::Source).storedFilter(), QStringList{kSupplier});
    QCOMPARE(column("select num_iid from TB_URL where Tag=1 and bCheck=1 order by Uniqid"), shopIds);
    QCOMPARE(column("select num_iid from TB_URL where Tag=0 and bCheck=1 order by Uniqid"), supplierIds);

    p.dialogs.expect("提示", DialogIcon::Question, kQuestion, DialogAnswer::Yes)
        .expect("提示", DialogIcon::Information, kTargetDone);
    QCOMPARE(p.runTarget(), std::optional<bool>(true));
    p.dialogs.expect("提示", DialogIcon::Information, kSourceDone);
    QCOMPARE(p.runSource(), std::optional<bool>(true));
    QCOMPARE(p.dialogs.problems(), QString());
    QCOMPARE(count("select count(*) from TB_Object where UserID=?", {kSeller}), 223); // one row per SKU, one per item without SKUs
    QCOMPARE(count("select count(*) from TB_Source"), 348);
    QTRY_VERIFY(!startedApp().operations().isBusy());
    QVERIFY(startedApp().comparisonPage().model().rowCount() > 0);
}

QTEST_MAIN(DemoTest)
#include "tst_demo.moc"
