#include "ui/kit/SettingsRows.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

void useSecondaryText(QWidget* widget) {
    // The page is built before its window takes the appearance: the colour follows it there.
    followInk(widget, [](const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); });
}

FooterText::FooterText(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setWordWrap(true);
    // A step smaller than the form's rows, as a footer is beside its section.
    setFont(Fonts::text(std::max(8.0, font().pointSizeF() - 1)));
    setTextFormat(Qt::PlainText);
    // Its height follows its width: a narrow form makes it taller, never cuts it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    useSecondaryText(this);
}

CautionText::CautionText(const QString& text, QWidget* parent)
    : CautionText(text, "exclamationmark.triangle.fill", parent) {}

CautionText::CautionText(const QString& text, std::string symbol, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    const QColor ink = RoleInk{Theme::Role::caution}.resolve(this);
    icon_->setPixmap(SymbolIcon::pixmap(symbol_, 14, ink));
    icon_->setAlignment(Qt::AlignTop);
    label_ = new QLabel(text, this);
    label_->setWordWrap(true);
    label_->setTextFormat(Qt::PlainText);
    RoleInk{Theme::Role::caution}.apply(label_);
    row->addWidget(icon_, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
}

void CautionText::setText(const QString& text) {
    if (label_->text() != text) label_->setText(text);
}

QString CautionText::text() const { return label_->text(); }

SettingsGroup::SettingsGroup(const QString& header, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    header_ = new QLabel(header, this);
    header_->setFont(Fonts::headline());
    header_->setVisible(!header.isEmpty());
    group_ = new QFrame(this);
    group_->setFrameShape(QFrame::StyledPanel);
    form_ = new QFormLayout(group_);
    form_->setContentsMargins(12, 10, 12, 10);
    form_->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    column->addWidget(header_);
    column->addWidget(group_);
}

void SettingsGroup::addRow(const QString& label, QWidget* field) {
    // The value sits at the trailing edge, as in a settings form.
    auto* trailing = new QWidget(group_);
    auto* row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(field);
    auto* title = new QLabel(label, group_);
    title->setBuddy(field);
    form_->addRow(title, trailing);
}

void SettingsGroup::addRow(QWidget* row) { form_->addRow(row); }

void SettingsGroup::setRowVisible(QWidget* field, bool visible) {
    // A labelled row holds its value in a trailing container of its own.
    QWidget* rowWidget = form_->indexOf(field) >= 0 ? field : field->parentWidget();
    if (!rowWidget || form_->indexOf(rowWidget) < 0) return;
    form_->setRowVisible(rowWidget, visible);
    // The field follows its row, so that it reads as hidden too.
    if (rowWidget != field) field->setVisible(visible);
}

void SettingsGroup::setFooter(const QString& text) {
    if (!footer_) {
        footer_ = new FooterText(text, this);
        layout()->addWidget(footer_);
    }
    footer_->setText(text);
    footer_->setVisible(!text.isEmpty());
}

SettingsForm::SettingsForm(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(this);
    column_ = new QVBoxLayout(content);
    column_->setContentsMargins(20, 20, 20, 20);
    column_->setSpacing(18);
    column_->addStretch(1);
    setWidget(content);
}

SettingsGroup* SettingsForm::addSection(const QString& header, const QString& footer) {
    auto* section = new SettingsGroup(header);
    if (!footer.isEmpty()) section->setFooter(footer);
    addSection(section);
    return section;
}

void SettingsForm::addSection(QWidget* section) {
    // Sections go above the closing stretch, so the page sits at the top.
    column_->insertWidget(column_->count() - 1, section);
}

NumberEntryRow::NumberEntryRow(const QString& title, const QString& unit, int width, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    field_ = new QLineEdit(this);
    field_->setAccessibleName(title);
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field_->setFont(Fonts::text(field_->font().pointSizeF()));
    field_->setFixedWidth(width);
    unit_ = new QLabel(unit, this);
    useSecondaryText(unit_);
    row->addWidget(field_, 0, Qt::AlignVCenter);
    row->addWidget(unit_, 0, Qt::AlignVCenter);
    connect(field_, &QLineEdit::editingFinished, this, [this] { commit(); });
}

void NumberEntryRow::refresh() {
    const QString text = shown(locale());
    if (field_->text() != text) field_->setText(text);
    field_->setModified(false);
}

bool NumberEntryRow::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // The separators follow the locale as it changes.
    if (event->type() == QEvent::LocaleChange) refresh();
    return handled;
}

void NumberEntryRow::commit() {
    take(field_->text(), locale());
    // Shown again in any case: the page may have clamped or refused the value.
    refresh();
}

NumberRow::NumberRow(const QString& title, std::function<double()> get, std::function<void(double)> set,
                     const QString& unit, int width, QWidget* parent)
    : NumberEntryRow(title, unit, width, parent), get_(std::move(get)), set_(std::move(set)) {
    refresh();
}

QString NumberRow::format(double value, const QLocale& locale) {
    if (!std::isfinite(value)) return locale.toString(value);
    QString text = locale.toString(value, 'f', 3);
    const QString point = locale.decimalPoint();
    if (const qsizetype at = text.lastIndexOf(point); at >= 0) {
        const QString zero = locale.zeroDigit();
        while (text.endsWith(zero) && text.size() > at + point.size()) text.chop(zero.size());
        if (text.endsWith(point)) text.chop(point.size());
    }
    return text;
}

std::optional<double> NumberRow::parse(const QString& text, const QLocale& locale) {
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    // Text too large for a double is refused with an infinity: it still names a number.
    if (ok || std::isinf(value)) return value;
    return std::nullopt;
}

QString NumberRow::shown(const QLocale& locale) const { return format(get_ ? get_() : 0, locale); }

bool NumberRow::take(const QString& text, const QLocale& locale) {
    const std::optional<double> value = parse(text, locale);
    if (!value) return false;
    if (set_) set_(*value);
    return true;
}

IntNumberRow::IntNumberRow(const QString& title, std::function<int64_t()> get, std::function<void(int64_t)> set,
                           const QString& unit, int width, QWidget* parent)
    : NumberEntryRow(title, unit, width, parent), get_(std::move(get)), set_(std::move(set)) {
    refresh();
}

QString IntNumberRow::format(int64_t value, const QLocale& locale) { return locale.toString(qlonglong(value)); }

std::optional<int64_t> IntNumberRow::parse(const QString& text, const QLocale& locale) {
    bool ok = false;
    const qlonglong value = locale.toLongLong(text.trimmed(), &ok);
    if (!ok) return std::nullopt;
    return int64_t(value);
}

QString IntNumberRow::shown(const QLocale& locale) const { return format(get_ ? get_() : 0, locale); }

bool IntNumberRow::take(const QString& text, const QLocale& locale) {
    const std::optional<int64_t> value = parse(text, locale);
    if (!value) return false;
    if (set_) set_(*value);
    return true;
}

}  // namespace velmorant
