#pragma once
// The "YouTube Support" section of the Input page: whether yt-dlp is there, which copy is used,
// whether a JavaScript runtime was found, and the buttons that look again, install or update.
// It shows the model's `youTubeSupport` status and calls its actions; of its own it keeps only
// which command a copy button copied last (for two seconds). What it shows for a status is
// YouTubeSupportSectionRules.
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "app/YouTubeModel.h"
#include "base/Connection.h"
#include "ui/settingsviews/model/YouTubeSupportSectionRules.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velmorant {

class ElidingLabel;
class OperatorActions;
class SettingsGroup;

class YouTubeSupportSection : public QWidget {
public:
    /// The commands the copy buttons offer.
    static constexpr const char* installCommand = "sudo apt install yt-dlp";
    static constexpr const char* upgradeCommand = "sudo apt install --only-upgrade yt-dlp";

    using Actions = YouTubeSupportSectionRules::Actions;
    using Progress = YouTubeSupportSectionRules::Progress;
    using ViewState = YouTubeSupportSectionRules::ViewState;

    /// `after` runs an action later on the main thread (the copy buttons' reset).
    YouTubeSupportSection(OperatorActions& actions, ModelProperty<YouTubeSupportStatus>& support,
                          std::function<void(int, std::function<void()>)> after, QWidget* parent = nullptr);
    ~YouTubeSupportSection() override;

    /// The button that copies `command` (install or upgrade), whether shown or not.
    QPushButton* copyButton(const std::string& command) const;
    QToolButton* checkButton() const { return check_; }
    QPushButton* installButton() const { return install_; }
    QPushButton* updateButton() const { return update_; }
    QLabel* statusText() const { return statusText_; }
    QLabel* statusSymbol() const { return statusSymbol_; }
    QProgressBar* progressBar() const { return bar_; }
    ElidingLabel* progressMessage() const { return busyMessage_; }
    QLabel* note() const { return noteText_; }
    QLabel* actionText() const { return actionText_; }
    QWidget* runtimeRow() const { return runtime_; }
    SettingsGroup* group() const { return group_; }
    const ViewState& shown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void copy(const std::string& command);
    QPushButton* makeCopyButton(const std::string& command, QWidget* parent);
    void retitleCopyButtons();

    OperatorActions& actions_;
    ModelProperty<YouTubeSupportStatus>& support_;
    std::function<void(int, std::function<void()>)> after_;
    std::optional<std::string> copied_;
    bool appeared_ = false;
    SettingsGroup* group_;
    QLabel *statusSymbol_, *statusText_;
    QToolButton* check_;
    QWidget* runtime_;
    QLabel *runtimeFound_, *runtimeMissing_;
    QWidget *progressRow_, *noteRow_, *actionRow_;
    QProgressBar* bar_;
    ElidingLabel* busyMessage_;
    QLabel* noteText_;
    QPushButton *install_, *update_, *installCopy_, *upgradeCopy_;
    QLabel* actionText_;
    ViewState shown_;
    bool drawn_ = false;
    Connection connection_;
};

}  // namespace velmorant
