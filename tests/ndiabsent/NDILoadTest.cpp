// Loading a runtime through real dlopen calls of small stand-in libraries, each into a loader of
// its own; the process-wide wrapper stays without a runtime in this program.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/ndi/NDILibraryLoader.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

bool isOpen(const char* path) {
    void* handle = dlopen(path, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return false;
    dlclose(handle);
    return true;
}

std::string dlopenError(const char* path) {
    void* handle = dlopen(path, RTLD_LAZY | RTLD_LOCAL);
    EXPECT_EQ(handle, nullptr);
    const char* text = dlerror();
    return text ? text : "";
}

bool load(NDILibraryLoader& loader, std::vector<const char*> paths) {
    return loader.load(paths.data(), int(paths.size()));
}

TEST(NDILibraryLoader, NoPathsGiveFalseAndNoError) {
    NDILibraryLoader loader(NDI_TEST_ADAPTER);
    EXPECT_FALSE(loader.load(nullptr, 0));
    EXPECT_STREQ(loader.error(), "");
    const char* paths[] = {NDI_TEST_RUNTIME};
    EXPECT_FALSE(VVNDILoad(paths, 0));
    EXPECT_STREQ(VVNDILoadError(), "");
    EXPECT_EQ(loader.openAttempts(), 0);
}

TEST(NDILibraryLoader, AMissingFirstPathLeavesItsErrorWhenTheSecondLoads) {
    NDILibraryLoader loader(NDI_TEST_ADAPTER);
    const char* missing = "/nonexistent/velmorant/libndi.so.6";
    const std::string expected = dlopenError(missing);
    ASSERT_FALSE(expected.empty());

    ASSERT_TRUE(load(loader, {missing, nullptr, NDI_TEST_RUNTIME}));
    EXPECT_EQ(std::string(loader.error()), expected);
    ASSERT_NE(loader.functions(), nullptr);
    EXPECT_STREQ(loader.functions()->version(), "Test runtime 6.0");
    EXPECT_TRUE(isOpen(NDI_TEST_RUNTIME));
    EXPECT_TRUE(isOpen(NDI_TEST_ADAPTER));

    // Once loaded, nothing is tried again and the error text stays.
    const int attempts = loader.openAttempts();
    EXPECT_TRUE(load(loader, {NDI_TEST_NOENTRY}));
    EXPECT_EQ(loader.openAttempts(), attempts);
    EXPECT_EQ(std::string(loader.error()), expected);
}

TEST(NDILibraryLoader, RefusedLibrariesAreClosedWithTheirReason) {
    struct Case {
        const char* runtime;
        const char* adapter;
        std::string error;
    };
    const std::vector<Case> cases = {
        {NDI_TEST_NOENTRY, NDI_TEST_ADAPTER, NDILibraryLoader::noEntryText},
        {NDI_TEST_NULLTABLE, NDI_TEST_ADAPTER, NDILibraryLoader::noEntryText},
        {NDI_TEST_CPU, NDI_TEST_ADAPTER, NDILibraryLoader::processorText},
        {NDI_TEST_CPU, NDI_TEST_ADAPTER_OTHER, NDILibraryLoader::adapterVersionText(99)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.runtime) + " with " + c.adapter);
        NDILibraryLoader loader(c.adapter);
        EXPECT_FALSE(load(loader, {c.runtime}));
        EXPECT_EQ(std::string(loader.error()), c.error);
        EXPECT_EQ(loader.functions(), nullptr);
        EXPECT_FALSE(isOpen(c.runtime));
    }
}

TEST(NDILibraryLoader, ARuntimeWithoutOurAdapterIsClosedAndSaysSo) {
    NDILibraryLoader loader("/nonexistent/velmorant/libvelmorant-ndi-adapter.so");
    EXPECT_FALSE(load(loader, {NDI_TEST_CPU}));
    const std::string error = loader.error();
    EXPECT_EQ(error.rfind("The NDI runtime was found, but this copy of Velmorant Vazaro has no NDI adapter for it: ", 0), 0u)
        << error;
    EXPECT_NE(error.find("libvelmorant-ndi-adapter.so"), std::string::npos);
    EXPECT_FALSE(isOpen(NDI_TEST_CPU));
}

TEST(NDILibraryLoader, LongErrorTextsAreCutAndTerminated) {
    NDILibraryLoader loader(NDI_TEST_ADAPTER);
    const std::string longPath = "/nonexistent/" + std::string(700, 'x') + "/libndi.so.6";
    EXPECT_FALSE(load(loader, {longPath.c_str()}));
    EXPECT_EQ(std::string(loader.error()).size(), NDILibraryLoader::errorCapacity - 1);
}

TEST(NDIRuntime, TheReasonNamesTheMissingRuntimeWheneverNoCandidateFileExists) {
    EXPECT_FALSE(NDIRuntime::isInstalled({"/nonexistent/a/libndi.so.6", "/nonexistent/b/libndi.so.6"}));
    EXPECT_EQ(NDIRuntime::unavailableReason({"/nonexistent/a/libndi.so.6"}),
              "The NDI runtime is missing from this copy of Velmorant Vazaro.");
    // Present but not loadable: the load error is the reason.
    EXPECT_TRUE(NDIRuntime::isInstalled({"/nonexistent/a/libndi.so.6", NDI_TEST_NOENTRY}));
    EXPECT_EQ(NDIRuntime::unavailableReason({NDI_TEST_NOENTRY}),
              std::string("NDI could not start: ") + VVNDILoadError());
}

TEST(NDIRuntime, CandidatesArePrivateFolderFirstThenSystemFolders) {
    const auto paths = NDIRuntime::candidatePaths();
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0], (NDIRuntime::privateFolder() / "libndi.so.6").string());
    EXPECT_NE(paths[0].find("/lib/velmorant/libndi.so.6"), std::string::npos);
    EXPECT_EQ(paths[1], "/usr/local/lib/libndi.so.6");
    EXPECT_EQ(paths[2].rfind("/usr/lib/", 0), 0u);
    EXPECT_NE(paths[2].find("-linux-"), std::string::npos);
    EXPECT_EQ(paths[3], "/usr/lib/libndi.so.6");
}

}  // namespace
}  // namespace velmorant
