/*
 * Shows the media pool as a searchable list in a window-modal sheet and makes the chosen asset the
 * holding item. A change of the search text or of the media document filters the assets afresh
 * into the model, whose rows the delegate paints. selection_ holds the sheet's choice by id, apart
 * from the list's own highlight; select() writes it, and showSelection() carries it over to the
 * list with signals blocked. Choosing sends the id to the operator actions and closes the sheet.
 */
#include "ui/playlists/HoldingMediaPicker.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/playlists/model/HoldingTexts.h"

namespace velmorant {

/// The media pool's rows (with its thumbnails) as the picker reads them: the detail line and
/// which row is the current holding slide.
class HoldingPickerModel : public MediaPoolModel {
public:
    enum { DetailRole = IDRole + 100, CurrentRole };
    using MediaPoolModel::MediaPoolModel;

    // listed_ is the picker's own copy, in the order handed to the base model, so that row n is
    // listed_[n]. It is set first, so any data() call made during setAssets() already reads the
    // new rows and the new current asset.
    void setList(std::vector<MediaAsset> assets, std::optional<Uuid> current) {
        listed_ = assets;
        current_ = current;
        setAssets(std::move(assets));
    }
    const std::vector<MediaAsset>& listed() const { return listed_; }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= int(listed_.size())) return {};
        const MediaAsset& asset = listed_[size_t(index.row())];
        const bool current = current_ == asset.id;
        switch (role) {
            case DetailRole: return HoldingTexts::pickerDetail(asset);
            case CurrentRole: return current;
            case Qt::ToolTipRole: return {};
            // One element combining its texts.
            case Qt::AccessibleTextRole:
                return QString::fromStdString(asset.name) + QStringLiteral(", ") + HoldingTexts::pickerDetail(asset);
            case Qt::AccessibleDescriptionRole: return current ? QStringLiteral("Current holding slide") : QString();
            default: return MediaPoolModel::data(index, role);
        }
    }

private:
    std::vector<MediaAsset> listed_;
    std::optional<Uuid> current_;
};

namespace {

constexpr int rowHeight = 48;
const QSize thumbSize{64, 36};

// Draws a row in two passes: the platform style paints an item stripped of text and icon, then the
// thumbnail, the mark for the current slide and two text lines go on top. The name and the detail
// share the width the mark leaves.
class PickerRowDelegate : public QStyledItemDelegate {
public:
    explicit PickerRowDelegate(HoldingPickerModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // initStyleOption() fills in the text and icon, so they are cleared after it; otherwise
        // the style would draw them under the row's own.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = {};
        // The selection and focus background of the platform's list.
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, option.widget);

        // The view uses one painter for its rows, so font, pen and clip are put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect row = option.rect.adjusted(6, 0, -8, 0);
        const QRect thumb(QPoint(row.left(), row.center().y() - thumbSize.height() / 2), thumbSize);
        QPainterPath clip;
        clip.addRoundedRect(thumb, 3, 3);
        painter->fillPath(clip, Theme::well());
        const QImage image = model_->thumbnail(index.row());
        if (!image.isNull()) {
            painter->setClipPath(clip);
            // A 320 x 240 picture becomes 48 x 36, so the well stays visible at its left and
            // right.
            const QSizeF fitted = QSizeF(image.size()).scaled(thumb.size(), Qt::KeepAspectRatio);
            painter->drawImage(QRectF(QPointF(thumb.center()) - QPointF(fitted.width() / 2, fitted.height() / 2), fitted),
                               image);
            // The clip covers the thumbnail alone; left on, it would cut away the texts that
            // follow.
            painter->setClipping(false);
        }

