// "搜索" in the link intake window against the sandbox's shop pages: each shop type in its layout
// (41 items of the old layout in three pages, the search layout stopping at the reported total, the
// storefront's page count), the keyword sent as GBK form data ("null" when empty in the old layout),
// the address checks, a cancel in the middle (by "取消", Esc or closing the window), a page without
// links in each layout, a transport failure; and the pure reading of pages and addresses.
#include "links/ShopSearch.h"
#include "links/ShopSearchPages.h"
#include "links/ui/AddLinksDialog.h"

#include "common/AppInfo.h"
#include "common/AppSettings.h"
#include "common/SandboxRoute.h"
#include "store/Database.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "support/SandboxProcess.h"
#include "support/ScriptedDialogs.h"
#include "support/TestProgram.h"
#include "widgets/BusyPanel.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {
// Four shops with pages: 41 Taobao items (four of them "连衣裙&套装"), 30 Tmall items, and 30
// Taobao and 30 Tmall items whose search pages report a page more than they fill.
QJsonObject shopsCatalogue() {
    auto items = [](qint64 first, int count, const QString& title) {
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list.append(QJsonObject{{"num_iid", QString::number(first + i)},
                                    {"title", i % 10 == 3 ? QStringLiteral("连衣裙&套装 %1").arg(i) : title.arg(i)},
                                    {"num", 5},
                                    {"price", "10.00"}});
        return list;
    };
    return {{"apps", QJsonArray{QJsonObject{{"app_key", "30475196"}, {"app_secret", "6be93c07a1d54f28e6b0c7a3914d8f52"}}}},
            {"shops", QJsonArray{QJsonObject{{"nick", QStringLiteral("老店")}, {"domain", "oldshop"},
                                             {"items", items(560000000001, 41, QStringLiteral("卫衣 %1"))}},
                                 QJsonObject{{"nick", QStringLiteral("天猫店")}, {"domain", "mall"}, {"tmall", true},
                                             {"items", items(570000000001, 30, QStringLiteral("外套 %1"))}},
                                 QJsonObject{{"nick", QStringLiteral("多报一页")}, {"domain", "early"},
                                             {"extraSearchPage", true},
                                             {"items", items(580000000001, 30, QStringLiteral("短袖 %1"))}},
                                 QJsonObject{{"nick", QStringLiteral("天猫多报一页")}, {"domain", "mallearly"},
                                             {"tmall", true}, {"extraSearchPage", true},
                                             {"items", items(590000000001, 30, QStringLiteral("长裤 %1"))}}}}};
}

struct Intake {
    ScriptedDialogs dialogs;
    TestProgram program;
    std::unique_ptr<AddLinksDialog> window;
    QStringList requests; // "address\r\nbody" of every page asked for

    bool open(const SandboxProcess& sandbox) {
        if (!program.openStore())
            return false;
        RouteToSandbox(sandbox.host());
        window = std::make_unique<AddLinksDialog>(appDb());
        window->prepare(0, 7, QStringLiteral("搜索添加宝贝链接(URL)-默认组"));
        window->show();
        QObject::connect(window->findChild<ShopSearch*>(), &ShopSearch::debugText, window.get(),
                         [this](const QString& text) {
                             if (text.startsWith(QLatin1String("http")))
                                 requests << text;
                         });
        return true;
    }
    template <typename T>
    T* part(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    void search(int type, const QString& address, const QString& keyword = {}) {
        part<QComboBox>("shopTypeBox")->setCurrentIndex(type);
        part<QLineEdit>("shopAddressEdit")->setText(address);
        part<QLineEdit>("searchKeywordEdit")->setText(keyword);
        part<QPushButton>("shopSearchButton")->click();
    }
    QStringList lines() const {
        return part<QPlainTextEdit>("linksEdit")->toPlainText().split(u'\n', Qt::SkipEmptyParts);
    }
    // Waits until the search stops running.
    bool waitForEnd(int timeoutMs = 15000) {
        ShopSearch* search = window->findChild<ShopSearch*>();
        QElapsedTimer timer;
        timer.start();
        while (search->running() && timer.elapsed() < timeoutMs)
            QTest::qWait(20);
        QTest::qWait(50);
        return !search->running();
    }
};
} // namespace

class ShopSearchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void eachTypeInItsLayout_data();
    void eachTypeInItsLayout();
    void keywordGoesAsGbkFormData();
    void addressChecks_data();
    void addressChecks();
    void cancelStopsTheSearch();
    void closingStopsTheSearch_data();
    void closingStopsTheSearch();
    void pageWithoutLinksEndsTheSearch_data();
    void pageWithoutLinksEndsTheSearch();
    void transportFailureEndsTheSearch();
    void pagesAreReadByTheirMarkers();

private:
    std::unique_ptr<SandboxProcess> sandbox;
};

void ShopSearchTest::initTestCase() {
    sandbox = std::make_unique<SandboxProcess>();
    QVERIFY2(sandbox->start(), qPrintable(sandbox->errorString()));
    QVERIFY(sandbox->loadCatalogue(shopsCatalogue()));
}

void ShopSearchTest::eachTypeInItsLayout_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("pages");   // pages asked for
    QTest::addColumn<int>("found");   // lines collected
    QTest::addColumn<QString>("link"); // "item" or "detail" page
    QTest::newRow("old layout, 41 items in three pages")
        << 1 << "http://OldShop.taobao.com/index.htm" << 3 << 41 << "item";
    QTest::newRow("search layout, stops at the reported total") << 0 << "http://early.taobao.com" << 2 << 30 << "item";
    QTest::newRow("search layout, Tmall") << 2 << "http://mall.tmall.com/" << 2 << 30 << "detail";
    QTest::newRow("search layout, new store") << 3 << "http://oldshop.taobao.com" << 2 << 41 << "item";
    QTest::newRow("storefront layout") << 4 << "http://mall.tmall.com" << 2 << 30 << "detail";
}

// Every page of the shop is read, each link once; "是" inserts them into the group without a
// second question, and the window closes; the search bar is remembered.
void ShopSearchTest::eachTypeInItsLayout() {
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(int, pages);
    QFETCH(int, found);
    QFETCH(QString, link);
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    intake.dialogs.expect(kHintCaption, DialogIcon::Question,
                          QStringLiteral("完成搜索,共搜索到 %1 个符合条件的商品.是否马上加入下载源?").arg(found),
                          DialogAnswer::Yes);
    intake.search(type, address);
    QVERIFY(intake.waitForEnd());
    QCOMPARE(intake.dialogs.problems(), QString());
    QCOMPARE(intake.requests.size(), pages);
    QCOMPARE(intake.lines().size(), found);
    QVERIFY2(intake.lines().first().startsWith(sandbox->rootUrl() + "/" + link + ".htm?id="), qPrintable(intake.lines().first()));
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL where tag=0 and uGroup=7").toInt(), found);
    QVERIFY(!intake.window->isVisible());
    QCOMPARE(intake.window->result(), int(QDialog::Accepted));
    QCOMPARE(GetParameter(Parameter::SourceShopSearchType), QString::number(type));
    QCOMPARE(GetParameter(Parameter::SourceShopSearchAddress), address.toLower().section(u'/', 0, 2));
}

// An empty keyword goes to the old layout as "null"; "连衣裙&套装" goes as its GBK bytes, form-encoded,
// and only the four items named so are found. "否" leaves them in the box.
void ShopSearchTest::keywordGoesAsGbkFormData() {
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    intake.dialogs.expect(kHintCaption, DialogIcon::Question,
                          QStringLiteral("完成搜索,共搜索到 41 个符合条件的商品.是否马上加入下载源?"), DialogAnswer::No);
    intake.search(1, "http://oldshop.taobao.com");
    QVERIFY(intake.waitForEnd());
    QVERIFY2(intake.requests.first().contains("&searchWord=null&"), qPrintable(intake.requests.first()));

    intake.requests.clear();
    intake.dialogs.expect(kHintCaption, DialogIcon::Question,
                          QStringLiteral("完成搜索,共搜索到 4 个符合条件的商品.是否马上加入下载源?"), DialogAnswer::No);
    intake.search(1, "http://oldshop.taobao.com", QStringLiteral("连衣裙&套装"));
    QVERIFY(intake.waitForEnd());
    QCOMPARE(intake.dialogs.problems(), QString());
    QVERIFY2(intake.requests.first().contains("&searchWord=%C1%AC%D2%C2%C8%B9%26%CC%D7%D7%B0&"),
             qPrintable(intake.requests.first()));
    QCOMPARE(intake.lines().size(), 4);
    QVERIFY(intake.window->isVisible());
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL").toInt(), 0);
    QCOMPARE(GetParameter(Parameter::SourceShopSearchKeyword), QStringLiteral("连衣裙&套装"));
}

