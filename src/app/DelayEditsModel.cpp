#include "app/DelayEditsModel.h"

#include "app/AppServices.h"

namespace velmorant {

DelayEditsModel::DelayEditsModel(const ModelProperty<std::shared_ptr<AppServices>>& services) : services_(services) {
    // Observers hear only real changes of the flag.
    programMutedChanged_ = programMuted.connect([this](bool muted) {
        if (const auto& services = services_.get()) services->setProgramMuted(muted);
    });
}

}  // namespace velmorant
