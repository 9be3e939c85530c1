/*
 * Draws the source chips and turns their clicks into a switch of Program or a cue. Any watched
 * change runs refresh(), which derives a fresh model for each chip from one BusInputs value and
 * rearranges the layouts when the Delay chip comes or goes. Clicks go through select(), which
 * reads the inputs again instead of trusting what the chip shows. Help and accessibility texts
 * take another path: they call build_ at the moment they are asked for.
 */
#include "ui/delay/ProgramBusRow.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include "control/DeckCue.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// Says which chips to build. Each value is also the index into buttons_, so the four must map to 0
// to 3, and the display order follows those numbers rather than this list. arrange() relies on the
// Delay chip being at index 0.
constexpr std::array allSources{ProgramSource::editedDelay, ProgramSource::live, ProgramSource::replay,
                                ProgramSource::media};

/// The chip's value comes from the chip, asked when a reader wants it; "selected" while on Program.
class BusButtonAccessible : public QAccessibleWidget {
public:
    explicit BusButtonAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}
    QString text(QAccessible::Text t) const override {
        auto* chip = static_cast<BusButton*>(widget());
        if (t == QAccessible::Name) return QString::fromStdString(chip->model().title);
        if (t == QAccessible::Value) return chip->accessibilityValue();
        if (t == QAccessible::Help) return chip->helpText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<BusButton*>(widget())->model().onProgram;
        return s;
    }
};

// Null for other objects lets Qt go on to its other factories.
QAccessibleInterface* busButtonFactory(const QString&, QObject* object) {
    if (auto* chip = dynamic_cast<BusButton*>(object)) return new BusButtonAccessible(chip);
    return nullptr;
}

}  // namespace

// ---- BusButton

BusButton::BusButton(std::function<std::optional<DelayBuild>()> build, ProgramSource source, QWidget* parent)
    : DeckButton(parent), build_(std::move(build)), source_(source) {
    // A static local runs once, so the factory is installed with the first chip and not again for
    // each later one. installFactory() returns nothing; the comma expression supplies the value.
    static const bool installed = (QAccessible::installFactory(busButtonFactory), true);
    (void)installed;
    setObjectName(QString::fromStdString("chip" + BusButtonModel::titleOf(source)));
    setTitle(QString::fromStdString(BusButtonModel::titleOf(source)));
    setAccessibleName(text());
}

// An equal model still restyles, without animation, because the look also depends on the colour
// scheme and the accessibility settings, which are not part of the model. hasModel_ makes the
// first call go through in full even if the model equals a default one.
void BusButton::setModel(const BusButtonModel& model, bool animate) {
    if (hasModel_ && model == model_) {
        restyle(false);
        return;
    }
    model_ = model;
    hasModel_ = true;
    setEnabled(model_.onProgram || model_.isEnabled);
    // On Program the chip takes no clicks but stays enabled, so its help can say why it stopped.
    setRefusesClicks(model_.onProgram);
    restyle(animate);
}

// On Program wins over armed: a chip that is both, and on air, gets the on-air fill with white
// ink. An armed chip off Program gets the caution fill with black ink. A chip that is neither has
// no valid fill and keeps the default ink of Look.
void BusButton::restyle(bool animate) {
    const bool noColour = AccessibilitySettings::current().differentiateWithoutColor();
    const ColorScheme scheme = colorSchemeOf(this);
    Look look;
    if (model_.onProgram)
        look.fill = model_.onAir ? onAirTint() : Theme::primary(scheme);
    else if (model_.isArmed)
        look.fill = Theme::caution();
    if (model_.onProgram && !model_.onAir)
        look.ink = ProgramChipLabelStyle::resolve(scheme);
    else if (model_.isArmed && !model_.onProgram)
        look.ink = Qt::black;
    else if (look.fill.isValid())
        look.ink = Qt::white;
    // Cued wins over Preview when both hold, since there is one outline to draw.
    if (model_.isCued) {
        look.outline = Theme::program();
        look.outlineWidth = 1.5;
    } else if (model_.isPreview) {
        look.outline = Theme::primary(scheme);
        look.outlineWidth = 1.5;
    }
    look.symbol = model_.symbol(noColour).value_or("");
    setLook(look, animate);
}

QString BusButton::helpText() const {
    return QString::fromStdString(model_.fullHelp(build_()));
}

QString BusButton::accessibilityValue() const {
    return QString::fromStdString(model_.fullValue(build_()));
}

// The tooltip is worked out here on each request, so no stored text can go stale. Returning true
// keeps the base class from handling the event as well.
bool BusButton::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), helpText(), this);
        return true;
    }
    return DeckButton::event(event);
}

// ---- ProgramBusRow

