/*
 * Runs the link intake window, which has two ways in: pasted lines, which addClicked corrects,
 * checks and inserts, and a shop search, whose results arrive through the signals of ShopSearch
 * and are inserted by searchFinished. Both end in insertLines, which writes to the mode and group
 * set by prepare; the window closes only when that succeeds. prepare has to run before the window
 * is shown, because showEvent fills the search bar from the parameters of the current mode. One
 * floating progress panel serves both the search and the insert.
 */
#include "links/ui/AddLinksDialog.h"

#include "common/Dialogs.h"
#include "widgets/BusyPanel.h"
#include "links/LinkMode.h"
#include "links/PastedLinks.h"
#include "links/ShopSearch.h"
#include "common/AppSettings.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// Parameters of the search bar: shop address, keyword, shop type.
struct SearchBarParameters {
    Parameter address;
    Parameter keyword;
    Parameter type;
};
// Anything but Target gets the source set, the same fallback as in prepare, so the two cannot
// disagree about an odd mode value.
SearchBarParameters searchBarParameters(int mode) {
    return mode == LinkMode::Target
               ? SearchBarParameters{Parameter::TargetShopSearchAddress, Parameter::TargetShopSearchKeyword,
                                     Parameter::TargetShopSearchType}
               : SearchBarParameters{Parameter::SourceShopSearchAddress, Parameter::SourceShopSearchKeyword,
                                     Parameter::SourceShopSearchType};
}

// Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the address or
// keyword field would then press one of them.
QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
} // namespace

AddLinksDialog::AddLinksDialog(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("AddLinksDialog"));
    resize(760, 520);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(buildSearchBar());
    auto* prompt = new QLabel(QStringLiteral("请输入要下载的宝贝地址(一行一个宝贝地址):"), this);
    prompt->setContentsMargins(8, 4, 8, 0);
    layout->addWidget(prompt);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    linksEdit = new QPlainTextEdit(this);
    linksEdit->setObjectName(QStringLiteral("linksEdit"));
    linksEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // linksChanged writes to statusLine, which is created further down; until then nothing may
    // change the text of the box, or the slot would use a null pointer.
    connect(linksEdit, &QPlainTextEdit::textChanged, this, &AddLinksDialog::linksChanged);
    body->addWidget(linksEdit, 3);
    debugLog = new QPlainTextEdit(this);
    debugLog->setObjectName(QStringLiteral("debugLog"));
    debugLog->setReadOnly(true);
    debugLog->hide();
    body->addWidget(debugLog, 2);
    layout->addLayout(body, 1);
    layout->addWidget(buildBottomBar());

    statusLine = new QLabel(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setFrameShape(QFrame::StyledPanel);
    statusLine->setFrameShadow(QFrame::Sunken);
    statusLine->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(statusLine);

    // Kept out of the layout so that it floats over the other widgets; placeProgressPanel
    // positions it. It must exist before the first resizeEvent, which Qt holds back until the
    // window is shown, so the resize at the top does no harm.
    progressPanel = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    progressPanel->setObjectName(QStringLiteral("progressPanel"));
    search = new ShopSearch(this);
    connect(progressPanel, &BusyPanel::cancelClicked, this, [this] {
        search->cancel();
        progressPanel->hide();
    });
    connect(search, &ShopSearch::captionChanged, progressPanel, &BusyPanel::setCaption);
    // Each batch goes below the text already in the box, one link per line, and the change of text
    // brings the count in the status line up to date.
    connect(search, &ShopSearch::linksFound, this,
            [this](const QStringList& lines) { linksEdit->appendPlainText(lines.join(u'\n')); });
    connect(search, &ShopSearch::finished, this, &AddLinksDialog::searchFinished);
    connect(search, &ShopSearch::stopped, this, &AddLinksDialog::searchStopped);
    connect(search, &ShopSearch::debugText, this, &AddLinksDialog::appendDebug);

    auto* debugKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    connect(debugKey, &QShortcut::activated, this,
            [this] { debugLog->setVisible(!debugLog->isVisible()); });
    linksChanged();
}

