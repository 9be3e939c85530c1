/*
 * Checks what EngineFolders::forRun() hands an engine for three kinds of run, told apart by bundle
 * identifier and arguments. A normal run keeps the given credential store and names no folders,
 * while the .dev identifier and the --snapshot argument lead to a different store and to folders
 * under a name of their own.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDir>

#include "app/EngineFolders.h"

namespace velmorant {
namespace {

TEST(EngineFolders, DevelopmentCopiesAndSnapshotsKeepTheirOwnFoldersAndSecrets) {
    auto given = std::make_shared<InMemoryCredentialStore>();
    given->store("key", "preset-1");

    auto normal = EngineFolders::forRun(RunMode::from("com.torvanel.Velmorant", false, {"app"}), given);
    EXPECT_EQ(normal.credentialStore, given);
    EXPECT_FALSE(normal.presetDirectory);
    EXPECT_FALSE(normal.mediaDirectory);

    auto dev = EngineFolders::forRun(RunMode::from("com.torvanel.Velmorant.dev", false, {"app"}), given);
    ASSERT_TRUE(dev.presetDirectory && dev.mediaDirectory);
    EXPECT_EQ(dev.presetDirectory->filename(), "presets");
    EXPECT_EQ(dev.presetDirectory->parent_path().filename(), "Velmorant-dev");
    EXPECT_EQ(dev.mediaDirectory->filename(), "media");
    EXPECT_NE(dev.credentialStore, given);
    EXPECT_FALSE(dev.credentialStore->secret("preset-1"));  // a new, empty in-memory store

    auto snapshot = EngineFolders::forRun(RunMode::from("com.torvanel.Velmorant", false, {"app", "--snapshot"}), given);
    ASSERT_TRUE(snapshot.presetDirectory);
    // The process id in the folder name keeps snapshot runs that are going at the same time apart.
    EXPECT_EQ(snapshot.presetDirectory->parent_path(),
              std::filesystem::path(QDir::tempPath().toStdString()) / ("velmorant-snapshot-" + std::to_string(getpid())));
    EXPECT_NE(snapshot.credentialStore, given);
}

}  // namespace
}  // namespace velmorant