        const bool selected = option.state & QStyle::State_Selected;
        const QColor ink = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor secondary = selected ? ink : Theme::secondary(colorSchemeOf(option.widget));
        const QFont caption = Fonts::caption();
        // The edge the texts may reach. The mark moves it left by its own width and a 4 px gap:
        // with a 40 px word, from 391 to 347.
        int right = row.right();
        if (index.data(HoldingPickerModel::CurrentRole).toBool()) {
            const QString word = QStringLiteral("Current");
            const int wordWidth = QFontMetrics(caption).horizontalAdvance(word);
            painter->setFont(caption);
            painter->setPen(secondary);
            painter->drawText(QRect(right - wordWidth, row.top(), wordWidth, row.height()),
                              Qt::AlignVCenter | Qt::AlignRight, word);
            right -= wordWidth + 4;
        }
        // QRect::right() is the last pixel inside, so adding 9 gives an 8 px gap: a thumbnail from
        // 6 to 69 puts the text at 78.
        const int left = thumb.right() + 9;
        const QFont nameFont = option.font;
        const QFontMetrics nameMetrics(nameFont), captionMetrics(caption);
        const int textHeight = nameMetrics.height() + 2 + captionMetrics.height();
        const int top = row.center().y() - textHeight / 2;
        painter->setFont(nameFont);
        painter->setPen(ink);
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(QRect(left, top, right - left, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(name, Qt::ElideRight, right - left));
        painter->setFont(caption);
        painter->setPen(secondary);
        painter->drawText(QRect(left, top + nameMetrics.height() + 2, right - left, captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          captionMetrics.elidedText(index.data(HoldingPickerModel::DetailRole).toString(),
                                                    Qt::ElideRight, right - left));
        painter->restore();
    }

private:
    HoldingPickerModel* model_;
};

}  // namespace

HoldingMediaPickerSheet::HoldingMediaPickerSheet(OperatorActions& actions, MediaQueries& queries, MediaModel& media,
                                                 QWidget* parent)
    : QDialog(parent), actions_(actions), queries_(queries), media_(media) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFixedSize(width, height);
    setWindowTitle(QStringLiteral("Choose a Holding Slide or Video"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Choose a Holding Slide or Video"), this);
    title->setFont(Fonts::headline());
    title->setAccessibleName(title->text());
    markAsHeading(title);
    column->addWidget(title);
    auto* description = new QLabel(
        QStringLiteral("Viewers see this instead of a frozen first frame while the delay fills. Videos loop."), this);
    description->setFont(Fonts::callout());
    description->setWordWrap(true);
    useSecondaryText(description);
    column->addWidget(description);
    search_ = new QLineEdit(this);
    search_->setPlaceholderText(QStringLiteral("Search Media"));
    search_->setAccessibleName(QStringLiteral("Search Media"));
    search_->setClearButtonEnabled(true);
    column->addWidget(search_);

    stack_ = new QStackedWidget(this);
    stack_->setMinimumHeight(220);
    model_ = new HoldingPickerModel(ThumbnailImageCache::shared(), this);
    list_ = new QListView(stack_);
    // setModel() gives the list its selection model, so it must come before the connection and the
    // blockers that use selectionModel().
    list_->setModel(model_);
    list_->setItemDelegate(new PickerRowDelegate(model_, list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setAccessibleName(QStringLiteral("Media"));
    empty_ = new EmptyStateView(QStringLiteral("No Media"), "photo.on.rectangle", {}, stack_);
    stack_->addWidget(list_);
    stack_->addWidget(empty_);
    column->addWidget(stack_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    choose_ = new QPushButton(QStringLiteral("Choose"), this);
    // With auto-default on, a focused Cancel would become the default button and take Return from
    // Choose.
    cancel_->setAutoDefault(false);
    choose_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(choose_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(choose_, &QPushButton::clicked, this, [this] {
        if (selection_) choose(*selection_);
    });
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuild(); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // The list's own selection follows clicks and arrow keys; a rebuild that drops the row
        // leaves the sheet's selection as it was.
        if (index.isValid()) select(model_->listed()[size_t(index.row())].id);
    });
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) choose(model_->listed()[size_t(index.row())].id);
    });
    // The pool can change while the sheet is open; the list is then filtered again with the
    // current search text.
    connections_.push_back(media_.mediaDocument.connect([this](const auto&) { rebuild(); }));
    // Fills the list at once; the call after it sets the button's state. The current slide is
    // selected later, on the first show.
    rebuild();
    select(std::nullopt);
}

HoldingMediaPickerSheet::~HoldingMediaPickerSheet() = default;

const std::vector<MediaAsset>& HoldingMediaPickerSheet::listed() const { return model_->listed(); }

bool HoldingMediaPickerSheet::showsEmptyState() const { return stack_->currentWidget() == empty_; }

void HoldingMediaPickerSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows keep the user's choice. On the first one, a selection made before it wins over
    // the current slide.
    if (appeared_) return;
    appeared_ = true;
    if (!selection_) {
        const auto current = queries_.holdingFirstAsset();
        select(current ? std::optional<Uuid>(current->id) : std::nullopt);
    }
    search_->setFocus();
}

void HoldingMediaPickerSheet::rebuild() {
    ++rebuilds_;
    const QString search = search_->text();
    const auto current = queries_.holdingFirstAsset();
    std::vector<MediaAsset> assets = HoldingTexts::pickerAssets(media_.mediaDocument().assets, search);
    const bool empty = assets.empty();
    {
        // A change of the current index caused by swapping the rows must stay out of select(), or
        // it could replace selection_ with a row the user did not pick.
        const QSignalBlocker quiet(list_->selectionModel());
        model_->setList(std::move(assets), current ? std::optional<Uuid>(current->id) : std::nullopt);
    }
    if (empty) {
        const HoldingTexts::EmptyText text = HoldingTexts::pickerEmpty(search);
        empty_->titleLabel()->setText(text.title);
        empty_->descriptionLabel()->setText(text.description);
        stack_->setCurrentWidget(empty_);
    } else {
        stack_->setCurrentWidget(list_);
        list_->viewport()->update();  // the current slide may have changed with the same list
    }
    showSelection();
}

void HoldingMediaPickerSheet::select(const std::optional<Uuid>& id) {
    selection_ = id;
    choose_->setEnabled(selection_.has_value());
    showSelection();
}

void HoldingMediaPickerSheet::showSelection() {
    // An asset the search has filtered out has no row: the highlight goes but selection_ stays, so
    // the highlight comes back when the search is cleared.
    const int row = selection_ ? model_->rowOf(*selection_) : -1;
    // setCurrentIndex() emits currentChanged, whose handler calls select() and so this method
    // again; the blocker breaks that circle.
    const QSignalBlocker quiet(list_->selectionModel());
    if (row < 0) {
        list_->selectionModel()->clear();
        return;
    }
    const QModelIndex index = model_->index(row);
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
}

// Both the button and a double-click end here. The action is sent before accept(), which closes
// the sheet.
void HoldingMediaPickerSheet::choose(const Uuid& id) {
    actions_.setHoldingItem(id);
    accept();
}

}  // namespace velmorant