QWidget* AddLinksDialog::buildSearchBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("searchBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 2);
    row->addWidget(new QLabel(QStringLiteral("店铺类型:"), bar));
    shopTypeBox = new QComboBox(bar);
    shopTypeBox->setObjectName(QStringLiteral("shopTypeBox"));
    // The index of an entry is cast to ShopType and saved as a number, so "天猫商城" is stored as "2".
    // Reordering or inserting entries would change the meaning of saved values and of the cast; a
    // new type belongs at the end of both.
    shopTypeBox->addItems({QStringLiteral("普通C店"), QStringLiteral("旧版C店"), QStringLiteral("天猫商城"),
                         QStringLiteral("普通C店(新版旺铺)"), QStringLiteral("天猫商城(旺铺)")});
    row->addWidget(shopTypeBox);
    row->addWidget(new QLabel(QStringLiteral(" 淘宝店铺地址:"), bar));
    shopAddressEdit = new QLineEdit(bar);
    shopAddressEdit->setObjectName(QStringLiteral("shopAddressEdit"));
    row->addWidget(shopAddressEdit, 2);
    row->addWidget(new QLabel(QStringLiteral("关键字: "), bar));
    searchKeywordEdit = new QLineEdit(bar);
    searchKeywordEdit->setObjectName(QStringLiteral("searchKeywordEdit"));
    row->addWidget(searchKeywordEdit, 1);
    shopSearchButton = plainButton(QStringLiteral("搜索"), QStringLiteral("shopSearchButton"), bar);
    row->addWidget(shopSearchButton);
    connect(shopSearchButton, &QPushButton::clicked, this, &AddLinksDialog::searchClicked);
    return bar;
}

QWidget* AddLinksDialog::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 4);
    autoCorrectBox = new QCheckBox(QStringLiteral("使用自动校正宝贝地址功能"), bar);
    autoCorrectBox->setObjectName(QStringLiteral("autoCorrectBox"));
    // Set only here and not in showEvent, so the user's choice lasts from one showing to the next
    // while the dialog object lives.
    autoCorrectBox->setChecked(true);
    row->addWidget(autoCorrectBox);
    row->addStretch(1);
    addButton = plainButton(QStringLiteral("添加至下载源"), QStringLiteral("addButton"), bar);
    connect(addButton, &QPushButton::clicked, this, &AddLinksDialog::addClicked);
    row->addWidget(addButton);
    cancelButton = plainButton(QStringLiteral("取消"), QStringLiteral("cancelButton"), bar);
    connect(cancelButton, &QPushButton::clicked, this, &AddLinksDialog::reject);
    row->addWidget(cancelButton);
    return bar;
}

// Only records the target and sets the title; the search bar keeps the old mode's values until the
// next showEvent.
void AddLinksDialog::prepare(int mode, qint64 groupKey, const QString& caption) {
    currentMode = mode == LinkMode::Target ? LinkMode::Target : LinkMode::Source;
    currentGroup = groupKey;
    setWindowTitle(caption);
}

// Closing merely hides the dialog, and its child ShopSearch lives on, so the search has to be
// cancelled explicitly before the base class ends the dialog.
void AddLinksDialog::reject() {
    search->cancel();
    progressPanel->hide();
    QDialog::reject();
}

// Text is collected while the pane is hidden too, so opening it later shows what came before.
void AddLinksDialog::appendDebug(const QString& text) {
    debugLog->appendPlainText(text);
}

// Makes sure the stored parameters exist, then loads the three of the current mode. After an
// SqlError the message is shown and the window still opens, with the fields filled as far as the
// loading got.
void AddLinksDialog::restoreSearchBar() {
    try {
        EnsureParameter(Parameter::SourceShopSearchType, QStringLiteral("0"),
                        QStringLiteral("添加淘宝店铺地址-店铺类型"), db);
        // The address stands for all three target parameters: if it exists, the keyword and type
        // are not ensured here.
        if (!HasParameter(Parameter::TargetShopSearchAddress, db)) {
            EnsureParameter(Parameter::TargetShopSearchAddress, QStringLiteral(""),
                            QStringLiteral("添加淘宝店铺地址"), db);
            EnsureParameter(Parameter::TargetShopSearchKeyword, QStringLiteral(""),
                            QStringLiteral("添加淘宝店铺地址-关键字"), db);
            EnsureParameter(Parameter::TargetShopSearchType, QStringLiteral("0"),
                            QStringLiteral("添加淘宝店铺地址-店铺类型"), db);
        }
        const SearchBarParameters codes = searchBarParameters(currentMode);
        shopAddressEdit->setText(GetParameter(codes.address, db));
        searchKeywordEdit->setText(GetParameter(codes.keyword, db));
        bool ok = false;
        // Stored text that is no number or lies outside the list falls back to entry 0. With five
        // entries "4" selects the last one, while "5", "-1" and "abc" all select the first.
        const int type = GetParameter(codes.type, db).toInt(&ok);
        shopTypeBox->setCurrentIndex(ok && type >= 0 && type < shopTypeBox->count() ? type : 0);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
    }
}

// Every showing starts with an empty link box and a freshly loaded search bar; lines left from the
// last time are dropped.
void AddLinksDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing a window also shows its children that were not hidden explicitly, so the panel is
    // put away here.
    progressPanel->hide();
    restoreSearchBar();
    linksEdit->clear();
    linksChanged();
    linksEdit->setFocus();
}

void AddLinksDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeProgressPanel();
}

// Centres the panel by hand: one of 346 by 78 in a window of 760 by 520 goes to (207, 221).
void AddLinksDialog::placeProgressPanel() {
    progressPanel->move((width() - progressPanel->width()) / 2, (height() - progressPanel->height()) / 2);
}

