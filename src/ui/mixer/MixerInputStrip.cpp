/*
 * Builds one input's mixer strip and keeps its widgets in step with shared state. Change
 * notifications from the switcher, the recording engine, the engine set and the solo set all lead
 * to `refresh`, which gathers a snapshot of inputs, stops early if it equals the last one, and
 * otherwise derives a view state and pushes it into the child widgets. Fader, balance and bus
 * edits go the other way, through `write`, which hands a changed copy of the input's audio
 * settings to the operator actions and then refreshes. The input is looked up by id at each use,
 * so callbacks have to cope with it being gone. The title row stores the tally colour, but the
 * strip paints the bar.
 */
#include "ui/mixer/MixerInputStrip.h"

#include <cmath>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/PaintedText.h"
#include "ui/kit/WidgetOpacity.h"
#include "ui/mixer/model/AudioSettingsRules.h"
#include "ui/mixer/model/StripTallyColour.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/SoloButton.h"

namespace velmorant {

namespace {

// Replaces the alpha instead of scaling it, so a colour that was already translucent loses its old
// value. The parameter is a copy, so the caller's colour stays as it was.
QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

}  // namespace

// ---- MixerStripTitle

MixerStripTitle::MixerStripTitle(std::function<void()> onCollapse, QWidget* parent)
    : QWidget(parent), onCollapse_(std::move(onCollapse)) {
    // Room for a name on two lines in every strip, so the faders line up.
    setMinimumHeight(stripNameHeight());
}

// Equal values return before the tooltip and the repaint, so a refresh that changed something else
// costs the title nothing.
void MixerStripTitle::set(std::optional<std::string> number, std::string name, std::optional<QColor> tally) {
    if (number == number_ && name == name_ && tally == tally_) return;
    number_ = std::move(number);
    name_ = std::move(name);
    tally_ = tally;
    // Built from `name_`, because `name` has been moved from by now.
    setToolTip(QString::fromStdString(name_ + ". Double-click to collapse this strip."));
    QWidget::update();
}

void MixerStripTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tally bar sits above the row, in the strip's padding: the strip draws it.
    // One point in from the sides: the name needs the strip's width.
    QRectF area = QRectF(rect()).adjusted(1, 3, -1, -3);
    // The number takes its own width plus 4 points from the left, and the name is fitted to what
    // remains. In a row 72 wide the area starts at 1 and is 70 wide; a number 6 wide moves the
    // start to 11 and leaves 60 for the name.
    if (number_) {
        QFont font = Fonts::text(10, QFont::Bold);
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        const QString number = QString::fromStdString(*number_);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, number);
        area.setLeft(area.left() + QFontMetricsF(font).horizontalAdvance(number) + 4);
    }
    // The whole name on air: broken onto two lines, then smaller, before it is cut.
    const FontFit::Wrapped name = fittedStripName(QString::fromStdString(name_), int(std::lround(area.width())));
    painter.setFont(name.font);
    painter.setPen(palette().color(QPalette::WindowText));
    const qreal line = QFontMetricsF(name.font).lineSpacing();
    // Centres the block of lines, not the first line. With a line spacing of 14 and a centre at y
    // 17, two lines start at 17 - 14 = 3 and a single line starts at 10.
    QRectF row(area.left(), area.center().y() - line * name.lines.size() / 2, area.width(), line);
    for (const QString& text : name.lines) {
        PaintedText::draw(painter, row, Qt::AlignLeft | Qt::AlignVCenter, text, Qt::ElideMiddle);
        row.translate(0, line);
    }
}

// Starts from the same font as `stripNameHeight`. Change the two together, or the reserved height
// no longer matches the text.
FontFit::Wrapped fittedStripName(const QString& name, int width) {
    return FontFit::wrappedToFit(Fonts::text(10.5, QFont::DemiBold), name, width, 2, 0.7);
}

// The 6 matches the 3 points that the title's `paintEvent` takes off at the top and the bottom. A
// line spacing of 13.4 gives 26.8, rounded up to 27, so the row is 33 high.
int stripNameHeight() {
    return int(std::ceil(2 * QFontMetricsF(Fonts::text(10.5, QFont::DemiBold)).lineSpacing())) + 6;
}

void MixerStripTitle::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onCollapse_) onCollapse_();
}

// ---- MixerLevelLabel

MixerLevelLabel::MixerLevelLabel(QWidget* parent) : QLabel(parent) {
    setFont(Fonts::text(10));
    setAlignment(Qt::AlignCenter);
}

