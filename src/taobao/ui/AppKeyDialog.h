#pragma once
// "配置淘宝授权证书": the custom or built-in application pair, the relay and the retry option.
#include <QDialog>

class TaobaoSession;
class QCheckBox;
class QLineEdit;
class QRadioButton;

class AppKeyDialog : public QDialog {
    Q_OBJECT
public:
    AppKeyDialog(TaobaoSession& session, QWidget* parent = nullptr);

    // Reads the row into the controls (each time the dialog is shown).
    void loadFromStore();

    QCheckBox* customPair = nullptr;
    QLineEdit* appKey = nullptr;
    QLineEdit* appSecret = nullptr;
    QRadioButton* builtIn1 = nullptr;
    QRadioButton* builtIn2 = nullptr;
    QCheckBox* useRelay = nullptr;
    QLineEdit* relayAddress = nullptr;
    QCheckBox* retry = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void customClicked();
    void okClicked();

    TaobaoSession& session;
};
