#include "ui/shelf/ShelfPanes.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "ui/mediaviews/pane/MediaWorkspace.h"
#include "ui/playlists/ClipBrowserView.h"
#include "ui/recordings/RecordingsView.h"
#include "ui/streamsetup/StreamSetupForm.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
std::array<int, ShelfTabs::allCases.size()>& counts() {
    static std::array<int, ShelfTabs::allCases.size()> built{};
    return built;
}

/// The view names of the panes still to come, shown by their placeholders.
const char* viewName(ShelfTab tab) {
    switch (tab) {
        case ShelfTab::clips: return "ClipBrowserView";
        case ShelfTab::media: return "MediaWorkspace";
        case ShelfTab::recordings: return "RecordingsView";
        case ShelfTab::stream: return "StreamSetupForm";
        case ShelfTab::diagnostics: return "DiagnosticsView";
    }
    return "";
}
}  // namespace

PlaceholderPane::PlaceholderPane(ShelfTab tab, bool compact, QWidget* parent)
    : ShelfPane(parent), tab_(tab), compact_(compact) {
    ++counts()[size_t(ShelfTabs::number(tab) - 1)];
    setObjectName(viewName(tab));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(q(ShelfTabs::title(tab)), this);
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    layout->addWidget(label);
}

namespace {
/// The Recordings tab: the recordings pane, filling the tab.
class RecordingsShelfPane : public ShelfPane {
public:
    explicit RecordingsShelfPane(AppState& state) {
        setObjectName("RecordingsView");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new RecordingsView(state, this));
    }
};
}  // namespace

int PlaceholderPane::constructions(ShelfTab tab) { return counts()[size_t(ShelfTabs::number(tab) - 1)]; }

namespace {
/// The Stream tab's pane: the stream setup form, told when it is the shown pane.
class StreamPane : public ShelfPane {
public:
    explicit StreamPane(AppState& state) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        form_ = new StreamSetupForm(state, {}, this);
        layout->addWidget(form_);
    }
    void setActive(bool active) override {
        ShelfPane::setActive(active);
        form_->setActive(active);
    }

private:
    StreamSetupForm* form_;
};
}  // namespace

namespace {
/// The Media tab: the compact drawer in the shelf, the full pane in the Media window.
class MediaShelfPane : public ShelfPane {
public:
    MediaShelfPane(AppState& state, bool compact) {
        setObjectName("MediaWorkspace");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        workspace_ = new MediaWorkspace(state, compact, this);
        layout->addWidget(workspace_);
    }
    void setActive(bool active) override {
        ShelfPane::setActive(active);
        workspace_->setActive(active);
    }

private:
    MediaWorkspace* workspace_;
};
}  // namespace

namespace {
/// The Clips tab: the clips pane, compact in the drawer; its preview pauses while hidden.
class ClipsShelfPane : public ShelfPane {
public:
    ClipsShelfPane(AppState& state, bool compact) {
        setObjectName("ClipBrowserView");
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        browser_ = new ClipBrowserView(state, state, state.replayModel, state.settings(), compact, this);
        layout->addWidget(browser_);
    }
    void setActive(bool active) override {
        ShelfPane::setActive(active);
        browser_->setActive(active);
    }

private:
    ClipBrowserView* browser_;
};
}  // namespace

namespace ShelfPanes {

ShelfPaneFactory standard() {
    return [](ShelfTab tab, bool compact) -> ShelfPane* {
        auto* pane = new PlaceholderPane(tab, compact);
        // The stream tab's form is one group for assistive technologies.
        if (tab == ShelfTab::stream) pane->setAccessibleName("Stream setup and status");
        return pane;
    };
}

ShelfPaneFactory standard(AppState& state) {
    return [&state, placeholders = standard()](ShelfTab tab, bool compact) -> ShelfPane* {
        if (tab == ShelfTab::clips) return new ClipsShelfPane(state, compact);
        if (tab == ShelfTab::recordings) return new RecordingsShelfPane(state);
        if (tab == ShelfTab::media) return new MediaShelfPane(state, compact);
        if (tab == ShelfTab::stream) {
            auto* pane = new StreamPane(state);
            pane->setObjectName("StreamSetupForm");
            pane->setAccessibleName("Stream setup and status");
            return pane;
        }
        return placeholders(tab, compact);
    };
}

}  // namespace ShelfPanes
}  // namespace velmorant