void AddLinksDialog::linksChanged() {
    statusLine->setText(QStringLiteral("共 ") + QString::number(LinkLineCount(linksEdit->toPlainText())) +
                        QStringLiteral(" 项"));
}

// Corrects first and checks afterwards, so a line that the correction can repair is not reported.
// Nothing is written to the store before the user says yes.
void AddLinksDialog::addClicked() {
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    if (linksEdit->toPlainText().trimmed().isEmpty()) {
        showWarning(EmptyPasteMessage(prefixes));
        linksEdit->setFocus();
        return;
    }
    QStringList lines = LinkLinesOf(linksEdit->toPlainText());
    if (autoCorrectBox->isChecked()) {
        for (QString& line : lines)
            line = AutoCorrectLinkLine(line);
        // The corrected lines go back into the box, so that a warning about bad lines refers to
        // the text the user now sees and edits.
        linksEdit->setPlainText(lines.join(u'\n'));
    }
    const QString report = CheckLinkLines(lines, prefixes);
    if (!report.isEmpty()) {
        showWarning(BadLinesMessage(prefixes, report));
        linksEdit->setFocus();
        return;
    }
    if (!askYesNo(QStringLiteral("是否确认添加至下载源?")))
        return;

    // After a store error the window stays open and the lines remain in the box for another try.
    if (insertLines(lines))
        accept();
}

void AddLinksDialog::showProgress(const QString& caption) {
    placeProgressPanel();
    progressPanel->setCaption(caption);
    progressPanel->show();
    progressPanel->raise();
}

bool AddLinksDialog::insertLines(const QStringList& lines) {
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    showProgress(QStringLiteral("正在添加至下载源..."));
    // The index counts from zero, hence the + 1. With 120 lines events are processed at index 0,
    // 50 and 100, so the captions ending in 1/120, 51/120 and 101/120 get painted. User input is
    // held back meanwhile, so that no click can start a second insert inside this one.
    auto progress = [this](int index, int count) {
        progressPanel->setCaption(QStringLiteral("正在添加至下载源...(") + QString::number(index + 1) + u'/' +
                                  QString::number(count) + u')');
        if (index % 50 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    try {
        InsertLinkLines(
            db, currentMode, currentGroup, lines,
            [&prefixes](const QString& line) { return ItemIdOfLine(line, prefixes); }, progress);
    } catch (const SqlError& e) {
        // The panel goes before the error box opens, which would otherwise stand over a panel that
        // still looks busy.
        progressPanel->hide();
        showUnexpectedError(e.text());
        return false;
    }
    progressPanel->hide();
    return true;
}

// Checks the address, saves the search bar, then starts the search. A bad address or a store error
// returns before the link box is cleared, so pasted lines survive it.
void AddLinksDialog::searchClicked() {
    if (search->running())
        return;
    const ShopType type = ShopType(shopTypeBox->currentIndex());
    const ShopAddress shop = CheckShopAddress(shopAddressEdit->text(), type, AppSettings::value(Setting::TaobaoDomain),
                                              AppSettings::value(Setting::TmallDomain));
    if (!shop.warning.isEmpty()) {
        showWarning(shop.warning);
        shopAddressEdit->setFocus();
        // Selecting the kept text lets the next keystroke replace it.
        if (shop.keepTyped)
            shopAddressEdit->selectAll();
        return;
    }
    // From here on the field, the saved parameter and the search all use the same checked form of
    // the address.
    shopAddressEdit->setText(shop.address);
    const QString keyword = searchKeywordEdit->text().trimmed();
    try {
        const SearchBarParameters codes = searchBarParameters(currentMode);
        SetParameter(codes.address, shop.address, db);
        SetParameter(codes.keyword, keyword, db);
        SetParameter(codes.type, QString::number(int(type)), db);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    // Found links are appended, so old lines have to go first. The panel is shown before start, so
    // that a stop signalled from within start would still hide it last.
    linksEdit->clear();
    showProgress(kShopSearchCaption);
    search->start(type, shop.address, keyword, CurrentItemPrefixes());
}

// The panel stays up during the question. On no, the links remain in the box for editing and the
// add button; on yes, the list comes from the search itself and not from the box, and insertLines
// hides the panel whatever the outcome.
void AddLinksDialog::searchFinished(int found) {
    if (!askYesNo(QStringLiteral("完成搜索,共搜索到 ") + QString::number(found) +
                  QStringLiteral(" 个符合条件的商品.是否马上加入下载源?"))) {
        progressPanel->hide();
        return;
    }
    if (insertLines(search->links()))
        accept();
}

// The links collected so far stay in the box.
void AddLinksDialog::searchStopped(const QString& caption, const QString& message, DialogIcon icon) {
    progressPanel->hide();
    Dialogs::instance().message(caption, icon, message, DialogButtons::Ok);
}