ProgramBusRow::ProgramBusRow(ProgramBusFeed feed, bool compact, bool twoRows, QWidget* parent)
    : QWidget(parent), feed_(std::move(feed)), compact_(compact), twoRows_(twoRows) {
    setObjectName("ProgramBusRow");
    setAccessibleName("Program source");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    new AccessibilityHeading("Program Source", this);
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(4);
    upper_ = new QHBoxLayout;
    lower_ = new QHBoxLayout;
    for (auto* row : {upper_, lower_}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        // This stretch must stay the last item of its row: it pushes the chips to the leading
        // edge, and arrange() inserts in front of it.
        row->addStretch(1);
        rows_->addLayout(row);
    }
    for (ProgramSource s : allSources) buttons_[size_t(s)] = new BusButton(feed_.build, s, this);
    for (BusButton* b : buttons_) {
        const ProgramSource s = b->source();
        connect(b, &QAbstractButton::clicked, this, [this, s] { select(s); });
    }
    delayShown_ = !feed_.inputs().delayEnabled;  // forces the first arrangement
    refresh();
    connections_ = feed_.watch([this] { refresh(); });
    connections_.push_back(AccessibilitySettings::current().connect([this](const auto&) { refresh(); }));
}

ProgramBusRow::~ProgramBusRow() = default;

void ProgramBusRow::setTwoRows(bool twoRows) {
    if (twoRows == twoRows_) return;
    twoRows_ = twoRows;
    arrange();
}

// isHidden() is false for a chip whose parent is simply not on screen yet, so this also answers
// before the row is first shown.
BusButton* ProgramBusRow::chip(ProgramSource source) const {
    BusButton* b = buttons_[size_t(source)];
    return b->isHidden() ? nullptr : b;
}

std::vector<BusButton*> ProgramBusRow::chips() const {
    std::vector<BusButton*> shown;
    for (BusButton* b : buttons_)
        if (!b->isHidden()) shown.push_back(b);
    return shown;
}

void ProgramBusRow::select(ProgramSource source) {
    const BusInputs in = feed_.inputs();
    if (in.program == source) return;
    // While the delay is still building, a click on its chip toggles the shared cue and leaves
    // Program alone; a second click takes the cue back.
    if (source == ProgramSource::editedDelay && in.building) {
        DeckCue::shared().delayCued.set(!DeckCue::shared().delayCued());
        return;
    }
    feed_.setProgramSourceManually(source);
}

// Adds the 4 px gap before every shown chip but the first. Widths of 60, 50, 50 and 50 give 60 +
// 54 + 54 + 54 = 222. The current arrangement does not matter.
int ProgramBusRow::oneRowWidth() const {
    int width = 0;
    for (BusButton* b : buttons_)
        if (!b->isHidden()) width += b->sizeHint().width() + (width ? 4 : 0);
    return width;
}

void ProgramBusRow::refresh() {
    const BusInputs in = feed_.inputs();
    const bool animate = !AccessibilitySettings::current().reduceMotion();
    // The hidden Delay chip gets its model too, so it is up to date when arrange() shows it.
    for (BusButton* b : buttons_) b->setModel(BusButtonModel::of(in, b->source()), animate);
    if (in.delayEnabled != delayShown_) {
        delayShown_ = in.delayEnabled;
        arrange();
    }
}

// Takes every chip out of both rows first, since a chip may have to move from one to the other,
// and then inserts the shown ones again in order.
void ProgramBusRow::arrange() {
    for (BusButton* b : buttons_) {
        upper_->removeWidget(b);
        lower_->removeWidget(b);
    }
    buttons_[0]->setVisible(delayShown_);
    std::vector<BusButton*> shown;
    for (BusButton* b : buttons_)
        if (b != buttons_[0] || delayShown_) shown.push_back(b);
    // With two rows the first two chips go above, the rest below; each row leading-aligned.
    for (size_t i = 0; i < shown.size(); ++i) {
        // With two rows and four chips, 0 and 1 go above and 2 and 3 below. Without the Delay chip
        // three remain, and the last stands alone below.
        QHBoxLayout* row = twoRows_ && i >= 2 ? lower_ : upper_;
        // count() - 1 is the place just before the stretch: a bare row counts 1, so the first chip
        // goes to 0, the next to 1.
        row->insertWidget(row->count() - 1, shown[i], 0, Qt::AlignVCenter);
    }
    // With one row the lower layout is empty but still in rows_, so its gap is set to 0.
    rows_->setSpacing(twoRows_ ? 4 : 0);
    // The size policy is fixed, so the parent layout has to hear of the new size hint, and the row
    // resizes itself as well.
    updateGeometry();
    adjustSize();
}

// Draws nothing, as the chips paint themselves; it counts the row's own repaints for paints().
void ProgramBusRow::paintEvent(QPaintEvent*) { ++paints_; }

}  // namespace velmorant