void ShopSearchTest::addressChecks_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("warning");
    QTest::newRow("neither marketplace") << 0 << "http://example.com/shop" << QStringLiteral("请确认淘宝店铺地址是否正确．");
    QTest::newRow("domain at the very start") << 0 << "taobao.com" << QStringLiteral("请确认淘宝店铺地址是否正确．");
    QTest::newRow("Taobao address for a Tmall type")
        << 2 << "http://oldshop.taobao.com" << QStringLiteral("请输入正确的天猫商城店铺地址.(格式 http://店铺名.tmall.com)");
    QTest::newRow("Tmall address for a Taobao type") << 1 << "http://mall.tmall.com" << QStringLiteral("请输入正确的淘宝C店店铺地址.");
}

// A refused address asks for nothing and sends nothing.
void ShopSearchTest::addressChecks() {
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(QString, warning);
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    intake.dialogs.expect(kHintCaption, DialogIcon::Warning, warning);
    intake.search(type, address);
    QCOMPARE(intake.dialogs.problems(), QString());
    QVERIFY(intake.requests.isEmpty());
    QVERIFY(!intake.window->findChild<ShopSearch*>()->running());
}

// The panel's "取消" after the first page: nothing more is asked for, no question comes, and the
// links of the first page stay in the box.
void ShopSearchTest::cancelStopsTheSearch() {
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    auto* panel = intake.part<BusyPanel>("progressPanel");
    QObject::connect(intake.window->findChild<ShopSearch*>(), &ShopSearch::linksFound, panel,
                     [panel] { panel->cancelButton()->click(); }, Qt::SingleShotConnection);
    intake.search(1, "http://oldshop.taobao.com");
    QVERIFY(intake.waitForEnd());
    QTest::qWait(400);
    QCOMPARE(intake.dialogs.problems(), QString());
    QCOMPARE(intake.requests.size(), 1);
    QCOMPARE(intake.lines().size(), 20);
    QVERIFY(!panel->isVisible());
}

void ShopSearchTest::closingStopsTheSearch_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("the window's close button") << false;
}

// Esc or the window's close button after the first page stop the search as "取消" does: nothing
// more is asked for, no question comes, nothing is stored. Shown again, the window's "搜索" runs a
// search of its own.
void ShopSearchTest::closingStopsTheSearch() {
    QFETCH(bool, escape);
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    auto* box = intake.part<QPlainTextEdit>("linksEdit");
    QObject::connect(
        intake.window->findChild<ShopSearch*>(), &ShopSearch::linksFound, intake.window.get(),
        [&] {
            if (escape)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                intake.window->close();
        },
        Qt::SingleShotConnection);
    intake.search(1, "http://oldshop.taobao.com");
    QVERIFY(intake.waitForEnd());
    QTest::qWait(400);
    QCOMPARE(intake.dialogs.problems(), QString());
    QVERIFY(!intake.window->isVisible());
    QCOMPARE(intake.window->result(), int(QDialog::Rejected));
    QCOMPARE(intake.requests.size(), 1);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL").toInt(), 0);

    intake.requests.clear();
    intake.window->show();
    QVERIFY(!intake.part<BusyPanel>("progressPanel")->isVisible());
    intake.dialogs.expect(kHintCaption, DialogIcon::Question,
                          QStringLiteral("完成搜索,共搜索到 41 个符合条件的商品.是否马上加入下载源?"), DialogAnswer::No);
    intake.search(1, "http://oldshop.taobao.com");
    QVERIFY(intake.waitForEnd());
    QCOMPARE(intake.dialogs.problems(), QString());
    QCOMPARE(intake.requests.size(), 3);
    QCOMPARE(intake.lines().size(), 41);
}

