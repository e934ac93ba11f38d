/*
 * Lets the user paste item links, one per line, and adds them to one group of the source or target
 * links. The caller sets mode, group and title through prepare() before showing the dialog,
 * because showEvent reads the remembered search bar values for that mode and empties the paste
 * box. The add button corrects the lines if asked to, checks them, asks for confirmation and
 * inserts them while a progress panel counts along. The dialog is accepted only when the insert
 * ends without a database error.
 */
#include "source/ui/TfrmFormAddURL.h"

#include "app/Dialogs.h"
#include "app/ui/BusyPanel.h"
#include "source/LinkMode.h"
#include "source/PastedLinks.h"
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
    int address;
    int keyword;
    int type;
};
// Any mode other than Target gets the source set. In target mode the shop type, for example, comes
// from parameter 22, in source mode from 12.
SearchBarParameters searchBarParameters(int mode) {
    return mode == LinkMode::Target ? SearchBarParameters{20, 21, 22} : SearchBarParameters{10, 11, 12};
}

QPushButton* plainButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter in a line edit
    // could press one of them.
    button->setAutoDefault(false);
    return button;
}
} // namespace

TfrmFormAddURL::TfrmFormAddURL(QSqlDatabase db, QWidget* parent) : QDialog(parent), db(std::move(db)) {
    setObjectName(QStringLiteral("TfrmFormAddURL"));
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
    _Links = new QPlainTextEdit(this);
    _Links->setObjectName(QStringLiteral("_Links"));
    _Links->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(_Links, &QPlainTextEdit::textChanged, this, &TfrmFormAddURL::linksChanged);
    body->addWidget(_Links, 3);
    _DebugLog = new QPlainTextEdit(this);
    _DebugLog->setObjectName(QStringLiteral("_DebugLog"));
    _DebugLog->setReadOnly(true);
    _DebugLog->hide();
    body->addWidget(_DebugLog, 2);
    layout->addLayout(body, 1);
    layout->addWidget(buildBottomBar());

    _StatusBar = new QLabel(this);
    _StatusBar->setObjectName(QStringLiteral("_StatusBar"));
    _StatusBar->setFrameShape(QFrame::StyledPanel);
    _StatusBar->setFrameShadow(QFrame::Sunken);
    _StatusBar->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(_StatusBar);

    // Kept out of the layout so that it can float over the other widgets. That is why
    // placeProgressPanel() has to centre it by hand.
    progressPanel = new BusyPanel(this, QSize(346, 78), QSize(261, 27));
    progressPanel->setObjectName(QStringLiteral("_ProgressPanel"));
    connect(progressPanel, &BusyPanel::cancelClicked, progressPanel, &QWidget::hide);

    auto* debugKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), this);
    connect(debugKey, &QShortcut::activated, this,
            [this] { _DebugLog->setVisible(!_DebugLog->isVisible()); });
    // Fills the status bar for the first time, since no text change has happened yet. It needs
    // both _Links and _StatusBar, so it has to stay after their creation.
    linksChanged();
}

QWidget* TfrmFormAddURL::buildSearchBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("_SearchBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 2);
    row->addWidget(new QLabel(QStringLiteral("店铺类型:"), bar));
    _ShopType = new QComboBox(bar);
    _ShopType->setObjectName(QStringLiteral("_ShopType"));
    _ShopType->addItems({QStringLiteral("普通C店"), QStringLiteral("旧版C店"), QStringLiteral("天猫商城"),
                         QStringLiteral("普通C店(新版旺铺)"), QStringLiteral("天猫商城(旺铺)")});
    row->addWidget(_ShopType);
    row->addWidget(new QLabel(QStringLiteral(" 淘宝店铺地址:"), bar));
    _ShopAddress = new QLineEdit(bar);
    _ShopAddress->setObjectName(QStringLiteral("_ShopAddress"));
    row->addWidget(_ShopAddress, 2);
    row->addWidget(new QLabel(QStringLiteral("关键字: "), bar));
    _SearchKeyword = new QLineEdit(bar);
    _SearchKeyword->setObjectName(QStringLiteral("_SearchKeyword"));
    row->addWidget(_SearchKeyword, 1);
    _ShopSearch = plainButton(QStringLiteral("搜索"), QStringLiteral("_ShopSearch"), bar);
    row->addWidget(_ShopSearch);
    // The shop page search is not in service yet; its bar keeps the remembered values.
    for (QWidget* control : {static_cast<QWidget*>(_ShopType), static_cast<QWidget*>(_ShopAddress),
                             static_cast<QWidget*>(_SearchKeyword), static_cast<QWidget*>(_ShopSearch)})
        control->setEnabled(false);
    return bar;
}

