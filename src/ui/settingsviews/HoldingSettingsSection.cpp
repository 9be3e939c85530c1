/*
 * Builds the holding slide's row and the two automation switches, then keeps both current from one
 * refresh(). Media document changes, engine changes and the two settings all lead there. The
 * switches are brought up to date on each pass, while the row is first gathered into a RowInputs
 * value and redrawn if that differs from what was last drawn. User input leaves by two routes: the
 * switches write their settings directly, and the edit button and the chooser go through the
 * operator actions.
 */
#include "ui/settingsviews/HoldingSettingsSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "control/OperatorActions.h"
#include "media/MediaPlaylist.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/playlists/HoldingSlide.h"
#include "ui/playlists/model/HoldingTexts.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

// The true text explains what the second switch does; the false text explains why it has no effect
// while the first switch is off.
QString HoldingSettingsSection::showDescription(bool holdWhileBuilding) {
    return holdWhileBuilding ? QStringLiteral("Delay goes to Program with the Holding playlist's transition. Off: the "
                                              "holding slide stays until you take Delay.")
                             : QStringLiteral("Applies when the holding slide comes on automatically.");
}

HoldingSettingsSection::HoldingSettingsSection(const HoldingSettingsSectionSources& sources, QWidget* parent)
    : QWidget(parent), sources_(sources) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    group_ = new SettingsGroup(QStringLiteral("While the delay builds"), this);
    layout->addWidget(group_);
    // Refers to the settings object itself, so the toggle callbacks that capture it remain valid
    // after the constructor ends.
    AppSettings& s = sources_.settings;

    // The holding row: the slide, its texts, and the ways to change it.
    auto* row = new QWidget;
    auto* rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 2, 0, 2);
    rowColumn->setSpacing(10);
    auto* line = new QHBoxLayout;
    line->setSpacing(12);
    // 112 by 63 is a 16:9 frame.
    thumbnail_ = new HoldingThumbnail(sources_.media, sources_.mediaModel, sources_.engines, QSize(112, 63), row);
    line->addWidget(thumbnail_, 0, Qt::AlignVCenter);
    auto* texts = new QWidget(row);
    auto* textColumn = new QVBoxLayout(texts);
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(3);
    name_ = new ElidingLabel(texts);
    name_->setElideMode(Qt::ElideMiddle);
    // Asset names are shown literally: with automatic format detection, a name that contains
    // markup such as <b> could be rendered as rich text.
    name_->setTextFormat(Qt::PlainText);
    // The name gives way to the buttons: it is shortened rather than widen the page.
    name_->setMinimumWidth(1);
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    detail_ = new QLabel(texts);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setWordWrap(true);
    detail_->setFont(Fonts::callout());
    // The Ignored policy on the next line makes the layout disregard the label's own width hint,
    // so a long text wraps inside the space left by the buttons. The small minimum width lets it
    // shrink that far.
    detail_->setMinimumWidth(1);
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    useSecondaryText(detail_);
    textColumn->addWidget(name_);
    textColumn->addWidget(detail_);
    line->addWidget(texts, 1, Qt::AlignVCenter);
    line->addSpacing(8);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    chooser_ = new HoldingChooserMenu(sources_.actions, sources_.media, sources_.mediaModel, QStringLiteral("Choose Slide or Video\u2026"), row);
    edit_ = new QPushButton(QStringLiteral("Edit Holding Playlist"), row);
    edit_->setToolTip(QStringLiteral("Edit Holding Playlist. Opens Media on the Holding playlist: add more items, set "
                                     "durations, Loop and the transition."));
    buttons->addWidget(chooser_, 0, Qt::AlignRight);
    buttons->addWidget(edit_, 0, Qt::AlignRight);
    line->addLayout(buttons);
    rowColumn->addLayout(line);
    warning_ = new CautionText({}, row);
    // Starts hidden and empty; refresh() sets the text before it shows the row, so no blank
    // warning appears.
    warning_->hide();
    rowColumn->addWidget(warning_);
    group_->addRow(row);
    connect(edit_, &QPushButton::clicked, this, [this] { sources_.actions.showHoldingPlaylistInMedia(); });

    hold_ = addToggle(group_, QStringLiteral("Show it automatically when recording starts"),
                      QStringLiteral("Only while Program shows Delay; Input, Vazaro or Media on Program are never "
                                     "replaced."),
                      [&s](bool on) { s.holdWhileBuilding.set(on); });
    hold_->setToolTip(QStringLiteral("Puts the holding slide on Program whenever the delay starts building, and never "
                                     "over Input, Vazaro or Media."));
    // The description passed here is provisional. The refresh() at the end of the constructor
    // replaces it when holdWhileBuilding is off.
    show_ = addToggle(group_, QStringLiteral("Switch to the show when the delay is ready"), showDescription(true),
                      [&s](bool on) { s.showAfterHolding.set(on); });
    show_->setToolTip(QStringLiteral("Takes Delay to Program when the delay has built, so the show starts without a "
                                     "click."));
    // Takes the first label found under the switch's parent as its description line, which depends
    // on how addToggle lays out its row. The result may be null, and refresh() checks for that
    // before using it.
    showDescription_ = show_->parentWidget()->findChild<QLabel*>();
    group_->setFooter(QStringLiteral("Viewers see this instead of a frozen first frame while the delay fills."));

    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.mediaModel.mediaDocument.connect(any));
    connections_.push_back(sources_.engines.connectEnginesChanged([this] { refresh(); }));
    connections_.push_back(s.holdWhileBuilding.connect(any));
    connections_.push_back(s.showAfterHolding.connect(any));
    // Comes last because refresh() uses the row's widgets, both switches and the description
    // label.
    refresh();
}

