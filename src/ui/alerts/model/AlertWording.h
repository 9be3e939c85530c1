#pragma once
// What only the model knows of an alert row, asked each time a row is drawn: the detail with
// the live facts of the moment, and the remedy bound to the parts it acts on. The banner and
// the list take it instead of the whole model.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/AlertText.h"
#include "app/OperatorAlert.h"
#include "base/WholeModelFor.h"

namespace velmorant {

class AppSettings;
class CaptureDeviceManager;
class DelayEditsModel;
class OperatorActions;
class ProgramStatusQueries;
struct DeckSectionState;

struct AlertWording {
    std::function<std::string(const OperatorAlert&)> detail;
    std::function<std::optional<AlertText::Action>(const OperatorAlert&)> action;
};

/// What the wording reads and its remedies reach: the delay figures and the emergency's viewer
/// note, the emergency flag, the actions Start Recording and Go Live call, the settings and the
/// sidebar an inspector remedy opens, and the device manager Look Again asks to look again (read
/// when the remedy runs; none: nothing happens).
struct AlertWordingSources {
    const ProgramStatusQueries& status;
    const DelayEditsModel& delayEdits;
    OperatorActions& actions;
    AppSettings& settings;
    DeckSectionState& sections;
    const std::unique_ptr<CaptureDeviceManager>& deviceManager;

    template <class Model>
    static AlertWordingSources of(Model& model) {
        return {model, model.delayEditsModel, model, model.settings(), model, model.deviceManager};
    }
};

/// `AlertText::detail` over the live facts of `sources`, and each remedy of `AlertText::remedy`
/// bound to the part it acts on; read when called. `sources`' parts must outlive the wording.
AlertWording alertWording(const AlertWordingSources& sources);
/// The same over a model that is all of those parts (the application's).
template <class Model>
    requires WholeModelFor<Model, AlertWordingSources>
AlertWording alertWording(Model& model) {
    return alertWording(AlertWordingSources::of(model));
}

}  // namespace velmorant
