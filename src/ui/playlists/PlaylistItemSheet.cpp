/*
 * Builds the form for one playlist item and, on Apply, turns the typed text into library
 * operations. The constructor takes its own copies of the item and its asset and fills the widgets
 * from them. fields() reads the widgets back, and write() passes the result with the same asset
 * copy through PlaylistItemSheetRules::apply before it calls the actions. Cancel only rejects the
 * dialog, so the typed values are dropped with it.
 */
#include "ui/playlists/PlaylistItemSheet.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MediaModel.h"
#include "control/OperatorActions.h"
#include "media/MediaAsset.h"
#include "media/MediaPlaylist.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// An 80-point number field aligned trailing, followed 4 points away by the unit.
QWidget* numberField(QLineEdit*& field, const QString& name, double value, QWidget* parent) {
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // `field` is an out parameter: the form gets the holder, while the caller keeps the edit
    // itself so that fields() can read its text later.
    field = new QLineEdit(QLocale().toString(value), holder);
    field->setAccessibleName(name);
    field->setAlignment(Qt::AlignRight);
    field->setFixedWidth(80);
    field->setMaxLength(32);
    auto* unit = new QLabel("s", holder);
    useSecondaryText(unit);
    row->addWidget(field);
    row->addWidget(unit);
    row->addStretch(1);
    return holder;
}

}  // namespace

// The initialisers run in the order the members are declared, so item_ is filled before asset_ is
// looked up from it. `item` has been moved from by then, which is why the body reads item_. asset_
// stays empty when the library has no such asset.
PlaylistItemSheet::PlaylistItemSheet(OperatorActions& actions, MediaModel& media, const Uuid& playlistID,
                                     PlaylistItem item, QWidget* window)
    : Sheet(window),
      actions_(actions),
      playlistID_(playlistID),
      item_(std::move(item)),
      asset_(PlaylistItemRules::assetOf(item_, media.assetsByID())) {
    const auto loaded = PlaylistItemSheetRules::load(item_, asset_);
    const bool image = PlaylistItemSheetRules::isImage(asset_);
    setFixedWidth(380);
    setWindowTitle(QString::fromStdString(PlaylistItemSheetRules::title(asset_)));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    title_ = new QLabel(QString::fromStdString(PlaylistItemSheetRules::title(asset_)), this);
    title_->setFont(Fonts::headline());
    // Text that looks like markup is shown literally instead of being rendered by the label's
    // automatic detection.
    title_->setTextFormat(Qt::PlainText);
    markAsHeading(title_);
    column->addWidget(title_);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 12, 0, 12);
    name_ = new QLineEdit(QString::fromStdString(loaded.name), this);
    name_->setPlaceholderText("Name");
    name_->setAccessibleName("Name");
    form->addRow("Name", name_);
    // An image has no start position, so start_ stays null for it; whoever reads start_ has to
    // check first, as fields() does.
    if (!image) {
        QWidget* start = numberField(start_, "Start at", loaded.inPoint, this);
        start_->setToolTip("Start at (In). Where in the file the item starts; a loop comes back here.");
        form->addRow("Start at", start);
    }
    const QString durationName = image ? "Hold for" : "Play for";
    QWidget* duration = numberField(duration_, durationName, loaded.duration, this);
    durationLabel_ = new QLabel(durationName, this);
    form->addRow(durationLabel_, duration);
    loop_ = new QCheckBox("Loop this item", this);
    loop_->setChecked(loaded.loop);
    form->addRow(loop_);
    footer_ = new QLabel(QString::fromStdString(PlaylistItemSheetRules::footer(asset_)), this);
    footer_->setFont(Fonts::callout());
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    useSecondaryText(footer_);
    form->addRow(footer_);
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    cancel_ = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    apply_ = buttons->addButton("Apply", QDialogButtonBox::AcceptRole);
    // Return in one of the fields then presses Apply.
    apply_->setDefault(true);
    column->addWidget(buttons);
    // Writes before closing, so whatever reacts to the dialog's acceptance finds the new values
    // already handed to the actions.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        write();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PlaylistItemSheetRules::Fields PlaylistItemSheet::fields() const {
    PlaylistItemSheetRules::Fields fields;
    fields.duration = PlaylistItemSheetRules::parseSeconds(duration_->text().toStdString());
    fields.inPoint = start_ ? PlaylistItemSheetRules::parseSeconds(start_->text().toStdString()) : 0;
    fields.loop = loop_->isChecked();
    fields.name = name_->text().toStdString();
    return fields;
}

void PlaylistItemSheet::write() {
    // The raw fields are not written directly; the rules turn them, with the asset, into the
    // values to store and an optional new name.
    const auto writes = PlaylistItemSheetRules::apply(fields(), asset_);
    actions_.setPlaylistItemDuration(playlistID_, item_.id, writes.duration);
    // The edit captures copies of the id and the values, so it does not depend on this sheet. It
    // finds the entry by id rather than by row, sets just its loop and start, and changes nothing
    // if the item is no longer in the playlist.
    const Uuid itemID = item_.id;
    actions_.editPlaylist(playlistID_, [itemID, writes](MediaPlaylist& playlist) {
        for (auto& entry : playlist.items) {
            if (entry.id != itemID) continue;
            entry.loop = writes.loop;
            entry.inPoint = writes.inPoint;
            return;
        }
    });
    // The name belongs to the media asset, not to the playlist item, so it goes through a separate
    // operation, and only when the rules ask for a rename and an asset was found.
    if (writes.rename && asset_) {
        MediaAsset renamed = *asset_;
        renamed.name = *writes.rename;
        actions_.updateMediaAsset(renamed);
    }
}

}  // namespace velmorant
