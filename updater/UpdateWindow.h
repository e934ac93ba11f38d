#pragma once
// The updater's one window: a headline over the download's row, a status line and a progress bar,
// and one button ("取消", which becomes "完成", or "关闭" after a failure). It shows what the run
// reports and asks the questions at the end.
#include "UpdateRun.h"

#include <QDialog>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

class UpdateWindow : public QDialog {
    Q_OBJECT
public:
    // Starts a program with arguments; the real one starts it detached.
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments)>;

    // `restartArguments` go to the main program when the user starts it again at the end.
    UpdateWindow(UpdateSettings settings, QStringList restartArguments, ProgramStarter starter,
                 QWidget* parent = nullptr);

    // The run begins this long after the window is created.
    static constexpr int kStartDelayMs = 100;
    UpdateRun& run() { return updateRun; }

    // Escape closes like the button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    void runEnded(UpdateRun::Outcome outcome, const QString& message);
    void offerToStartProgram();

    UpdateRun updateRun;
    QStringList restartArguments;
    ProgramStarter startProgram;
    QLabel* headline = nullptr;
    QTreeWidget* rows = nullptr;
    QLabel* status = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* button = nullptr;
    bool closing = false;
    std::optional<UpdateRun::Outcome> ending; // how the run ended; nothing while it runs or after a cancel
};
