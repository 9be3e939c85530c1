#pragma once
// The pieces every settings page is built from: the grouped form and its sections, the labelled
// number rows with a unit, the footer under a section and the caution row. The rows hold no
// value of their own: a number row reads and writes through the getter and setter its page gives
// it, and the page decides bounds, rounding and what follows a change.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QFrame>
#include <QLabel>
#include <QScrollArea>

class QFormLayout;
class QLineEdit;
class QVBoxLayout;

namespace velmorant {

/// Draws `widget`'s text in the secondary foreground of its appearance.
void useSecondaryText(QWidget* widget);

/// The explanation under a section: a step smaller than the rows, secondary colour, wrapped over as many lines
/// as it needs (its height follows its width; it is never elided).
class FooterText : public QLabel {
public:
    explicit FooterText(const QString& text, QWidget* parent = nullptr);
};

/// A caution row: the warning triangle and the text, both in the caution role's ink, the text
/// wrapped and never cut off.
class CautionText : public QWidget {
public:
    explicit CautionText(const QString& text, QWidget* parent = nullptr);
    /// The same row led by another warning symbol (named as the symbol table names it).
    CautionText(const QString& text, std::string symbol, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    const std::string& symbol() const { return symbol_; }

private:
    std::string symbol_;
    QLabel* icon_;
    QLabel* label_;
};

/// One section of a form: a plain header, a rounded group of labelled rows, an optional footer.
class SettingsGroup : public QWidget {
public:
    explicit SettingsGroup(const QString& header, QWidget* parent = nullptr);
    /// A labelled row: `label` leading, `field` trailing.
    void addRow(const QString& label, QWidget* field);
    /// A row over the group's whole width.
    void addRow(QWidget* row);
    /// Shows or hides the row of `field` (a labelled row's value or a whole-width row); a widget
    /// of no row is left alone.
    void setRowVisible(QWidget* field, bool visible);
    /// Shows `text` under the group (an empty text: no footer).
    void setFooter(const QString& text);

    QLabel* header() const { return header_; }
    QFrame* group() const { return group_; }
    QFormLayout* form() const { return form_; }
    /// Null until a footer is set.
    FooterText* footer() const { return footer_; }

private:
    QLabel* header_;
    QFrame* group_;
    QFormLayout* form_;
    FooterText* footer_ = nullptr;
};

/// The frame of a settings page: its sections, top to bottom, scrolled when they do not fit.
class SettingsForm : public QScrollArea {
public:
    explicit SettingsForm(QWidget* parent = nullptr);
    SettingsGroup* addSection(const QString& header, const QString& footer = {});
    /// A section that brings its own header, rows and footer.
    void addSection(QWidget* section);

private:
    QVBoxLayout* column_;
};

/// The value part of a labelled number row: an entry field of fixed width and the unit after
/// it. The field shows the bound value in the widget's locale (grouping and decimal separators
/// as the locale has them) and commits on Return or when it loses focus: text that parses goes
/// to the setter as it is (any size or sign), text that does not leaves the value alone and the
/// field shows the bound value again. No validator: typing is free, the commit decides.
class NumberEntryRow : public QWidget {
public:
    QLineEdit* field() const { return field_; }
    QLabel* unit() const { return unit_; }
    /// Shows the bound value again (after a change made elsewhere).
    void refresh();

protected:
    NumberEntryRow(const QString& title, const QString& unit, int width, QWidget* parent);
    bool event(QEvent* event) override;
    /// The bound value as text in `locale`.
    virtual QString shown(const QLocale& locale) const = 0;
    /// Hands the value `text` holds to the setter; false when it holds none.
    virtual bool take(const QString& text, const QLocale& locale) = 0;

private:
    void commit();

    QLineEdit* field_;
    QLabel* unit_;
};

/// A decimal number: fraction digits only as the value needs them (at most three); "inf", "nan"
/// and overflowing text reach the setter as the non-finite values they name.
class NumberRow : public NumberEntryRow {
public:
    NumberRow(const QString& title, std::function<double()> get, std::function<void(double)> set, const QString& unit,
              int width, QWidget* parent = nullptr);

    static QString format(double value, const QLocale& locale);
    /// The number `text` holds in `locale`; none when it holds none.
    static std::optional<double> parse(const QString& text, const QLocale& locale);

protected:
    QString shown(const QLocale& locale) const override;
    bool take(const QString& text, const QLocale& locale) override;

private:
    std::function<double()> get_;
    std::function<void(double)> set_;
};

/// A whole number: text with a fraction does not parse and changes nothing.
class IntNumberRow : public NumberEntryRow {
public:
    IntNumberRow(const QString& title, std::function<int64_t()> get, std::function<void(int64_t)> set,
                 const QString& unit, int width, QWidget* parent = nullptr);

    static QString format(int64_t value, const QLocale& locale);
    static std::optional<int64_t> parse(const QString& text, const QLocale& locale);

protected:
    QString shown(const QLocale& locale) const override;
    bool take(const QString& text, const QLocale& locale) override;

private:
    std::function<int64_t()> get_;
    std::function<void(int64_t)> set_;
};

}  // namespace velmorant
