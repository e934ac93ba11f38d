/*
 * Builds a fixed-size panel whose children sit at hand-computed positions, and animates a ring of
 * dots on it. The animation is tied to visibility: showing the panel starts the timer, hiding it
 * stops the timer, and each tick draws the next of eight frames. Callers therefore just show or
 * hide the panel.
 */
#include "widgets/BusyPanel.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {
QPixmap spinnerFrame(int frame) {
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 8; ++i) {
        // The + 8 keeps the remainder from going negative. In frame 2, dot 2 gets shade 60, the
        // darkest, and dot 1 gets (1 - 2 + 8) % 8 = 7, so 60 + 7 * 24 = 228, the lightest. The
        // dark dot thus moves on by 45 degrees per frame.
        const int shade = 60 + ((i - frame + 8) % 8) * 24;
        p.setBrush(QColor(shade, shade, 255 - shade / 3));
        p.setPen(Qt::NoPen);
        // Without save and restore, each dot's shift and rotation would add to those of the dots
        // before it.
        p.save();
        p.translate(16, 16);
        p.rotate(i * 45);
        p.drawEllipse(QPointF(0, -11), 3.2, 3.2);
        p.restore();
    }
    return pix;
}
} // namespace

BusyPanel::BusyPanel(QWidget* parent, QSize size, QSize captionSize) : QFrame(parent) {
    setFixedSize(size);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    animation = new QLabel(this);
    animation->setGeometry(10, 10, 32, 32);
    captionLabel = new QLabel(QStringLiteral("正在处理中..."), this);
    captionLabel->setWordWrap(true);
    captionLabel->setGeometry(50, 8, captionSize.width(), captionSize.height());
    retry = new QLabel(QStringLiteral("重试 = 10"), this);
    retry->setStyleSheet(QStringLiteral("color: red;"));
    retry->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Placed from the right and bottom edges: in a panel 300 wide the label runs from 150 to 290,
    // which leaves a margin of 10.
    retry->setGeometry(size.width() - 150, size.height() - 24, 140, 18);
    retry->hide();
    progressLeft = new QLabel(this);
    progressLeft->setGeometry(50, size.height() - 30, 60, 14);
    progressRight = new QLabel(this);
    progressRight->setGeometry(110, size.height() - 30, 60, 14);
    cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setGeometry(10, size.height() - 28, 36, 22);
    connect(cancel, &QPushButton::clicked, this, &BusyPanel::cancelClicked);

    spinner = new QTimer(this);
    spinner->setInterval(100);
    connect(spinner, &QTimer::timeout, this, [this] {
        frame = (frame + 1) % 8;
        animation->setPixmap(spinnerFrame(frame));
    });
    // The timer does not run until the panel is shown, so the first picture is set here.
    animation->setPixmap(spinnerFrame(0));
    // An explicit hide keeps the panel hidden when its parent is shown.
    hide();
}

void BusyPanel::setCaption(const QString& text) {
    captionLabel->setText(text);
}

QString BusyPanel::caption() const {
    return captionLabel->text();
}

void BusyPanel::setRetryText(const QString& text, bool visible) {
    retry->setText(text);
    retry->setVisible(visible);
}

void BusyPanel::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    raise();
    spinner->start();
}

void BusyPanel::hideEvent(QHideEvent* event) {
    spinner->stop();
    QFrame::hideEvent(event);
}
