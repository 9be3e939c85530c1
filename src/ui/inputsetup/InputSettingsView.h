#pragma once
// One switcher input's settings sheet: a page chooser, the Input page or one of the four audio
// pages, and "Done". It keeps no copy of the input: the title and pages follow the switcher, and
// once the input leaves the switcher every page says so. The Input page is built afresh each
// time it is chosen and commits its name before it goes, also when the sheet closes.
#include <functional>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/inputsetup/InputGeneralPage.h"
#include "ui/inputsetup/model/InputSettingsRules.h"
#include "ui/kit/Sheet.h"
#include "ui/mixer/model/InputMeterReadings.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorant {

class AppSettings;
class AudioSettingsPage;
class ElidingLabel;
class MixNoteFooter;
class OperatorActions;
class SegmentedControl;
class SwitcherQueries;
struct RecordingState;
struct SwitchingState;

class InputSettingsView : public Sheet {
public:
    using Page = InputSettingsRules::Page;
    /// Runs work once this sheet is gone (the opener waits a moment before the next sheet).
    using HandOver = std::function<void(std::function<void()>)>;

    /// `meters` reads the input's levels for the audio pages; `makeSource` makes the Input page's
    /// source section. `onSelectInputOne` runs after this sheet closed itself for input 1's
    /// device choice.
    InputSettingsView(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                      SwitcherQueries& queries, AppSettings& settings, const InputMeterReadings& meters,
                      MakeInputSourceSection makeSource, Uuid inputID, Page page,
                      std::function<void()> onSelectInputOne, HandOver handOver, QWidget* window);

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

    OperatorActions& actions_;
    SwitchingState& switching_;
    RecordingState& recording_;
    SwitcherQueries& queries_;
    AppSettings& settings_;
    MakeInputSourceSection makeSource_;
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
