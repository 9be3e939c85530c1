// The operator's show project actions: new, open, save, save as, and the prompt that protects
// an unsaved show before it is replaced.
#include <system_error>

#include <fmt/format.h>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "base/MainExecutor.h"
#include "media/MediaLibrary.h"
#include "program/ProgramBus.h"

namespace velmorant {

namespace {

constexpr const char* refusalDetail = "Opening or starting a project changes the inputs.";

std::string fileName(const std::filesystem::path& url) { return url.stem().string(); }

// Whether a show without a snapshot is worth asking about: an input or an overlay with content
// counts, while changed mixer or switcher settings alone do not.
bool hasContent(const ShowProject& show) {
    if (show.inputOne || !show.inputs.empty()) return true;
    for (const auto& overlay : show.overlays)
        if (overlay.content) return true;
    return false;
}

/// The file `path` names, with links and `.`/`..` resolved as far as they exist.
std::filesystem::path resolved(const std::filesystem::path& path) {
    // The error code overload reports failure without throwing; the path is then only tidied as
    // text, so links stay unresolved.
    std::error_code error;
    auto canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.lexically_normal() : canonical;
}

}  // namespace

// Posts the refusal itself, so callers just return. Streaming is tested first: with a stream and a
// recording both active, only the stream message appears. The steps that open or start a project
// each repeat this check, because a stream or recording can begin while a panel, a prompt or an
// import is pending.
bool AppState::projectActionRefused() {
    if (anyStreamActive()) {
        postRefusal("End the stream first", refusalDetail);
        return true;
    }
    if (engine().captureState.isActive()) {
        postRefusal("Stop recording first", refusalDetail);
        return true;
    }
    return false;
}

void AppState::requestOpenProject(const std::optional<std::filesystem::path>& url) {
    // Checked ahead of the save prompt, so the operator is not asked about saving for an action
    // that would be refused anyway.
    if (projectActionRefused()) return;
    if (!confirmReplacingShow("opening another")) return;
    if (url) openProject(*url);
    else chooseProjectToOpen();
}

void AppState::chooseProjectToOpen() {
    if (projectActionRefused()) return;
    if (!projectModel.chooseFileToOpen) return;
    if (auto url = projectModel.chooseFileToOpen("Open a Velmorant Vazaro project")) openProject(*url);
}

void AppState::openProject(const std::filesystem::path& url) {
    if (projectActionRefused()) return;
    ShowProject document;
    // The file is read into a local document before any setting is touched, so an unreadable
    // project leaves the current show as it was.
    try {
        document = ShowProject::read(url);
    } catch (const std::exception& error) {
        log().warning(LogCategory::app,
                      [&] { return fmt::format("Project: can't open {} ({})", url.filename().string(), error.what()); });
        alertsModel.post(OperatorAlert::Severity::warning, "Can't open " + fileName(url), error.what());
        return;
    }

    // Re-link the show's media with this machine's library.
    std::map<Uuid, Uuid> remap;
    // Media the library lacks under both its ID and its path, but whose file exists on disk. Each
    // entry keeps the project's old ID so that it can be mapped once the import has given the file
    // a new one.
    std::vector<std::pair<Uuid, std::filesystem::path>> toImport;
    const auto& assets = mediaModel.assetsByID();
    for (const auto& [key, path] : document.mediaFiles) {
        auto id = Uuid::parse(key);
        if (!id || assets.count(*id)) continue;
        // The same file is known here under another ID. If the project calls a clip A and the
        // library calls it B, A is mapped to B and nothing is imported.
        if (auto known = asset(path)) {
            remap[*id] = known->id;
            continue;
        }
        std::error_code error;
        // A file that is gone is not imported and its ID stays unmapped; `finishOpening` then
        // names the inputs that cannot use it.
        if (std::filesystem::exists(path, error)) toImport.emplace_back(*id, path);
    }
    // Done before the branch below, so the document is already remapped for known media whether or
    // not an import follows.
    document.remapMedia(remap);
    if (toImport.empty()) {
        finishOpening(document, url);
        return;
    }

    std::vector<std::filesystem::path> files;
    for (const auto& entry : toImport) files.push_back(entry.second);
    // The import may finish after this function has returned, and after the model has gone. The
    // callback therefore owns copies of the document, path and list, and reaches the model only
    // through this weak pointer.
    std::weak_ptr<AppState*> weakModel = alive_;
    importMedia(std::move(files), [weakModel, document, url, toImport](std::vector<MediaAsset> added) mutable {
        auto model = weakModel.lock();
        if (!model || !*model) return;
        AppState& state = **model;
        std::map<Uuid, Uuid> imported;
        for (const auto& [oldID, file] : toImport) {
            // Looked up by path first; failing that, the assets just added are compared by
            // resolved path, so a file reached through a link or `..` still matches.
            std::optional<MediaAsset> asset = state.asset(file);
            // The library's new document may not have reached the model yet.
            if (!asset)
                for (const auto& candidate : added)
                    if (resolved(candidate.url) == resolved(file)) asset = candidate;
            // A file that failed to import keeps its old ID, and the show opens without it.
            if (asset) imported[oldID] = asset->id;
        }
        document.remapMedia(imported);
        state.finishOpening(document, url);
    });
}

void AppState::finishOpening(const ShowProject& document, const std::filesystem::path& url) {
    // Recording or streaming may have started while the media was imported.
    if (projectActionRefused()) return;
    // Settings come first because `showChanged` rebuilds the switcher and engine state from them.
    document.apply(*settings_);
    showChanged(document.networkSourceURL);
    projectModel.projectURL.set(url);
    // The snapshot is the document after remapping. With the IDs from the file instead, a freshly
    // opened show would differ from the settings and count as unsaved.
    projectModel.savedProjectSnapshot.set(document);
    log().notice(LogCategory::app, [&] {
        return fmt::format("Project: opened {} ({} inputs)", url.filename().string(), document.inputs.size() + 1);
    });

    std::vector<std::string> missing;
    auto unusable = [&](const CaptureDeviceID& device) {
        // A device that is not a media asset yields no ID, so a camera that is unplugged is not
        // listed here.
        auto id = ShowProject::mediaAssetID(device);
        return id && !mediaSourceIsAvailable(*id);
    };
    if (document.inputOne && unusable(*document.inputOne)) missing.push_back(document.inputOneName.value_or("Input 1"));
    for (const auto& input : document.inputs)
        if (unusable(input.deviceID)) missing.push_back(input.name);
    if (missing.empty()) return;
    // One name gives "A Media input is missing", three give "3 Media inputs are missing".
    const std::string title =
        (missing.size() == 1 ? std::string("A Media input is") : fmt::format("{} Media inputs are", missing.size())) +
        " missing";
    std::string detail;
    for (const auto& name : missing) detail += (detail.empty() ? "" : ", ") + name;
    alertsModel.post(OperatorAlert::Severity::warning, title,
                     detail + ": the file is no longer where the project found it. Locate it in Media.");
}

void AppState::newProjectCommand() {
    if (projectActionRefused()) return;
    if (confirmReplacingShow("starting a new one")) newProject();
}

void AppState::newProject() {
    if (projectActionRefused()) return;
    // Clears without asking; `newProjectCommand` is the way in that offers to save first.
    ShowProject::clearShow(*settings_);
    showChanged("");
    projectModel.projectURL.set(std::nullopt);
    projectModel.savedProjectSnapshot.set(std::nullopt);
    // With the file and both snapshots gone, `showIsUnsaved` falls back to `hasContent`, so the
    // empty show does not trigger the save prompt.
    projectModel.startingShow.set(std::nullopt);
    log().notice(LogCategory::app, [] { return std::string("Project: new (clean slate)"); });
}

void AppState::saveProjectCommand() {
    if (auto url = projectModel.projectURL()) writeProject(*url);
    else chooseWhereToSaveProject();
}

void AppState::chooseWhereToSaveProject() {
    if (!projectModel.chooseFileToSave) return;
    std::optional<std::filesystem::path> folder;
    // The panel starts beside the current project file; a show never saved passes no folder.
    if (auto url = projectModel.projectURL()) folder = url->parent_path();
    auto url = projectModel.chooseFileToSave(projectName().value_or("Untitled Show"), folder,
                                             "Save the inputs, overlays and switcher settings as a project");
    if (url) writeProject(*url);
}

bool AppState::writeProject(const std::filesystem::path& url) {
    // One document serves both the file and the snapshot, so the two agree. The path and snapshot
    // are set only after the write succeeds: a failed save keeps the earlier ones, and the changes
    // still count as unsaved.
    const ShowProject document(*settings_, mediaModel.assetsByID());
    try {
        document.write(url);
    } catch (const std::exception& error) {
        alertsModel.post(OperatorAlert::Severity::warning, "Can't save the project", error.what());
        return false;
    }
    projectModel.projectURL.set(url);
    projectModel.savedProjectSnapshot.set(document);
    log().notice(LogCategory::app, [&] { return "Project: saved " + url.filename().string(); });
    return true;
}

void AppState::markStartingShow() {
    projectModel.startingShow.set(ShowProject(*settings_, mediaModel.assetsByID()));
}

bool AppState::showIsUnsaved() {
    ShowProject current(*settings_, mediaModel.assetsByID());
    // A show with a file is compared with its last saved or opened document, one without a file
    // with the show set up at launch. An untouched starting show therefore counts as saved
    // although no project holds it.
    const auto& snapshot =
        projectModel.projectURL() ? projectModel.savedProjectSnapshot() : projectModel.startingShow();
    if (!snapshot) return hasContent(current);
    ShowProject saved = *snapshot;
    // The save time and version are levelled because they differ between documents without the
    // operator changing anything.
    current.savedAt = saved.savedAt;
    current.appVersion = saved.appVersion;
    // The media file table is levelled too, so a library that changed around the show does not
    // make it unsaved.
    saved.mediaFiles = current.mediaFiles;
    saved.mixer.busA.deviceUID.reset();
    saved.mixer.busB.deviceUID.reset();
    return current != saved;
}

// True means the caller may replace the show. It can block on the prompt, so callers check for
// streaming and recording again afterwards.
bool AppState::confirmReplacingShow(const std::string& action) {
    if (!showIsUnsaved()) return true;
    const std::string question = "Save this show as a project before " + action + "?";
    log().notice(LogCategory::app, [&] { return "Project: asking \"" + question + "\""; });
    const ProjectModel::SaveChoice choice =
        projectModel.askToSave
            ? projectModel.askToSave(question,
                                     "Its inputs, overlays and switcher settings are not saved. Velmorant Vazaro "
                                     "opens on a clean slate, so a project is how a show comes back.")
            : ProjectModel::SaveChoice::cancel;
    log().notice(LogCategory::app, [&] {
        switch (choice) {
            case ProjectModel::SaveChoice::save: return std::string("Project: answered Save Project\u2026");
            case ProjectModel::SaveChoice::dontSave: return std::string("Project: answered Don't Save");
            case ProjectModel::SaveChoice::cancel: break;
        }
        return std::string("Project: answered Cancel");
    });
    switch (choice) {
    case ProjectModel::SaveChoice::save:
        saveProjectCommand();
        // Saving can still end without a file, through a cancelled panel or a failed write. Asking
        // again lets the replacement go ahead only when the show really was saved.
        return !showIsUnsaved();
    case ProjectModel::SaveChoice::dontSave:
        return true;
    case ProjectModel::SaveChoice::cancel:
        return false;
    }
    return false;
}

// Brings the model and engines in line with settings already replaced, so it must run after they
// are applied or cleared. An empty link is what a new project passes.
void AppState::showChanged(const std::string& networkLink) {
    switcher.set(SwitcherState{});
    clearSolo();
    clearMediaPreviewIfCued();
    setNetworkSource(networkLink, false);
    syncEngineInputFromSettings();
    // Without engines only the model's side is updated.
    if (const auto& engines = services.get()) {
        engines->restartMonitor();
        engines->syncOverlays();
        if (ProgramBus* bus = engines->programBus()) bus->refresh();
        engines->audioMixerChanged();
        // The show brings its own stream preset and extra destinations.
        engines->streamConfigurationChanged();
    }
    refreshSwitcherFromSettings();
}

void AppState::clearSolo() {
    // Returns early when nothing is soloed, which spares the engines a needless call.
    if (mediaModel.soloInputs().empty() && !mediaModel.soloPreview()) return;
    mediaModel.soloInputs.set({});
    mediaModel.soloPreview.set(false);
    if (const auto& engines = services.get()) engines->setSolo({}, false);
}

void AppState::importMedia(std::vector<std::filesystem::path> files,
                           std::function<void(std::vector<MediaAsset>)> completion) {
    // When the import function is set, it replaces the library's import. Its result is posted to
    // the main executor, and the model is checked there, at the time the completion would run,
    // since it may have gone while the work was queued.
    if (importMediaFiles) {
        std::weak_ptr<AppState*> weakModel = alive_;
        MainExecutor* main = &mainExecutor_;
        importMediaFiles(std::move(files), [weakModel, main, completion = std::move(completion)](std::vector<MediaAsset> added) {
            main->post([weakModel, completion, added = std::move(added)]() mutable {
                if (weakModel.expired() || !completion) return;
                completion(std::move(added));
            });
        });
        return;
    }
    importMedia(std::move(files), std::nullopt, std::nullopt, false,
                [this, completion = std::move(completion)](const MediaImportReport& report) {
                    // The report names the new assets; the library's own document has them
                    // before the model's copy does.
                    std::vector<MediaAsset> added;
                    // Without engines or a library the map is empty, and the completion is still
                    // called with an empty list, so an opening project is not left waiting.
                    const auto& engines = services.get();
                    MediaLibrary* library = engines ? engines->mediaLibrary() : nullptr;
                    const auto assets = library ? library->assetsByID() : std::map<Uuid, MediaAsset>{};
                    for (const Uuid& id : report.added)
                        if (const auto found = assets.find(id); found != assets.end()) added.push_back(found->second);
                    if (completion) completion(std::move(added));
                });
}

}  // namespace velmorant
