/*
 * Edits one overlay slot's title in a dialog with a live preview. The slot's title is copied into
 * title_ on opening; each user edit copies title_, changes one part and passes it to setTitle(),
 * which updates the controls where needed and the preview. Nothing reaches the slot until save()
 * hands the title to the saveTitle_ callback, so cancelling just drops the copy. Meanwhile the
 * on-air note follows the set of overlays on Program.
 */
#include "ui/overlays/TitleEditorSheet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ProgramState.h"
#include "program/OverlaySetting.h"
#include "program/titles/QtTitleRenderer.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// Twice the preview's 480 by 270 and of the same shape, so the picture is scaled down to fill the
// widget without bars.
constexpr int renderWidth = 960;
constexpr int renderHeight = 540;

const char* accentName(TitleAccent accent) {
    switch (accent) {
        case TitleAccent::blue: return "Blue";
        case TitleAccent::red: return "Red";
        case TitleAccent::orange: return "Orange";
        case TitleAccent::green: return "Green";
        case TitleAccent::purple: return "Purple";
        case TitleAccent::black: return "Black";
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn when
    // a new accent has no name.
    return "";
}

}  // namespace

// ---- TitlePreview

TitlePreview::TitlePreview(std::shared_ptr<const TitleRenderer> renderer, QWidget* parent)
    : QWidget(parent), renderer_(std::move(renderer)) {
    setObjectName("TitlePreview");
    setAccessibleName("Title preview");
    setFixedSize(480, 270);
}

// An equal title schedules no repaint, which matters because each repaint renders the title again.
void TitlePreview::setTitle(TitleContent title) {
    if (title == title_) return;
    title_ = std::move(title);
    update();
}

// Gives a null image without a renderer, when the renderer returns nothing, or for a picture with
// no area; paintEvent() then shows the bare gradient.
QImage TitlePreview::render() const {
    if (!renderer_) return {};
    const PixelBufferRef picture = renderer_->image(title_, renderWidth, renderHeight);
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return {};
    // BGRA in memory is ARGB32 on this platform; the copy lets the renderer recycle its buffer.
    return QImage(picture->data(), picture->width(), picture->height(), int(picture->stride()),
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

void TitlePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    // Set before anything is drawn, so the rounded corners cut both the gradient and the title
    // picture.
    painter.setClipPath(clip);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.35f, 0.35f, 0.35f));
    gradient.setColorAt(1, QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    painter.fillRect(rect(), gradient);
    // No picture is kept between redraws: each one draws the title afresh.
    const QImage picture = render();
    if (picture.isNull()) return;
    // Fits the render's shape inside the widget and centres it: 480 by 270 fills it exactly, while
    // a height of 300 would leave 15 above and below.
    const QSize fitted = QSize(renderWidth, renderHeight).scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter.drawImage(target, picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// ---- TitleEditorSheet

TitleEditorSheet::TitleEditorSheet(ProgramState& program, const AppSettings& settings, SaveTitle saveTitle, int number,
                                   std::shared_ptr<const TitleRenderer> renderer, QWidget* parent)
    : QDialog(parent), program_(program), saveTitle_(std::move(saveTitle)), number_(number) {
    setObjectName("TitleEditorSheet");
    setWindowTitle(QString("Overlay %1 Title").arg(number));
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto* heading = new QLabel(QString("Overlay %1 Title").arg(number), this);
    heading->setObjectName("heading");
    heading->setFont(Fonts::headline());
    column->addWidget(heading);

    layout_ = new SegmentedControl({"Lower Third", "Centre"}, this);
    layout_->setObjectName("Layout");
    layout_->setAccessibleName("Layout");
    connections_.push_back(layout_->connectChange([this](int index) {
        TitleContent next = title_;
        // The index picks from allTitleTemplates, whose order must match the two labels above,
        // lower third first, as applyTemplate() also assumes. Clamping turns a stray -1 into 0 and
        // keeps the lookup in range.
        next.template_ = allTitleTemplates[size_t(std::clamp(index, 0, 1))];
        setTitle(std::move(next));
    }));
    column->addWidget(layout_, 0, Qt::AlignLeft);

    line1_ = new QLineEdit(this);
    line1_->setObjectName("line1");
    line2_ = new QLineEdit(this);
    line2_->setObjectName("line2");
    // Kept exactly as typed: the renderer trims the ends of each line when it draws.
    QObject::connect(line1_, &QLineEdit::textEdited, this, [this](const QString& text) {
        TitleContent next = title_;
        next.line1 = text.toStdString();
        setTitle(std::move(next));
    });
    QObject::connect(line2_, &QLineEdit::textEdited, this, [this](const QString& text) {
        TitleContent next = title_;
        next.line2 = text.toStdString();
        setTitle(std::move(next));
    });
    column->addWidget(line1_);
    column->addWidget(line2_);

    auto* colourRow = new QHBoxLayout;
    colourLabel_ = new QLabel("Colour", this);
    colour_ = new QComboBox(this);
    colour_->setObjectName("Colour");
    colour_->setAccessibleName("Colour");
    // Items go in by the order of allTitleAccents, which lets the handler below use the item's
    // index to look up the accent.
    for (TitleAccent accent : allTitleAccents) colour_->addItem(accentName(accent));
    // activated fires for a choice by the user, not for setCurrentIndex(), so applyTemplate() can
    // select an item without starting another edit.
    QObject::connect(colour_, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= int(allTitleAccents.size())) return;
        TitleContent next = title_;
        next.accent = allTitleAccents[size_t(index)];
        setTitle(std::move(next));
    });
    colourLabel_->setBuddy(colour_);
    colourRow->addWidget(colourLabel_);
    colourRow->addWidget(colour_);
    colourRow->addStretch(1);
    column->addLayout(colourRow);

    // A caller may supply the renderer; with null the preview gets a QtTitleRenderer of its own.
    preview_ = new TitlePreview(renderer ? std::move(renderer) : std::make_shared<QtTitleRenderer>(), this);
    column->addWidget(preview_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    // Icon and note share one row widget, so a single setVisible() shows or hides both.
    onAirNoteRow_ = new QWidget(this);
    auto* noteRow = new QHBoxLayout(onAirNoteRow_);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(4);
    auto* noteIcon = new QLabel(onAirNoteRow_);
    noteIcon->setPixmap(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 16, Theme::onAir()));
    onAirNote_ = new QLabel("On air: saving changes it on Program at once", onAirNoteRow_);
    onAirNote_->setObjectName("onAirNote");
    onAirNote_->setFont(Fonts::callout());
    QPalette notePalette = onAirNote_->palette();
    notePalette.setColor(QPalette::WindowText, Theme::onAir());
    onAirNote_->setPalette(notePalette);
    noteRow->addWidget(noteIcon);
    noteRow->addWidget(onAirNote_);
    buttons->addWidget(onAirNoteRow_);
    buttons->addStretch(1);
    cancel_ = new QPushButton("Cancel", this);
    save_ = new QPushButton("Save", this);
    save_->setDefault(true);
    save_->setAutoDefault(true);
    // Stops Cancel from becoming the default button when it takes focus, so Return stays with
    // Save.
    cancel_->setAutoDefault(false);
    buttons->addWidget(cancel_);
    buttons->addWidget(save_);
    column->addLayout(buttons);
    // Esc is QDialog's reject; Return presses the default button.
    QObject::connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    QObject::connect(save_, &QPushButton::clicked, this, [this] { save(); });

    // The slot is read once, as the sheet opens.
    TitleContent initial;
    const OverlaySetting setting = ProgramState::overlaySetting(settings, number_);
    // An empty slot, or one whose content isn't a title, opens with a default TitleContent.
    if (setting.content && setting.content->titleContent()) initial = *setting.content->titleContent();
    title_ = initial;
    line1_->setText(QString::fromStdString(initial.line1));
    line2_->setText(QString::fromStdString(initial.line2));
    // Needs title_ set and the controls and preview built, as it touches them all.
    applyTemplate();

    auto onAir = [this](const std::set<int>& on) { onAirNoteRow_->setVisible(on.count(number_) > 0); };
    connections_.push_back(program_.overlaysOn.connect(onAir));
    // Called once by hand to set the note for the state at opening; later changes come through the
    // connection.
    onAir(program_.overlaysOn());
}