void ShopSearchTest::pageWithoutLinksEndsTheSearch_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("pages"); // pages asked for
    QTest::addColumn<int>("found"); // lines in the box; none: the message, else the finish question
    // The Tmall shop's pages, reached under a Taobao address: the first page holds no Taobao links.
    QTest::newRow("search layout, first page") << 0 << "http://mall.taobao.com" << 1 << 0;
    // These shops report a third page that holds nothing (the old layout a total of 50).
    QTest::newRow("old layout, last page") << 1 << "http://early.taobao.com" << 3 << 30;
    QTest::newRow("storefront layout, last page") << 4 << "http://mallearly.tmall.com" << 3 << 30;
}

// A page without links ends the search in every layout; the links already collected stay in the
// box and are what the finish question counts. Nothing is added without the seller's "是".
void ShopSearchTest::pageWithoutLinksEndsTheSearch() {
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(int, pages);
    QFETCH(int, found);
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    if (found == 0)
        intake.dialogs.expect(kHintCaption, DialogIcon::Information,
                              QStringLiteral(".完成搜索,共搜索到 0 个符合条件的商品.") + kShopSearchNothingHint);
    else
        intake.dialogs.expect(kHintCaption, DialogIcon::Question,
                              QStringLiteral("完成搜索,共搜索到 %1 个符合条件的商品.是否马上加入下载源?").arg(found),
                              DialogAnswer::No);
    intake.search(type, address);
    QVERIFY(intake.waitForEnd());
    QCOMPARE(intake.dialogs.problems(), QString());
    QCOMPARE(intake.requests.size(), pages);
    QCOMPARE(intake.lines().size(), found);
    QCOMPARE(scalarSql(appDb(), "select count(*) from TB_URL").toInt(), 0);
    QVERIFY(!intake.part<BusyPanel>("progressPanel")->isVisible());
}

// Nothing listens where the pages are asked for: the search ends with the message, never a panel
// that stays up.
void ShopSearchTest::transportFailureEndsTheSearch() {
    Intake intake;
    QVERIFY(intake.open(*sandbox));
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const QString refusing = QStringLiteral("127.0.0.1:%1").arg(probe.serverPort());
    probe.close();
    AppSettings::override(Setting::ShopPageProxy, refusing);
    const auto restore = qScopeGuard([&] { AppSettings::override(Setting::ShopPageProxy, sandbox->host()); });
    intake.dialogs.expect(kHintCaption, DialogIcon::Error, kShopSearchNetworkError);
    intake.search(1, "http://oldshop.taobao.com");
    QVERIFY(intake.waitForEnd());
    QCOMPARE(intake.dialogs.problems(), QString());
    QVERIFY(intake.lines().isEmpty());
    QVERIFY(!intake.part<BusyPanel>("progressPanel")->isVisible());
}

// The pure reading: addresses cut after the domain, link ids by marker and terminator (digits
// only), the search layout's page count.
void ShopSearchTest::pagesAreReadByTheirMarkers() {
    QCOMPARE(CheckShopAddress(" HTTP://Shop9.TaoBao.com/index.htm?x=1 ", ShopType::Plain, "taobao.com", "tmall.com").address,
             QStringLiteral("http://shop9.taobao.com"));
    const LinkMarker marker{QStringLiteral("<a href=\"P"), QStringLiteral("&"), QStringLiteral("P")};
    QCOMPARE(LinkIdsOf(QStringLiteral("<a href=\"P12&x<a href=\"Pab&<a href=\"P34&<a href=\"P56"), marker),
             (QStringList{"12", "34"}));
    QCOMPARE(SearchPageCountText(QStringLiteral("1/7")), QStringLiteral("7"));
    QCOMPARE(SearchPageCountText(QString()), QStringLiteral("1"));
    QCOMPARE(EncodedKeyword(QString(), ShopType::Old), QStringLiteral("null"));
    QCOMPARE(EncodedKeyword(QString(), ShopType::Plain), QString());
    const ShopPage storefront = ReadShopPage(QStringLiteral("<b class=\"ui-page-s-len\">2/5</b>"), ShopLayout::Storefront);
    QCOMPARE(storefront.pageCount, QStringLiteral("5"));
}

QTEST_MAIN(ShopSearchTest)
#include "tst_links_shopsearch.moc"
