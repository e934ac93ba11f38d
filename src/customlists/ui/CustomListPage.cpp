// The page itself: its controls, reading the list, search, import, the template and the merge.
#include "customlists/ui/CustomListPage.h"

#include "common/DebugLog.h"
#include "common/Dialogs.h"
#include "common/OperationState.h"
#include "comparison/ComparisonOptions.h"
#include "customlists/CustomListImport.h"
#include "customlists/CustomListStore.h"
#include "customlists/ui/CustomListTexts.h"
#include "customlists/ui/CustomListViewModel.h"
#include "export/CsvWriter.h"
#include "store/Database.h"
#include "store/SqlRun.h"
#include "taobao/TaobaoSession.h"
#include "widgets/ReportView.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
const char* objectPrefix(CustomListKind kind) {
    return kind == CustomListKind::Price ? "customPrice" : "customStock";
}

// Puts the list's prefix before the part, so the same control has a different name on each page:
// "List" gives "customPriceList" or "customStockList".
QString childName(CustomListKind kind, const char* part) {
    return QLatin1String(objectPrefix(kind)) + QLatin1String(part);
}
} // namespace

// The options, operations and session are kept as references, so they must outlive the page. The
// controls are built from the top down, and the list has to exist before the popup menu, which
// becomes its child.
CustomListPage::CustomListPage(CustomListKind kind, const ComparisonOptions& options,
                               OperationState& operations, const TaobaoSession& session, QWidget* parent)
    : QWidget(parent), listKind(kind), shape(customListShape(kind)), options(options), operations(operations),
      session(session) {
    setObjectName(childName(kind, "ListPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(buildControlBar());

    listModel = new CustomListViewModel(kind, this);
    list = new QTreeView(this);
    list->setObjectName(childName(kind, "List"));
    list->setModel(listModel);
    SetUpReportView(list);
    QHeaderView* header = list->header();
    header->setStretchLastSection(true);
    header->resizeSection(0, 70);
    for (int field = 0; field < shape.fieldCount(); ++field)
        header->resizeSection(CustomListModel::columnOfField(field), field == shape.numberColumn ? 80 : 140);
    connect(header, &QHeaderView::sectionClicked, this, &CustomListPage::headerClicked);
    layout->addWidget(list, 1);

    count = new QLabel(this);
    count->setObjectName(childName(kind, "Count"));
    layout->addWidget(count);
    showCount();
    buildPopupMenu();
    // A scroll area reports this position in its viewport's coordinates, so the viewport has to
    // map it; mapping through the tree itself would put the menu off by the header's height.
    connect(list, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup->exec(list->viewport()->mapToGlobal(at)); });
}

QWidget* CustomListPage::buildControlBar() {
    const CustomListTexts& texts = customListTexts(listKind);
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    appendMode = new QCheckBox(QStringLiteral("追加模式"), bar);
    appendMode->setObjectName(childName(listKind, "AppendMode"));
    auto* import = new QPushButton(texts.importButton, bar);
    import->setObjectName(childName(listKind, "ImportButton"));
    hasTitle = new QCheckBox(QStringLiteral("有标题"), bar);
    hasTitle->setObjectName(childName(listKind, "HasTitle"));
    hasTitle->setChecked(true);
    auto* templateLink = new QLabel(QStringLiteral("<a href=\"#\">下载导入格式模版</a>"), bar);
    templateLink->setObjectName(childName(listKind, "TemplateLink"));
    row->addWidget(appendMode);
    row->addWidget(import);
    row->addWidget(hasTitle);
    row->addWidget(templateLink);
    // Merging works on stock rows only, so the price page gets no such button.
    if (listKind == CustomListKind::Stock) {
        auto* merge = new QPushButton(QStringLiteral("合并重复行"), bar);
        merge->setObjectName(QStringLiteral("customStockMergeButton"));
        row->addWidget(merge);
        connect(merge, &QPushButton::clicked, this, &CustomListPage::mergeClicked);
    }
    notInTargets = new QCheckBox(texts.filterBox, bar);
    notInTargets->setObjectName(childName(listKind, "FilterBox"));
    row->addWidget(notInTargets);
    row->addStretch();
    row->addWidget(new QLabel(QStringLiteral("关键字:"), bar));
    keyword = new QLineEdit(bar);
    keyword->setObjectName(childName(listKind, "Keyword"));
    keyword->setFixedWidth(160);
    row->addWidget(keyword);
    auto* search = new QPushButton(QStringLiteral("搜索"), bar);
    search->setObjectName(childName(listKind, "SearchButton"));
    row->addWidget(search);

    connect(import, &QPushButton::clicked, this, &CustomListPage::importClicked);
    connect(templateLink, &QLabel::linkActivated, this, &CustomListPage::templateClicked);
    connect(search, &QPushButton::clicked, this, &CustomListPage::searchClicked);
    // Enter in the keyword box takes the same path as the search button, including its handling of
    // blanks.
    connect(keyword, &QLineEdit::returnPressed, this, &CustomListPage::searchClicked);
    // The stock filter takes effect at the next reading; the price filter reads at once.
    if (listKind == CustomListKind::Price)
        connect(notInTargets, &QCheckBox::clicked, this, [this] { reload(QString()); });
    return bar;
}

CustomListModel& CustomListPage::model() {
    return *listModel;
}

bool CustomListPage::busy() const {
    return operations.isBusy();
}

void CustomListPage::showCount() {
    count->setText(QStringLiteral(" 当前显示共 %1 项").arg(listModel->rowCount()));
}

// Filters by the text it is given, not by what stands in the keyword box, so an empty text lists
// everything the filter box lets through. The filter is filled in completely before the reading
// starts, and the model is replaced only once the store has returned its rows.
void CustomListPage::reload(const QString& text) {
    if (busy())
        return;
    const CancelToken reading = operations.beginCancellable();
    // Set up before the panel is shown, so every way out from here on hides the panel and brings
    // the count line up to date, also when the reading fails.
    const auto done = qScopeGuard([this] {
        operations.hidePanel(OperationState::SourcePanel);
        showCount();
    });
    operations.showPanel(OperationState::SourcePanel, kReadingListCaption);
    CustomListFilter filter;
    filter.keyword = text;
    // The one filter box means different things on the two pages: on the price page it sets
    // notInAccount, on the stock page notInTargets. At most one of the two flags is therefore set
    // in a reading.
    filter.notInAccount = listKind == CustomListKind::Price && notInTargets->isChecked();
    filter.account = session.accountName();
    filter.notInTargets = listKind == CustomListKind::Stock && notInTargets->isChecked();
    filter.mode = options.associationMode();
    auto progress = [this, reading](int read, int total) {
        operations.setCaption(OperationState::SourcePanel,
                              kReadingListCaption + QStringLiteral("(%1/%2)").arg(read).arg(total));
        // Lets the window repaint and take the click that cancels the reading. Other clicks get in
        // here too, which is why the page's commands test busy() before they touch the list.
        QCoreApplication::processEvents();
        if (!reading.cancelled())
            return true;
        // The cancel is acknowledged before false ends the reading. The rows read up to then still
        // reach setRows, because a cancel is not an error.
        operations.cancelHonoured(reading);
        return false;
    };
    try {
        listModel->setRows(CustomListStore::read(appDb(), listKind, filter, progress));
    } catch (const SqlError& e) {
        // After a failed reading the old rows would no longer match the filter asked for, so the
        // list is emptied.
        listModel->clear();
        // The guard above runs only when the function returns, which is after the error box is
        // closed. Hiding the panel here keeps it from standing behind the box.
        operations.hidePanel(OperationState::SourcePanel);
        showUnexpectedError(e.text());
    }
    // The new rows stand in the order the store gave them, so an arrow left from an earlier header
    // click would be wrong.
    list->header()->setSortIndicatorShown(false);
}

// Only the price page drops the blanks around the keyword: " A1 " searches for "A1" there, but for
// " A1 " with its blanks on the stock page.
void CustomListPage::searchClicked() {
    if (listKind == CustomListKind::Price) {
        reload(keyword->text().trimmed());
    } else {
        reload(keyword->text());
    }
}

// Asks for the file first and for confirmation second; refusing either leaves the list as it was.
// The result is kept outside the inner block so that the message can be shown after the panel has
// gone.
void CustomListPage::importClicked() {
    if (busy())
        return;
    const CustomListTexts& texts = customListTexts(listKind);
    const QString path = Dialogs::instance().openFileName(texts.importTitle, kImportFileFilter);
    if (path.isEmpty() || !askYesNo(texts.importQuestion))
        return;
    CustomListImportResult result;
    {
        // The panel must be gone when this block ends: the message boxes come next, and the reload
        // at the end returns at once while the page is busy.
        const auto hide = qScopeGuard([this] { operations.hidePanel(OperationState::SourcePanel); });
        operations.showPanel(OperationState::SourcePanel, texts.importingCaption);
        const CustomListImportOptions importOptions{hasTitle->isChecked(), appendMode->isChecked()};
        result =
            CustomListImport::importFile(appDb(), listKind, path, importOptions, [&](int line, int lines) {
                operations.setCaption(OperationState::SourcePanel,
                                      texts.importingCaption +
                                          QStringLiteral("(%1/%2)").arg(line).arg(lines));
                // Keeps the caption moving during a long import. Unlike the callback in reload,
                // this one returns nothing, so it has no way to stop the work.
                QCoreApplication::processEvents();
            });
    }
    if (result.ok)
        showInfo(texts.importedMessage + QString::number(result.imported) + QStringLiteral(" 项") + skuFormHint());
    else
        showWarning(kImportFailedStart + QStringLiteral("0 项已被导入.ERROR:") + result.failureText());
    // Runs after a failed import as well, so the list shows what the table now holds. The empty
    // text keeps an old keyword from hiding imported rows, though the filter box still applies.
    reload(QString());
}

// A stock list whose SKU texts are not written as the download stores them pairs with nothing.
QString CustomListPage::skuFormHint() const {
    // Price rows have no SKU text, so there is nothing to compare.
    if (listKind != CustomListKind::Stock)
        return QString();
    try {
        return SkuFormHint(CustomListStore::stockSkuOverlap(appDb()));
    } catch (const SqlError& e) {
        DebugLog::instance().append(e.text()); // a hint is no reason for an error box
        return QString();
    }
}

void CustomListPage::templateClicked() {
    const QString chosen = Dialogs::instance().saveFileName(QStringLiteral("下载导入格式模版"),
                                                            shape.templateFileName, kCsvFileFilter);
    if (chosen.isEmpty())
        return;
    QString error;
    // The template is a CSV file with a single row, the list's captions in field order. It touches
    // neither the database nor the model, so it needs no busy test.
    if (!WriteCsvFile(WithCsvExtension(chosen), {shape.captions()}, &error))
        showUnexpectedError(error);
}

void CustomListPage::mergeClicked() {
    if (busy() || !askYesNo(kMergeQuestion))
        return;
    try {
        // Works on the table, not on the model. If it fails, the function returns before the
        // success message and the rows on screen stay as they are.
        CustomListStore::mergeDuplicateStockRows(appDb());
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(kMergedMessage);
    // Reads the merged rows back under the keyword still in the box, so the user keeps the same
    // view of the list.
    reload(keyword->text());
}

void CustomListPage::clearClicked() {
    const CustomListTexts& texts = customListTexts(listKind);
    if (busy() || !askYesNoSafe(texts.clearQuestion))
        return;
    try {
        // Only the kind is passed, so the whole list goes, including rows that the keyword or the
        // filter box keeps off the screen.
        CustomListStore::clear(appDb(), listKind);
    } catch (const SqlError& e) {
        showUnexpectedError(e.text());
        return;
    }
    showInfo(texts.clearedMessage);
    reload(keyword->text());
}

void CustomListPage::headerClicked(int column) {
    // A header click can arrive while a reading or an import is pumping events; it is dropped, so
    // the rows are not reordered in the middle of that work.
    if (busy())
        return;
    SortByHeaderClick(list, column, sortAscending);
}
