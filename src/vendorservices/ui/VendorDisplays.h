#pragma once
// What the vendor's services show in the main window: the allowance panel and the scrolling notice.
// Both are optional: a failure blanks or hides them and is never reported.
#include <QObject>
#include <functional>

class AllowancePanel;
class AllowanceQuery;
class ScrollingNotice;
class VendorNotice;
class TaobaoSession;

class VendorDisplays : public QObject {
    Q_OBJECT
public:
    // `currentAccount` gives the account drop-down's text.
    VendorDisplays(const TaobaoSession& session, std::function<QString()> currentAccount, QObject* parent);

    AllowancePanel* allowancePanel() const { return panel; }
    ScrollingNotice* noticePane() const { return notice; }
    VendorNotice& noticeJob() const { return *noticeDownload; }

    // Asks the relay for the chosen account's allowance (none chosen: the panel hides).
    void refreshAllowance();
    // Shows the notice the previous run saved and starts downloading this run's.
    void startNotice();
    // The glyph beside the notice: the notice in a message box.
    void showNotice() const;

private:
    const TaobaoSession& session;
    std::function<QString()> currentAccount;
    AllowanceQuery* query = nullptr;
    VendorNotice* noticeDownload = nullptr;
    AllowancePanel* panel = nullptr;
    ScrollingNotice* notice = nullptr;
};
