// Wires the main window's own commands and its busy panels to the operation state.
#include "common/Dialogs.h"
#include "widgets/BusyPanel.h"
#include "app/MainWindow.h"
#include "store/DataModule.h"
#include "store/ParameterStore.h"
#include "store/SqlRun.h"
#include "taobao/Credentials.h"
#include "taobao/ui/AppKeyDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

void MainWindow::connectBusyPanels() {
    // Every panel number other than SourcePanel selects processPanel2.
    auto panelOf = [this](int panel) { return panel == OperationState::SourcePanel ? processPanel1 : processPanel2; };
    connect(&ops, &OperationState::panelShown, this,
            [this, panelOf](int panel, const QString& caption) { showBusyPanel(panelOf(panel), caption); });
    connect(&ops, &OperationState::panelCaptionChanged, this,
            [panelOf](int panel, const QString& caption) { panelOf(panel)->setCaption(caption); });
    connect(&ops, &OperationState::panelHidden, this, [panelOf](int panel) { panelOf(panel)->hide(); });
    connect(&ops, &OperationState::retryLabelChanged, this,
            [panelOf](int panel, const QString& text, bool visible) { panelOf(panel)->setRetryText(text, visible); });
    connect(processPanel1, &BusyPanel::cancelClicked, this, [this] { ops.requestCancel(OperationState::SourcePanel); });
    connect(processPanel2, &BusyPanel::cancelClicked, this, [this] { ops.requestCancel(OperationState::TargetPanel); });
}

void MainWindow::connectCommands() {
    connect(menu.exit, &QAction::triggered, this, &MainWindow::exitClicked);
    connect(menu.appKeySettings, &QAction::triggered, this, &MainWindow::appKeyClicked);
    // The busy test runs at the click, not when the connection is made, so an operation started
    // since then blocks the command.
    connect(menu.optimiseDatabase, &QAction::triggered, this, [this] {
        if (!isBusy())
            OptimiseDatabaseCommand();
    });
    connect(menu.installDriver, &QAction::triggered, this, [] { InstallDriverCommand(); });
    // clicked comes from the user's action, unlike toggled, so a setChecked in code does not write
    // the parameter. The catch is inside the handler because an exception must not pass through
    // Qt's signal delivery.
    connect(source.easySku, &QCheckBox::clicked, this, [](bool checked) {
        try {
            SetParameter(6, checked ? QStringLiteral("1") : QStringLiteral("0"));
        } catch (const SqlError& e) {
            showUnexpectedError(e.text());
        }
    });
    // toggled also fires when code changes the box, so the field follows in both cases. It reports
    // changes only and does not set the field's starting state.
    connect(target.searchOnly, &QCheckBox::toggled, target.searchField, &QWidget::setEnabled);
}

void MainWindow::appKeyClicked() {
    if (isBusy())
        return;
    // Made at the first use; later calls open the same dialog again.
    if (!appKeyDialog)
        appKeyDialog = new AppKeyDialog(app, this);
    // exec returns once the dialog is closed, so the rebuild below works with whatever key it
    // left.
    appKeyDialog->exec();
    // Whatever the outcome, the container follows the key in use.
    rebuildContainerUrl(app);
}
