/*
 * Lays out the address field, the status block and the help text, and passes button presses on to
 * listeners. State comes in through show, which copies a finished ViewState onto the widgets;
 * presses go out as signals in pressed_ and change nothing in the row. The signals carry no data,
 * so a listener that needs the typed address reads it from the field.
 */
#include "ui/inputsetup/NetworkStreamRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

QPushButton* smallButton(const QString& title, const QString& help, QWidget* parent) {
    auto* button = new QPushButton(title, parent);
    button->setFont(Fonts::caption());
    button->setToolTip(help);
    // Return in the address field must never press these.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

NetworkStreamRow::NetworkStreamRow(QWidget* parent) : QWidget(parent) {
    setObjectName("network-stream-row");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    field_ = new QLineEdit(this);
    field_->setObjectName("networkAddress");
    field_->setAccessibleName("Network stream address");
    field_->setPlaceholderText("YouTube live link or .m3u8 address");
    use_ = smallButton("Use", "Use. Lists this network stream as an input and selects it. YouTube links are checked first.",
                       this);
    use_->setObjectName("useNetworkStream");
    line->addWidget(field_, 1);
    line->addWidget(use_);
    column->addLayout(line);

    status_ = new QWidget(this);
    auto* statusColumn = new QVBoxLayout(status_);
    statusColumn->setContentsMargins(0, 0, 0, 0);
    statusColumn->setSpacing(4);
    auto* label = new QHBoxLayout;
    label->setSpacing(6);
    progress_ = new QProgressBar(status_);
    // An equal minimum and maximum of 0 makes Qt draw a busy indicator in place of a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(48, 8);
    symbol_ = new QLabel(status_);
    text_ = new QLabel(status_);
    text_->setObjectName("networkStatus");
    text_->setFont(Fonts::caption());
    text_->setWordWrap(true);
    label->addWidget(progress_, 0, Qt::AlignVCenter);
    label->addWidget(symbol_, 0, Qt::AlignTop);
    label->addWidget(text_, 1);
    statusColumn->addLayout(label);
    // The two video buttons share a container, so one flag shows or hides both.
    videoButtons_ = new QWidget(status_);
    auto* buttons = new QHBoxLayout(videoButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    playHere_ = smallButton("Play It Here",
                            "Play It Here. This input plays the video: downloaded once when recording starts, then on a "
                            "loop.",
                            videoButtons_);
    addAsInput_ = smallButton("Add as Its Own Input\u2026",
                              "Add as Its Own Input. Downloads the video and adds it to the switcher; this input keeps "
                              "its live stream.",
                              videoButtons_);
    buttons->addStretch();
    buttons->addWidget(playHere_);
    buttons->addWidget(addAsInput_);
    buttons->addStretch();
    statusColumn->addWidget(videoButtons_);
    support_ = smallButton("YouTube Support\u2026", "YouTube Support. Opens Settings \u203A Input to install or update yt-dlp.",
                           status_);
    statusColumn->addWidget(support_, 0, Qt::AlignLeft);
    column->addWidget(status_);

    auto* help = new FooterText("A YouTube live stream or an HLS (.m3u8) address; expect 10\u201330 s of latency. An "
                                "ordinary YouTube video plays too: downloaded once, then on a loop.",
                                this);
    help->setFont(Fonts::caption());
    column->addWidget(help);

    connect(use_, &QPushButton::clicked, this, [this] {
        pressed_.use.emit();
    });
    connect(playHere_, &QPushButton::clicked, this, [this] {
        pressed_.playHere.emit();
    });
    connect(addAsInput_, &QPushButton::clicked, this, [this] {
        pressed_.addAsOwnInput.emit();
    });
    connect(support_, &QPushButton::clicked, this, [this] {
        pressed_.youTubeSupport.emit();
    });
    // The first drawing hides what an empty state does not show, before the row is first seen.
    show(ViewState{});
}

// This overload hides QWidget::show() for callers that hold a NetworkStreamRow; showing the widget
// itself needs setVisible(true) or a call through QWidget.
void NetworkStreamRow::show(const ViewState& view) {
    // A view equal to the last one is skipped. drawn_ is needed because shown_ starts out as a
    // default ViewState: the constructor's own call would compare equal and return, leaving the
    // widgets as they were built.
    if (drawn_ && view == shown_) return;
    drawn_ = true;
    shown_ = view;
    use_->setEnabled(view.useEnabled);
    // The progress bar, symbol, text and buttons are inside status_, so when it is hidden they
    // vanish with it, whatever their own flags say.
    status_->setVisible(view.showsStatus);
    progress_->setVisible(view.showsProgress);
    const QColor ink = view.caution ? RoleInk{Theme::Role::caution}.resolve(this) : Theme::secondary(colorSchemeOf(this));
    symbol_->setVisible(!view.symbol.empty());
    // With no symbol the old pixmap stays in the label, which the line above has hidden.
    if (!view.symbol.empty()) symbol_->setPixmap(SymbolIcon::pixmap(view.symbol, 12, ink));
    text_->setText(q(view.text));
    // The label's own palette is copied and one role is changed, so its other colours are kept.
    // WindowText is the role a QLabel draws its text with.
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, ink);
    text_->setPalette(palette);
    support_->setVisible(view.showsSupportButton);
    videoButtons_->setVisible(view.showsVideoButtons);
}

}  // namespace velmorant