void MixerLevelLabel::set(const std::string& text, bool muted) {
    setText(QString::fromStdString(text));
    muted_ = muted;
    // Muted: the on-air red; otherwise the secondary role, which follows the window's appearance.
    QPalette shown = palette();
    // The red is stored in the WindowText role even when not muted. It stays unseen then, since
    // the foreground role chosen below points at PlaceholderText.
    shown.setColor(QPalette::WindowText, Theme::onAir());
    setPalette(shown);
    setForegroundRole(muted ? QPalette::WindowText : QPalette::PlaceholderText);
    // Starts from the current font, so the size set in the constructor survives and only the
    // weight changes.
    QFont face = font();
    face.setBold(muted);
    setFont(face);
}

// ---- MixerInputStrip

MixerInputStrip::MixerInputStrip(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                                 EnginePresence& engines, MediaModel& media, SwitcherQueries& queries, Reads reads,
                                 Uuid inputID, bool compact, std::function<void()> onSettings,
                                 std::function<void()> onCollapse, QWidget* parent)
    : QWidget(parent), actions_(actions), switching_(switching), recording_(recording), media_(media),
      queries_(queries), liveIsOnAir_(std::move(reads.liveIsOnAir)), inputID_(inputID), compact_(compact), onSettings_(std::move(onSettings)),
      onCollapse_(std::move(onCollapse)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(5);

    title_ = new MixerStripTitle([this] { if (onCollapse_) onCollapse_(); }, this);
    column->addWidget(title_);

    const std::string name = input() ? input()->name : std::string();
    // The getters of the balance and the fader hold their own copy of this lambda, so it may end
    // with the constructor. When the input is gone they read a default setting instead of
    // dereferencing an empty optional.
    const auto audioNow = [this] { return input() ? input()->audio : SwitcherAudioSetting(); };
    // Capturing `balance` by reference in the inner lambda is sound because `write` runs the
    // change before it returns and doesn't keep it.
    balance_ = new MixerBalanceView([audioNow] { return audioNow().balance; },
                                    [this](double balance) { write([&](SwitcherAudioSetting& a) { a.balance = balance; }); },
                                    name, this);
    auto* balanceRow = new QHBoxLayout;
    balanceRow->setContentsMargins(10, 0, 10, 0);
    balanceRow->addWidget(balance_);
    column->addLayout(balanceRow);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(5);
    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(5);
    // The texts that name the input are set by applyName, at the first refresh and after a rename.
    settings_ = new MixerSquareButton({{}, "slider.horizontal.3"}, Theme::program(), "",
                                      "Audio Settings: channel, gain, delay, EQ, compressor and noise gate.",
                                      [this] { if (onSettings_) onSettings_(); }, this);
    solo_ = new MixerSquareButton({"S", {}}, SoloButton::colour(), "", "", [this] { actions_.toggleSolo(inputID_); },
                                  this);
    autoMix_ = new MixerSquareButton({{}, "arrow.left.arrow.right"}, Theme::caution(), "", "",
                                     [this] {
                                         // Asks for the opposite of the present state: in `follow`
                                         // mode the comparison gives false and turns automatic
                                         // mixing off, in another mode it gives true and turns it
                                         // on. The input is read again at the click, so the
                                         // decision rests on the current mode.
                                         if (const auto now = input())
                                             actions_.setAutoMix(now->audio.mode != SwitcherAudioMode::follow, *now);
                                     },
                                     this);
    mute_ = new MixerSquareButton({{}, "speaker.wave.2.fill"}, Theme::onAir(), "", "",
                                  [this] {
                                      if (const auto now = input()) actions_.toggleMute(*now);
                                  },
                                  this);
    for (QWidget* toggle : std::initializer_list<QWidget*>{settings_, solo_, autoMix_, mute_})
        toggles->addWidget(toggle, 0, Qt::AlignHCenter);
    // Takes up the spare height below the toggles, which keeps them together at the top beside a
    // tall fader.
    toggles->addStretch();
    controls->addLayout(toggles);
    fader_ = new MixerFaderView([audioNow] { return audioNow().gainDB; },
                                [this](double db) { write([&](SwitcherAudioSetting& a) { a.gainDB = db; }); }, name,
                                {-60, 10}, 12, this);
    controls->addWidget(fader_);
    // The initialiser list has already moved `liveIsOnAir` out of `reads`; `read` is a separate
    // member and still whole here.
    meter_ = new MixerMeterView(std::move(reads.read), true, name + " level", this);
    meter_->setFixedWidth(10);
    controls->addWidget(meter_);
    // The stretch of 1 gives this row the strip's spare height, so the fader and the meter grow
    // with the window while the other rows keep theirs.
    column->addLayout(controls, 1);

    level_ = new MixerLevelLabel(this);
    column->addWidget(level_);

    // The bus buttons get a widget of their own so that `refresh` can hide or disable the whole
    // row with one call.
    routing_ = new QWidget(this);
    auto* routing = new QHBoxLayout(routing_);
    routing->setContentsMargins(0, 0, 0, 0);
    routing->setSpacing(3);
    // The enum value is the index into `buses_`, so the buses must number 0 to 2 and the loop must
    // fill each slot: `refresh` dereferences all of them unchecked and takes `busOn` in the same
    // order.
    for (const AudioBus bus : allAudioBuses) {
        buses_[size_t(bus)] = new MixerSquareButton(
            {AudioSettingsTexts::busLabel(bus), {}}, Theme::program(), "", AudioSettingsTexts::busHelp(bus),
            [this, bus] { write([&](SwitcherAudioSetting& a) { a.buses = toggledBus(a.buses, bus); }); }, routing_);
        routing->addWidget(buses_[size_t(bus)]);
    }
    column->addWidget(routing_, 0, Qt::AlignHCenter);

    // Connected only once the widgets exist, since `refresh` uses them without null checks. The
    // callbacks capture `this`, so the connections are held by the strip; `connections_` is its
    // last member and therefore the first to be destroyed.
    connections_.push_back(switching_.switcher.connect([this](const SwitcherState&) { refresh(); }));
    connections_.push_back(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    // The engines can arrive with a running switcher, which decides whether the mix applies.
    connections_.push_back(engines.connectEnginesChanged([this] { refresh(); }));
    connections_.push_back(media_.soloInputs.connect([this](const std::set<Uuid>&) { refresh(); }));
    // The first pass supplies what the constructor left blank: the accessible names, the
    // state-dependent help and which controls show.
    refresh();
}

std::optional<SwitcherInputState> MixerInputStrip::input() const { return switching_.switcherInput(inputID_); }

// `compact_` is part of the compared inputs, so the refresh sees a difference and lays the strip
// out anew.
void MixerInputStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

// Changes one field on a fresh copy of the whole setting, so the others keep their current values:
// centring the balance of an input at -6 dB sends balance 0 with the gain still at -6. Without the
// input the edit is dropped.
void MixerInputStrip::write(const std::function<void(SwitcherAudioSetting&)>& change) {
    const auto now = input();
    if (!now) return;
    SwitcherAudioSetting audio = now->audio;
    change(audio);
    actions_.setSwitcherAudio(inputID_, audio);
    refresh();
}

void MixerInputStrip::refresh() {
    const auto now = input();
    if (!now) return;  // the mixer drops the strip of a removed input
    const SwitcherState& switcher = switching_.switcher();
    MixerInputStripRules::Inputs inputs;
    inputs.name = now->name;
    inputs.number = now->number;
    inputs.audio = now->audio;
    inputs.isLive = switcher.liveID == inputID_;
    inputs.isPreview = switcher.previewID == inputID_;
    // `liveIsOnAir_` is asked only when this input is the Live one, as its answer concerns that
    // input alone. It is called without a check, so the maker of the strip must supply it.
    inputs.liveIsOnAir = inputs.isLive && liveIsOnAir_();
    inputs.heard = queries_.switcherInputIsHeard(*now);
    inputs.soloed = media_.soloInputs().count(inputID_) > 0;
    inputs.mixApplies = queries_.switcherMixApplies();
    inputs.captureActive = recording_.engine().captureState.isActive();
    inputs.compact = compact_;
    // Level changes never come here: only the meter redraws for them.
    if (drawn_ && inputs == inputs_) {
        fader_->refresh();
        balance_->refresh();
        return;
    }
    // Without this flag, a first snapshot that happened to equal the default `inputs_` would leave
    // the strip unfilled.
    drawn_ = true;
    inputs_ = inputs;
    view_ = MixerInputStripRules::derive(inputs);

    title_->set(std::to_string(now->number), now->name,
                tallyColour(view_.tally, palette().color(QPalette::WindowText)));
    applyName(now->name);
    setFixedWidth(int(view_.width));
    balance_->setVisible(view_.showsBalance);
    settings_->setVisible(view_.showsSettings);
    autoMix_->setVisible(view_.showsAutoMix);
    routing_->setVisible(view_.showsRouting);
    fader_->setMinimumHeight(int(view_.controlsMinimumHeight));
    solo_->setOn(view_.soloOn);
    autoMix_->setOn(view_.autoMixOn);
    autoMix_->setToolTip(QString::fromStdString(view_.autoMixHelp));
    mute_->setOn(view_.muteOn);
    mute_->setContent({{}, view_.muteSymbol});
    mute_->setToolTip(QString::fromStdString(view_.muteHelp));
    for (size_t i = 0; i < buses_.size(); ++i) buses_[i]->setOn(view_.busOn[i]);
    meter_->setHeard(inputs.heard);
    level_->set(view_.levelText, view_.levelMuted);
    // Disabling `routing_` disables the bus buttons inside it. The title, the meter and the
    // read-out are not in the list and stay enabled.
    for (QWidget* control : std::initializer_list<QWidget*>{fader_, balance_, settings_, solo_, autoMix_, mute_, routing_})
        control->setEnabled(view_.enabled);
    // The effect only while dimmed: under an effect every meter redraw renders the whole strip.
    setWidgetOpacity(*this, view_.opacity);
    setToolTip(QString::fromStdString(view_.stripHelp));
    setAccessibleName(QString::fromStdString(view_.accessibilityLabel));
    fader_->refresh();
    balance_->refresh();
    // The tally bar is painted by the strip, so the title's own update would not redraw it.
    QWidget::update();
}

// `named_` starts without a value, which differs even from an empty name, so the first call writes
// the texts in any case. A new control whose text names the input must be added here, or it keeps
// the old name after a rename.
void MixerInputStrip::applyName(const std::string& name) {
    // The strip outlives a rename: every text that names the input follows it.
    if (named_ == name) return;
    named_ = name;
    settings_->setAccessibleName(QString::fromStdString("Audio Settings for " + name));
    solo_->setAccessibleName(QString::fromStdString("Solo " + name));
    solo_->setToolTip(QString::fromStdString("Solo (monitor only): hear " + name +
                                             " in your headphones instead of Program, after its effects and fader, "
                                             "even when it is muted. Viewers never hear Solo."));
    autoMix_->setAccessibleName(QString::fromStdString("Automatically mix " + name));
    mute_->setAccessibleName(QString::fromStdString("Mute " + name));
    for (const AudioBus bus : allAudioBuses)
        buses_[size_t(bus)]->setAccessibleName(QString::fromStdString(name + " to " + std::string(displayName(bus))));
    fader_->setName(name);
    balance_->setName(name);
    meter_->setLabel(name + " level");
}

// Each call deletes the previous menu, so a returned pointer holds until the next call or the end
// of the strip, which owns the menu as its parent. Deleting the initial null does nothing.
QMenu* MixerInputStrip::contextMenu() {
    delete menu_;
    menu_ = new QMenu(this);
    menu_->addAction("Collapse Strip", this, [this] { if (onCollapse_) onCollapse_(); });
    menu_->addSeparator();
    menu_->addAction("Audio Settings…", this, [this] { if (onSettings_) onSettings_(); });
    menu_->addAction("Reset Level to 0 dB", this, [this] { write([](SwitcherAudioSetting& a) { a.gainDB = 0; }); });
    menu_->addAction("Centre Balance", this, [this] { write([](SwitcherAudioSetting& a) { a.balance = 0; }); });
    return menu_;
}

// `popup` returns while the menu is still open, so the menu has to live on in `menu_` instead of
// on the stack.
void MixerInputStrip::contextMenuEvent(QContextMenuEvent* event) { contextMenu()->popup(event->globalPos()); }

// Call it from the strip's own `paintEvent`, since a widget can be painted on only there. The
// painter ends on return, which lets the caller open its own on the same widget afterwards.
void paintStripBackground(QWidget& strip) {
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(strip.palette().color(QPalette::WindowText), 0.045));
    painter.drawRoundedRect(QRectF(strip.rect()), 6, 6);
}

void MixerInputStrip::paintEvent(QPaintEvent*) {
    paintStripBackground(*this);
    const std::optional<QColor> tally = title_->tally();
    if (!tally) return;
    // Over the title row's top edge, inset 6 points and raised 3.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(*tally);
    const QRect row = title_->geometry();
    // With the title at (0, 6) and 72 wide, the bar runs from x 6 to 66 and from y 3 to 6, inside
    // the column's top margin of 6. Lowering that margin below 3 would cut the bar off. The radius
    // is half its height, which rounds the ends fully.
    painter.drawRoundedRect(QRectF(row.left() + 6, row.top() - 3, row.width() - 12, 3), 1.5, 1.5);
}

}  // namespace velmorant
