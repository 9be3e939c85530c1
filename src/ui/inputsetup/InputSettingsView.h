#pragma once
// One switcher input's settings sheet: a page chooser, the Input page or one of the four audio
// pages, and "Done". It keeps no copy of the input: the title and pages follow the model, and
// once the input leaves the switcher every page says so. The Input page is built afresh each
// time it is chosen and commits its name before it goes, also when the sheet closes.
#include <functional>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/inputsetup/model/InputSettingsRules.h"
#include "ui/kit/Sheet.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorant {

class AppState;
class AudioSettingsPage;
class ElidingLabel;
class InputGeneralPage;
class MixNoteFooter;
class SegmentedControl;

class InputSettingsView : public Sheet {
public:
    using Page = InputSettingsRules::Page;
    /// Runs work once this sheet is gone (the opener waits a moment before the next sheet).
    using HandOver = std::function<void(std::function<void()>)>;

    /// `onSelectInputOne` runs after this sheet closed itself for input 1's device choice.
    InputSettingsView(AppState& state, Uuid inputID, Page page, std::function<void()> onSelectInputOne,
                      HandOver handOver, QWidget* window);

    const Uuid& inputID() const { return inputID_; }
    Page page() const { return page_; }
    void setPage(Page page);
    void done(int result) override;

    QString title() const;
    SegmentedControl* pageChooser() const { return chooser_; }
    /// The Input page while it is shown.
    InputGeneralPage* generalPage() const { return general_; }
    AudioSettingsPage* audioPage() const { return audio_; }
    QLabel* missingText() const { return missing_; }
    QWidget* infoRow() const;
    QLabel* infoText() const;
    QPushButton* doneButton() const;

private:
    void refresh();
    void rebuildGeneralPage();

    AppState& state_;
    Uuid inputID_;
    Page page_ = Page::input;
    std::function<void()> onSelectInputOne_;
    HandOver handOver_;

    ElidingLabel* title_ = nullptr;
    SegmentedControl* chooser_ = nullptr;
    QVBoxLayout* content_ = nullptr;
    InputGeneralPage* general_ = nullptr;
    QWidget* audioFrame_ = nullptr;
    AudioSettingsPage* audio_ = nullptr;
    QLabel* missing_ = nullptr;
    MixNoteFooter* footer_ = nullptr;
    ConnectionBag connections_;
};

}  // namespace velmorant
