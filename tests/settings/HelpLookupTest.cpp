/*
 * Checks the search for the help file and the call that shows it, using fakes in place of the
 * system. The lookup asks the environment for the application folder and PATH, probes candidate
 * paths through fileExists, and registers the first one found. The fakes record what they are
 * asked, so the tests can compare the result, the registered name and the order of the probes.
 */
#include <gtest/gtest.h>

#include <set>

#include "HelpLookup.h"

namespace zpeek::test {
namespace {

struct FakeHelpEnv : HelpEnvironment {
    std::string appDir = "/opt/zpeek";
    std::string path;
    std::set<std::string> files;
    std::vector<std::string> tried;
    // Starts as the built-in name, so a lookup that finds nothing is seen to leave it alone.
    std::string registered = "ZPEEK.HLP";

    std::string applicationDir() override { return appDir; }
    std::string variable(const std::string& name) override { return name == "PATH" ? path : ""; }
    bool fileExists(const std::string& p) override {
        // Noted before the answer is given, so misses are listed as well as the hit.
        tried.push_back(p);
        return files.count(p) > 0;
    }
    void setHelpFile(const std::string& p) override { registered = p; }
};

struct LookupCase {
    const char* name;
    std::string path;
    std::set<std::string> files;
    bool found;
    std::string registered;
};

class FindHelp : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FindHelp, Cases) {
    FakeHelpEnv env;
    env.path = GetParam().path;
    env.files = GetParam().files;
    EXPECT_EQ(FindHelpFile(env), GetParam().found);
    EXPECT_EQ(env.registered, GetParam().registered);
}

// In OnPath, "/b/" gives "/b/ZPEEK.CHM" with no doubled slash, and "/c" loses because it comes
// later. An empty entry, as between the colons of "/a::/c", gives "/ZPEEK.CHM".
INSTANTIATE_TEST_SUITE_P(
    Lookup, FindHelp,
    ::testing::Values(
        LookupCase{"AppFolderWins",
                   "/usr/bin",
                   {"/opt/zpeek/ZPEEK.CHM", "/usr/bin/ZPEEK.CHM"},
                   true,
                   "/opt/zpeek/ZPEEK.CHM"},
        LookupCase{"OnPath", "/a:/b/:/c", {"/b/ZPEEK.CHM", "/c/ZPEEK.CHM"}, true, "/b/ZPEEK.CHM"},
        LookupCase{"SingleEntryNoTrailingSeparator", "/only", {"/only/ZPEEK.CHM"}, true, "/only/ZPEEK.CHM"},
        LookupCase{"EmptyEntryIsRoot", "/a::/c", {"/ZPEEK.CHM"}, true, "/ZPEEK.CHM"},
        LookupCase{"NowhereKeepsTheBuiltInName", "/a:/b", {}, false, "ZPEEK.HLP"},
        LookupCase{"EmptyPath", "", {}, false, "ZPEEK.HLP"},
        LookupCase{"LongAndMissingEntries",
                   std::string(5000, 'x') + ":/nope:/yes",
                   {"/yes/ZPEEK.CHM"},
                   true,
                   "/yes/ZPEEK.CHM"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindHelpOrder, TriesTheFoldersInOrderAndStopsAtTheFirst) {
    FakeHelpEnv env;
    env.path = "/p1::/p3:/p4";
    env.files = {"/p3/ZPEEK.CHM"};
    FindHelpFile(env);
    // The application folder is probed before PATH, and "/p4" is missing from the list because the
    // hit in "/p3" ends the search.
    EXPECT_EQ(env.tried, (std::vector<std::string>{"/opt/zpeek/ZPEEK.CHM", "/p1/ZPEEK.CHM", "/ZPEEK.CHM",
                                                   "/p3/ZPEEK.CHM"}));
}

struct RecordingViewer : HelpViewer {
    std::string file;
    // Starts at -1, as data starts at 1, so the zeros the test expects can only come from a call
    // to showHelp.
    int command = -1;
    std::uintptr_t owner = 0, data = 1;
    void showHelp(std::uintptr_t o, const std::string& f, int c, std::uintptr_t d) override {
        owner = o, file = f, command = c, data = d;
    }
};

TEST(ProductHelp, HandsTheBareFileNameToTheViewer) {
    RecordingViewer viewer;
    ShowProductHelp(viewer, 42);
    EXPECT_EQ(viewer.file, "ZPEEK.chm");
    EXPECT_EQ(viewer.command, 0);
    EXPECT_EQ(viewer.data, 0u);
    EXPECT_EQ(viewer.owner, 42u);
}

}  // namespace
}  // namespace zpeek::test