HoldingSettingsSection::~HoldingSettingsSection() = default;

// The switches are handled before the early return further down, because their settings can change
// while the row's inputs stay the same.
void HoldingSettingsSection::refresh() {
    const AppSettings& s = sources_.settings;
    const bool hold = s.holdWhileBuilding();
    velmorant::showToggle(hold_, hold);
    velmorant::showToggle(show_, s.showAfterHolding());
    // The second switch keeps its value while the first is off.
    if (show_->isEnabled() != hold) show_->setEnabled(hold);
    const QString description = showDescription(hold);
    // The text and the accessible description are changed together, so a screen reader hears the
    // same explanation as the one on screen.
    if (showDescription_ && showDescription_->text() != description) {
        showDescription_->setText(description);
        show_->setAccessibleDescription(description);
    }

    RowInputs in;
    in.asset = sources_.media.holdingFirstAsset();
    const std::optional<MediaPlaylist> playlist = sources_.media.holdingPlaylist();
    in.count = playlist ? int(playlist->items.size()) : 0;
    in.loops = playlist && playlist->loopAll;
    // True with no playlist at all, or when the search from item 0 finds nothing to play. The
    // order of the test matters: the playlist is dereferenced only once it is known to exist.
    in.nothingPlayable = !playlist || !playlist->firstPlayableIndex(0, sources_.media.assetsByID());
    // shown_ is empty on the first pass, so the first draw always happens. Later signals that
    // leave the inputs equal stop here and do not raise applied_, which is 1 after construction.
    if (shown_ && *shown_ == in) return;
    ++applied_;
    if (in.asset) {
        name_->setText(QString::fromStdString(in.asset->name));
        // Caps the detail at two lines of text plus 2 pixels: a line spacing of 16 gives 2 * 16 +
        // 2 = 34.
        detail_->setMaximumHeight(2 * detail_->fontMetrics().lineSpacing() + 2);
        detail_->setText(HoldingTexts::detail(*in.asset, in.count, in.loops));
    } else {
        name_->setText(QStringLiteral("No holding slide"));
        // Lifts the two-line cap a previous slide may have left, so this sentence can wrap onto as
        // many lines as it needs.
        detail_->setMaximumHeight(QWIDGETSIZE_MAX);
        detail_->setText(QStringLiteral("Viewers see the first recorded frame, frozen, while the delay builds."));
    }
    // With no asset there is no file to miss, so the warning is hidden as well.
    const bool missing = in.asset && in.asset->missing;
    if (missing) warning_->setText(HoldingTexts::missingWarning(in.asset->name, in.nothingPlayable));
    warning_->setVisible(missing);
    // Stored last because the move may empty the local value, which the lines above still read.
    shown_ = std::move(in);
}

}  // namespace velmorant