// open() returns at once, unlike exec(), so the caller's code runs on while the sheet is up.
void TitleEditorSheet::present() {
    setWindowModality(Qt::WindowModal);
    open();
}

void TitleEditorSheet::setTitle(TitleContent title) {
    // Compared before title_ is replaced. Typing in a line changes neither value, so it skips the
    // control update and only refreshes the preview.
    const bool templateChanged = title.template_ != title_.template_ || title.accent != title_.accent;
    title_ = std::move(title);
    // title_ already holds the new value here, so a change reported back by a control would find
    // the same template and accent and go no further. The preview may get the title twice, but the
    // second is equal and ignored.
    if (templateChanged) applyTemplate();
    preview_->setTitle(title_);
}

void TitleEditorSheet::applyTemplate() {
    const bool lowerThird = title_.template_ == TitleTemplate::lowerThird;
    // Any template other than lowerThird is treated as the centred one, both here and in the
    // placeholders.
    layout_->setCurrentIndex(lowerThird ? 0 : 1);
    line1_->setPlaceholderText(lowerThird ? "Name" : "Title");
    line2_->setPlaceholderText(lowerThird ? "Role or place" : "Second line (optional)");
    // The accent keeps its value while the picker is away.
    colourLabel_->setVisible(lowerThird);
    colour_->setVisible(lowerThird);
    // Selects the accent even while the picker is hidden, so it is right when the lower third
    // comes back.
    for (size_t i = 0; i < allTitleAccents.size(); ++i)
        if (allTitleAccents[i] == title_.accent) colour_->setCurrentIndex(int(i));
    preview_->setTitle(title_);
}

void TitleEditorSheet::save() {
    // The callback runs before accept(), so the title is handed over by the time the dialog
    // reports that it was accepted. Empty lines are passed on as they are.
    saveTitle_(number_, OverlayContent::title(title_));
    accept();
}

}  // namespace velmorant
