#include "ui/settingsviews/NDIOutputSection.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/OutputsState.h"
#include "control/OperatorActions.h"
#include "devices/ndi/NDIRuntime.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

QString trademarkNotice() {
    const QString site = QString::fromStdString(NDIRuntime::website()).toHtmlEscaped();
    return QString::fromUtf8(NDIRuntime::trademarkSentence).toHtmlEscaped() + QStringLiteral(" <a href=\"") + site +
           QStringLiteral("\">") + QString::fromStdString(NDIRuntime::websiteHost()).toHtmlEscaped() +
           QStringLiteral("</a>");
}

}  // namespace

NDIOutputSection::NDIOutputSection(OperatorActions& actions, AppSettings& settings, OutputsState& outputs,
                                   const SettingsPageEnvironment& environment, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      settings_(settings),
      outputs_(outputs),
      environment_(SettingsPageEnvironment::completed(environment)),
      alive_(std::make_shared<NDIOutputSection*>(this)) {
    setObjectName(QStringLiteral("NDIOutputSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    group_ = new SettingsGroup(QStringLiteral("NDI\u00AE Output"), this);
    column->addWidget(group_);

    toggle_ = addToggle(group_, QStringLiteral("Send Program as an NDI source"), {}, [this](bool on) { setSending(on); });
    toggle_->setToolTip(QStringLiteral("NDI output. Program on your network for vMix, OBS, a TriCaster, NDI Monitor or "
                                       "another computer."));

    name_ = new QLineEdit(this);
    name_->setAccessibleName(QStringLiteral("Source name"));
    name_->setToolTip(QStringLiteral("Source name. Receivers see it as this computer's name followed by this one."));
    group_->addRow(QStringLiteral("Source name"), name_);

    statusValue_ = new QWidget(this);
    auto* statusLine = new QHBoxLayout(statusValue_);
    statusLine->setContentsMargins(0, 0, 0, 0);
    statusText_ = new QLabel(statusValue_);
    failureText_ = new QLabel(statusValue_);
    for (QLabel* label : {statusText_, failureText_}) {
        label->setWordWrap(true);
        label->setFont(Fonts::text(font().pointSizeF()));
        statusLine->addWidget(label);
    }
    RoleInk{Theme::Role::caution}.apply(failureText_);
    failureText_->hide();
    framesText_ = new QLabel(this);
    // Tabular digits: the counts do not jitter as they change.
    framesText_->setFont(Fonts::text(font().pointSizeF()));
    group_->addRow(QStringLiteral("Status"), statusValue_);
    group_->addRow(QStringLiteral("Frames"), framesText_);

    auto* footer = new QWidget(this);
    auto* footerColumn = new QVBoxLayout(footer);
    footerColumn->setContentsMargins(0, 0, 0, 0);
    footerColumn->setSpacing(4);
    footerColumn->addWidget(new FooterText(QStringLiteral(
        "Program goes out exactly as it streams: after the delay, with removals, overlays and media, and its sound. "
        "A connected receiver counts as on air.")));
    auto* trademark = new QLabel(trademarkNotice(), footer);
    trademark->setObjectName(QStringLiteral("NDITrademark"));
    trademark->setFont(Fonts::caption());
    trademark->setWordWrap(true);
    trademark->setTextFormat(Qt::RichText);
    trademark->setOpenExternalLinks(true);
    useSecondaryText(trademark);
    footerColumn->addWidget(trademark);
    column->addWidget(footer);

    // The field starts from the stored name; only later changes wait to be applied.
    name_->setText(QString::fromStdString(settings_.ndiOutput().name));
    connect(name_, &QLineEdit::textChanged, this, [this] { applyNameLater(); });
    connect(name_, &QLineEdit::returnPressed, this, [this] { applyName(); });

    auto any = [this](const auto&) { update(); };
    connections_.push_back(settings_.ndiOutput.connect(any));
    connections_.push_back(outputs_.ndiOutput.connect(any));
    update();
}

NDIOutputSection::~NDIOutputSection() { applyWaitingName(); }

void NDIOutputSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown again (the window reopened): the field starts from the stored name, not from a blank
    // or padded text that was left in it.
    if (event->spontaneous()) return;
    const QString stored = QString::fromStdString(settings_.ndiOutput().name);
    if (name_->text() != stored) name_->setText(stored);
}

void NDIOutputSection::hideEvent(QHideEvent* event) {
    // Closing the window or leaving the page keeps what was typed.
    applyWaitingName();
    QWidget::hideEvent(event);
}

void NDIOutputSection::applyWaitingName() {
    if (pending_) applyName();
}

void NDIOutputSection::setSending(bool on) {
    AppSettings& settings = settings_;
    NDIOutputSettings stored = settings.ndiOutput();
    if (stored.enabled == on) return;
    stored.enabled = on;
    settings.ndiOutput.set(stored);
    actions_.ndiOutputChanged();
}

void NDIOutputSection::applyName() {
    pending_.reset();
    AppSettings& settings = settings_;
    NDIOutputSettings stored = settings.ndiOutput();
    const std::optional<std::string> name = NDIOutputSectionRules::nameToStore(name_->text(), stored.name);
    if (!name) return;
    stored.name = *name;
    settings.ndiOutput.set(stored);
    if (stored.enabled) actions_.ndiOutputChanged();
}

void NDIOutputSection::applyNameLater() {
    const uint64_t number = ++nextApply_;
    pending_ = number;
    environment_.after(applyDelayMs, [alive = std::weak_ptr<NDIOutputSection*>(alive_), number] {
        const auto self = alive.lock();
        // Replaced by a newer change, or applied already (Return, closing).
        if (!self || (*self)->pending_ != number) return;
        (*self)->applyName();
    });
}

void NDIOutputSection::update() {
    showToggle(toggle_, settings_.ndiOutput().enabled);
    const NDIOutputSectionRules::StatusRows rows = NDIOutputSectionRules::derive(outputs_.ndiOutput());
    if (shown_ && *shown_ == rows) return;
    // Texts change in place; rows show or hide only when the state changes.
    if (!shown_ || shown_->shown != rows.shown || shown_->failed != rows.failed) {
        showRow(group_, statusValue_, rows.shown);
        showRow(group_, framesText_, rows.shown && !rows.failed);
        statusText_->setVisible(!rows.failed);
        failureText_->setVisible(rows.failed);
    }
    QLabel* status = rows.failed ? failureText_ : statusText_;
    if (status->text() != rows.status) status->setText(rows.status);
    if (framesText_->text() != rows.frames) framesText_->setText(rows.frames);
    shown_ = rows;
}

}  // namespace velmorant
