/*
 * Answers each question with a modal Qt dialog, so every call blocks until the user has closed it.
 * The dialogs' results are translated into the program's own answer types, with declining kept
 * apart from an empty answer where the return type allows it. Both file choosers go through
 * chooseFile(), which picks between the platform's dialog and Qt's own according to the machine's
 * locale.
 */
#include "widgets/QtDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The file dialog's "修改日期" in the program's locale: Qt's dialog dates files in the machine's
// time locale, which on a machine without a language of its own ("C") is English.
class DatesInProgramLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Replaces the displayed text of a single column; other roles, other columns and a source that
    // is not a QFileSystemModel pass through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        constexpr int kModifiedColumn = 3;
        if (role == Qt::DisplayRole && index.column() == kModifiedColumn) {
            // The index belongs to this proxy, and the file model understands its own indexes
            // only, hence mapToSource().
            if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
                return QLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// The platform's file dialog where the machine has a language; else Qt's own with Chinese dates.
QString chooseFile(QWidget* owner, QFileDialog::AcceptMode mode, const QString& caption, const QString& start,
                   const QString& filter) {
    const bool save = mode == QFileDialog::AcceptSave;
    if (QLocale::system().language() != QLocale::C)
        return save ? QFileDialog::getSaveFileName(owner, caption, start, filter)
                    : QFileDialog::getOpenFileName(owner, caption, start, filter);
    QFileDialog dialog(owner, caption, start, filter);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    // The proxy model set below works in Qt's own dialog, not in a native one.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(mode);
    // Saving must accept a name that does not exist yet; opening must not.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog is the proxy's parent and frees it on return.
    dialog.setProxyModel(new DatesInProgramLocale(&dialog));
    // Cancelling gives an empty string, as the static functions above do.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}
} // namespace

QWidget* QtDialogs::owner() {
    // Looked up at each call, so a question asked from within a dialog belongs to that dialog. It
    // is null when no window of the program is active; the box then has no parent.
    return QApplication::activeWindow();
}

DialogAnswer QtDialogs::message(const QString& caption, DialogIcon icon, const QString& text,
                                DialogButtons buttons) {
    QMessageBox box(owner());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case DialogIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case DialogIcon::Information: box.setIcon(QMessageBox::Information); break;
    case DialogIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case DialogIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case DialogIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
    case DialogButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case DialogButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case DialogButtons::YesNoSafe:
        // Both Enter and Escape mean No here, while plain YesNo leaves the default button to Qt.
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        break;
    case DialogButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case DialogButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return DialogAnswer::Yes;
    case QMessageBox::No: return DialogAnswer::No;
    case QMessageBox::Cancel: return DialogAnswer::Cancel;
    // Ok has no case of its own and ends here. In the two yes/no sets an unmatched result counts
    // as No, so it can never pass for consent.
    default:
        return buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoSafe ? DialogAnswer::No
                                                                                       : DialogAnswer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const QString& caption, const QString& prompt, const QString& initial) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner(), caption, prompt, QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt, while confirming an empty box gives an empty string; callers can tell
    // the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

QString QtDialogs::openFileName(const QString& caption, const QString& filter) {
    return chooseFile(owner(), QFileDialog::AcceptOpen, caption, {}, filter);
}

QString QtDialogs::saveFileName(const QString& caption, const QString& suggestedName, const QString& filter) {
    return chooseFile(owner(), QFileDialog::AcceptSave, caption, suggestedName, filter);
}

// Shows `lines` as a list of check boxes and returns the zero-based positions of the ticked ones,
// in ascending order. Ticking the first and third of three lines and choosing Yes gives {0, 2}.
std::optional<QList<int>> QtDialogs::askWithTicks(const QString& caption, const QString& text,
                                                  const QStringList& lines) {
    QDialog dialog(owner());
    dialog.setWindowTitle(caption);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* list = new QListWidget(&dialog);
    for (const QString& line : lines) {
        // Constructing the item with the list appends it, so row numbers match positions in
        // `lines`.
        auto* item = new QListWidgetItem(line, list);
        // Without ItemIsSelectable a row can be ticked but not highlighted, so a highlight cannot
        // be mistaken for a tick.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        // An item shows no check box until it has a check state.
        item->setCheckState(Qt::Unchecked);
    }
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    // Its yes sends changes to the shop: a stray Enter says no.
    buttons->button(QDialogButtonBox::No)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(560, 360);
    // No, Escape and closing the window all give nullopt; Yes with nothing ticked gives an empty
    // list.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<int> ticked;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << i;
    }
    return ticked;
}
