/*
 * Connects a background allowance query to the panel that shows it, and feeds the scrolling notice
 * from the tips file. refreshAllowance() returns nothing: the outcome arrives later through the
 * query's signals, which set the panel's text and decide whether it is visible. A click on the
 * panel runs the same request again.
 */
#include "vendorservices/ui/VendorDisplays.h"

#include "common/AppSettings.h"
#include "common/Dialogs.h"
#include "common/ProgramFolder.h"
#include "taobao/TaobaoSession.h"
#include "vendorservices/AllowanceQuery.h"
#include "vendorservices/VendorNotice.h"
#include "vendorservices/ui/AllowancePanel.h"
#include "vendorservices/ui/ScrollingNotice.h"

VendorDisplays::VendorDisplays(const TaobaoSession& session, std::function<QString()> currentAccount,
                               QObject* parent)
    : QObject(parent), session(session), currentAccount(std::move(currentAccount)),
      query(new AllowanceQuery(this)), noticeDownload(new VendorNotice(this)), panel(new AllowancePanel),
      notice(new ScrollingNotice) {
    connect(query, &AllowanceQuery::hideRequested, panel, &QWidget::hide);
    connect(query, &AllowanceQuery::loading, panel, [this] {
        panel->setText(QStringLiteral("Loading..."));
        panel->show();
        // repaint() draws at once, while show() alone leaves the painting to the event loop.
        panel->repaint();
    });
    connect(query, &AllowanceQuery::answered, panel, [this](const QString& text) {
        panel->setText(text);
        panel->show();
    });
    connect(query, &AllowanceQuery::failed, panel, [this](const QString& text) {
        // The text is set although the panel hides, so it replaces "Loading..." as the panel's
        // text and tooltip.
        panel->setText(text);
        panel->hide();
    });
    connect(panel, &AllowancePanel::clicked, this, &VendorDisplays::refreshAllowance);
}

void VendorDisplays::refreshAllowance() {
    query->refresh(session.credentials().relayAddress, currentAccount());
}

void VendorDisplays::startNotice() {
    noticeDownload->download(AppSettings::value(Setting::VendorServiceBase), ProgramFolder::tipsFile());
    // Setting the text also grants it kPasses passes; if the pane is still hidden, they start when
    // it is shown.
    notice->setText(VendorNotice::readNotice(ProgramFolder::tipsFile()));
}

void VendorDisplays::showNotice() const {
    if (!notice->text().isEmpty())
        Dialogs::instance().message(QStringLiteral("消息"), DialogIcon::Information, notice->text(), DialogButtons::Ok);
}