QWidget* TfrmFormAddURL::buildBottomBar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 2, 8, 4);
    _AutoCorrect = new QCheckBox(QStringLiteral("使用自动校正宝贝地址功能"), bar);
    _AutoCorrect->setObjectName(QStringLiteral("_AutoCorrect"));
    _AutoCorrect->setChecked(true);
    row->addWidget(_AutoCorrect);
    row->addStretch(1);
    _Add = plainButton(QStringLiteral("添加至下载源"), QStringLiteral("_Add"), bar);
    connect(_Add, &QPushButton::clicked, this, &TfrmFormAddURL::addClicked);
    row->addWidget(_Add);
    _Cancel = plainButton(QStringLiteral("取消"), QStringLiteral("_Cancel"), bar);
    connect(_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(_Cancel);
    return bar;
}

void TfrmFormAddURL::prepare(int mode, qint64 groupKey, const QString& caption) {
    // Any value other than Target is stored as Source, so the rest of the dialog has just two
    // modes to deal with.
    currentMode = mode == LinkMode::Target ? LinkMode::Target : LinkMode::Source;
    currentGroup = groupKey;
    setWindowTitle(caption);
}

void TfrmFormAddURL::appendDebug(const QString& text) {
    _DebugLog->appendPlainText(text);
}

void TfrmFormAddURL::restoreSearchBar() {
    try {
        EnsureParameter(12, QStringLiteral("0"), QStringLiteral("添加淘宝店铺地址-店铺类型"), db);
        // Parameter 20 speaks for the whole target set: if it exists, 21 and 22 are not looked at
        // here.
        if (!HasParameter(20, db)) {
            EnsureParameter(20, QStringLiteral(""), QStringLiteral("添加淘宝店铺地址"), db);
            EnsureParameter(21, QStringLiteral(""), QStringLiteral("添加淘宝店铺地址-关键字"), db);
            EnsureParameter(22, QStringLiteral("0"), QStringLiteral("添加淘宝店铺地址-店铺类型"), db);
        }
        const SearchBarParameters codes = searchBarParameters(currentMode);
        _ShopAddress->setText(GetParameter(codes.address, db));
        _SearchKeyword->setText(GetParameter(codes.keyword, db));
        bool ok = false;
        const int type = GetParameter(codes.type, db).toInt(&ok);
        // A stored type that is not a number, or lies outside the box, falls back to the first
        // entry. With the five entries added above, 4 picks the last one and 5 gives 0.
        _ShopType->setCurrentIndex(ok && type >= 0 && type < _ShopType->count() ? type : 0);
    } catch (const SqlError& e) {
        // The error is reported but not passed on, so the dialog still opens. Fields not reached
        // before the error keep what they held.
        showUnexpectedError(e.text());
    }
}

// The dialog can be shown more than once, so each showing hides a leftover panel, reloads the
// search bar for the current mode and drops the links pasted last time.
void TfrmFormAddURL::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    progressPanel->hide();
    restoreSearchBar();
    _Links->clear();
    linksChanged();
    _Links->setFocus();
}

void TfrmFormAddURL::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeProgressPanel();
}

void TfrmFormAddURL::placeProgressPanel() {
    // Half of the spare room goes to each side: a panel 346 wide in a dialog 760 wide lands at x =
    // 207.
    progressPanel->move((width() - progressPanel->width()) / 2, (height() - progressPanel->height()) / 2);
}

void TfrmFormAddURL::linksChanged() {
    _StatusBar->setText(QStringLiteral("共 ") + QString::number(LinkLineCount(_Links->toPlainText())) +
                        QStringLiteral(" 项"));
}

void TfrmFormAddURL::addClicked() {
    // Read once per click, so that the messages, the line check and the item id extraction below
    // all work with the same prefixes.
    const ItemPrefixPair prefixes = CurrentItemPrefixes();
    if (_Links->toPlainText().trimmed().isEmpty()) {
        showWarning(EmptyPasteMessage(prefixes));
        _Links->setFocus();
        return;
    }
    QStringList lines = LinkLinesOf(_Links->toPlainText());
    if (_AutoCorrect->isChecked()) {
        for (QString& line : lines)
            line = AutoCorrectLinkLine(line);
        // Puts the corrected lines back into the box, so that after a failed check the user edits
        // the very text that was checked. The change also refreshes the count in the status bar.
        _Links->setPlainText(lines.join(u'\n'));
    }
    // An empty report means the lines passed. Otherwise the report goes into the warning, and
    // nothing is inserted, not even the good lines.
    const QString report = CheckLinkLines(lines, prefixes);
    if (!report.isEmpty()) {
        showWarning(BadLinesMessage(prefixes, report));
        _Links->setFocus();
        return;
    }
    if (!askYesNo(QStringLiteral("是否确认添加至下载源?")))
        return;

    placeProgressPanel();
    progressPanel->show();
    progressPanel->raise();
    // The caption adds 1 to the index, so index 49 of 120 reads 50/120. Events are processed only
    // at index 0, 50, 100 and so on, which lets the window repaint without doing so for each line.
    // User input is held back, so a second click on the add button cannot start another insert
    // inside this one.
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
        // The dialog stays open with the text still in the box, so the user can try again or
        // cancel.
        progressPanel->hide();
        showUnexpectedError(e.text());
        return;
    }
    progressPanel->hide();
    accept();
}
