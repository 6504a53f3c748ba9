/*
 * Checks the keys under which passwords are filed and the keychain store both without and with a
 * working keyring. The real keyring test starts this same program again inside a private session
 * bus, with an environment flag set and a filter that picks the child test. The flag keeps the two
 * sides apart: the child test skips without it, while the parent and the no-bus test skip with it.
 * The parent then judges the child by its exit status and output.
 */
#include "platform/ui/password_store.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "testing/qt_app.h"
#include "testing/temp_dir.h"

namespace vx::testing {
namespace {

// Set in the child process that runs inside its own session bus with a throw-away keyring.
constexpr const char* kChildFlag = "VX_KEYRING_CHILD";

TEST(PasswordStore, KeysNameKindHostPortAndUser) {
    EXPECT_EQ(PasswordKey("ftp", "example.org", 21, "ann"), "ftp:ann@example.org:21");
    EXPECT_NE(PasswordKey("ftp", "h", 21, "u"), PasswordKey("proxy", "h", 21, "u"));
    EXPECT_NE(PasswordKey("ftp", "h", 21, "u"), PasswordKey("ftp", "h", 2121, "u"));
}

TEST(PasswordStore, WithoutAnyBusThereIsNoKeyringAndNothingIsKept) {
    if (std::getenv(kChildFlag)) GTEST_SKIP();
    EnsureQApplication();
    TempDir runtime;
    // Put back what the test takes away, for the tests after it.
    struct Restore {
        // The optional tells a variable that was unset from one set to an empty string, so that
        // the first is unset again instead of being left empty.
        std::vector<std::pair<std::string, std::optional<std::string>>> saved;
        Restore() {
            for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "XDG_RUNTIME_DIR"}) {
                const char* v = std::getenv(name);
                saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            }
        }
        // Running in a destructor, this also happens when the test leaves early. As restore is
        // declared after runtime, the variables are put back before that temporary directory
        // object goes.
        ~Restore() {
            for (const auto& [name, value] : saved)
                value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    } restore;
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("DISPLAY");
    // An empty runtime directory leaves no session bus socket to be found at the usual place, once
    // the address and display are gone.
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    TKeychainPasswordStore store;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(store.Available());
    EXPECT_FALSE(store.Write("ftp:u@h:21", "secret"));
    EXPECT_FALSE(store.Read("ftp:u@h:21"));
    EXPECT_FALSE(store.Remove("ftp:u@h:21"));
    // Having no bus must lead to quick failure: the limit covers the four calls together, so a
    // long wait in one of them fails the test.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Runs in the child only: the real keyring writes, reads and removes.
TEST(PasswordStore, RealKeyringChild) {
    if (!std::getenv(kChildFlag)) GTEST_SKIP() << "runs inside its own session bus";
    EnsureQApplication();
    TKeychainPasswordStore store;
    ASSERT_TRUE(store.Available());
    const std::string key = PasswordKey("ftp", "127.0.0.1", 2121, "user");
    // Holds because the keyring is new for this run; an entry left from an earlier one would break
    // it.
    EXPECT_FALSE(store.Read(key));
    EXPECT_TRUE(store.Write(key, "pässword"));
    EXPECT_EQ(store.Read(key), "pässword");
    EXPECT_TRUE(store.Remove(key));
    EXPECT_FALSE(store.Read(key));
    // Removing a missing entry counts as success, unlike the same call without a keyring, which
    // returns false.
    EXPECT_TRUE(store.Remove(key));  // already gone
}

TEST(PasswordStore, TheRealKeyringInItsOwnSession) {
    if (std::getenv(kChildFlag)) GTEST_SKIP();
    if (!HaveProgram("dbus-run-session") || !HaveProgram("gnome-keyring-daemon"))
        GTEST_SKIP() << "dbus-daemon or gnome-keyring missing";
    TempDir home;
    std::filesystem::create_directories(home.path() / "data");
    std::filesystem::create_directories(home.path() / "run");
    // A runtime directory is expected to be accessible to its owner alone, and create_directories
    // follows the umask instead.
    std::filesystem::permissions(home.path() / "run", std::filesystem::perms::owner_all);
    // The link leads to the running test binary, so the child runs the same build wherever it
    // lies.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string h = home.path().string();
    // Never the user's keyring: HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR are all temporary.
    const std::string command = "env HOME='" + h + "' XDG_DATA_HOME='" + h + "/data' XDG_RUNTIME_DIR='" + h + "/run' " +
                                kChildFlag +
                                "=1 QT_QPA_PLATFORM=offscreen dbus-run-session -- sh -c "
                                "'printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1; "
                                "exec \"" +
                                self + "\" --gtest_filter=PasswordStore.RealKeyringChild' 2>&1";
    int status = -1;
    const std::string out = RunCommand(command, &status);
    EXPECT_EQ(status, 0) << out;
    // GoogleTest exits with 0 even if the filter matches no test or the test is skipped, so the
    // status alone would not prove that the keyring was used.
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

}  // namespace
}  // namespace vx::testing
