#pragma once
// The settings window's content: the section list on the left, the page of the shown section on
// the right, fixed at 880 × 580. The shown section is whatever "settingsSection" holds (General
// when it names none); the window follows the key at once, whoever writes it, and a click in the
// list writes it. Each page is built when its section is shown and destroyed when another is.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "ui/settingsviews/SettingsPageEnvironment.h"
#include "ui/settingsviews/model/SettingsSection.h"

class QListWidget;
class QSplitter;

namespace velmorant {

class AppSettings;
class AppState;

class SettingsView : public QWidget {
public:
    static constexpr int width = 880, height = 580;
    static constexpr int sidebarMinimum = 210, sidebarIdeal = 220, sidebarMaximum = 260;

    using PageFactory = std::function<QWidget*(AppState& state, const SettingsPageEnvironment& environment)>;
    /// The page each section shows. Sections without a page of their own yet show a placeholder
    /// named after their view; `setPage` puts a page in (before the window is built).
    static PageFactory page(SettingsSection section);
    static void setPage(SettingsSection section, PageFactory factory);

    explicit SettingsView(AppState& state, SettingsPageEnvironment environment = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    /// Writes `section` under "settingsSection" (through the store, so every open window
    /// follows).
    static void select(AppSettings& settings, SettingsSection section);

    SettingsSection shownSection() const { return shown_; }
    QListWidget* sidebar() const { return sidebar_; }
    QSplitter* splitter() const { return splitter_; }
    /// The page now shown.
    QWidget* currentPage() const { return page_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    void showSection(SettingsSection section);

    AppState& state_;
    SettingsPageEnvironment environment_;
    QListWidget* sidebar_;
    QSplitter* splitter_;
    QWidget* host_;
    QPointer<QWidget> page_;
    SettingsSection shown_ = SettingsSection::general;
    bool built_ = false;
    Connection keyConnection_;
};

}  // namespace velmorant
