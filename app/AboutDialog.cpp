/*
 * The box paints its sky and title in one label, lays the version and contact lines over it as
 * child labels, and watches them all through one event filter. A press records where the pointer
 * holds the window, a move with the left button down shifts the window and marks a drag, and a
 * left release without a drag accepts the dialog. The offset taken at the press must be there
 * before a move can place the window.
 */
#include "app/AboutDialog.h"

#include "common/AppInfo.h"

#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// The box's picture: the program's name over a blue sky.
class Picture : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The sky is filled first, the title drawn on it, and the base class runs last, so whatever
    // the label itself paints lies on top.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QLinearGradient sky(0, 0, 0, height());
        sky.setColorAt(0, QColor(38, 92, 160));
        sky.setColorAt(1, QColor(120, 170, 220));
        painter.fillRect(rect(), sky);
        QFont font = painter.font();
        font.setPointSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect().adjusted(0, 40, 0, 0), Qt::AlignHCenter | Qt::AlignTop, kAppTitle);
        QLabel::paintEvent(event);
    }
};

QLabel* whiteLine(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: white;"));
    return label;
}
} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName(QStringLiteral("aboutBox"));
    setFixedSize(469, 309);
    auto* picture = new Picture(this);
    picture->setObjectName(QStringLiteral("aboutPicture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture);
    auto* texts = new QVBoxLayout(picture);
    // The top margin of 110 keeps the version line below the title, which is drawn from 40 down.
    texts->setContentsMargins(24, 110, 24, 24);
    versionLabel = whiteLine(QStringLiteral("版本:"), picture);
    versionLabel->setObjectName(QStringLiteral("aboutVersion"));
    texts->addWidget(versionLabel);
    texts->addStretch();
    for (const QString& line : {QStringLiteral("电子邮件: support@lanquesoft.com"),
                                QStringLiteral("QQ: 800061234"), QStringLiteral("网址: www.lanquesoft.com")})
        texts->addWidget(whiteLine(line, picture));
    // findChildren returns only labels that already exist, so this follows the last whiteLine
    // call. It leaves out the picture itself, which gets the filter separately.
    for (QLabel* label : picture->findChildren<QLabel*>())
        label->installEventFilter(this);
    picture->installEventFilter(this);
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QDialog::accept);
}

void AboutDialog::setVersion(const QString& version) {
    versionLabel->setText(QStringLiteral("版本：") + version);
}

// A click on the picture or a text closes the box.
bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
    // A move sets dragging and only the next press clears it, so the release that ends a drag
    // leaves the box open.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && !dragging) {
        accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress) {
        dragging = false;
        // With the window at (400, 200) and a press at (500, 300) the offset is (100, 100); a move
        // to (520, 310) then puts the window at (420, 210).
        dragStart = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    if (event->type() == QEvent::MouseMove &&
        (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
        dragging = true;
        move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragStart);
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::mousePressEvent(QMouseEvent* event) {
    dragStart = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void AboutDialog::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - dragStart);
}
