// Model-based scenarios of three clients and one server: a few fixed seeds in every test run, and
// many seeds on request (make soak):
//   QUILLET_SOAK_SEEDS=N     run seeds FIRST … FIRST+N-1 and print the violations per kind
//   QUILLET_SOAK_FIRST=S     the first seed (default 1)
//   QUILLET_SOAK_STEPS=K     operations per seed (default 60)
//   QUILLET_SOAK_DETAILS=D   violations printed per seed (default 3)
//   QUILLET_SOAK_TRACE=1     print every seed's whole trace of operations

#include "tests/integration/scenario_engine.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quillet::integration {
namespace {

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return fallback;
    return std::atoi(value);
}

std::string Summary(const std::map<std::string, int>& counts) {
    std::string text;
    for (const std::string& kind : kViolationKinds) {
        const auto found = counts.find(kind);
        text += (text.empty() ? "" : ", ") + kind + " " + std::to_string(found == counts.end() ? 0 : found->second);
    }
    return text;
}

// The report of one seed: counts, then each violation with the operations that touched its path.
std::string Report(std::uint32_t seed, const ScenarioOutcome& outcome, const ScenarioModel& model,
                   std::size_t detailLimit, std::size_t traceLimit) {
    std::ostringstream text;
    text << "seed " << seed << ": " << Summary(outcome.counts) << "; conflict copies " << outcome.conflictCopies << "\n";
    for (std::size_t i = 0; i < outcome.details.size() && i < detailLimit; ++i) {
        const std::string& detail = outcome.details[i];
        text << "  " << detail << "\n";
        const std::size_t colon = detail.find(": ");
        const std::string rest = colon == std::string::npos ? detail : detail.substr(colon + 2);
        const std::string path = rest.substr(0, rest.find_first_of(" :"));
        for (const std::string& line : model.TraceOf(path, traceLimit)) text << "      " << line << "\n";
    }
    if (outcome.details.size() > detailLimit) text << "  … " << outcome.details.size() - detailLimit << " more\n";
    if (FromEnvironment("QUILLET_SOAK_TRACE", 0) != 0)
        for (const std::string& line : model.TraceLines()) text << "    " << line << "\n";
    return text.str();
}

constexpr int kFixedSteps = 80;

class SyncScenarioTest : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(SyncScenarioTest, RandomOperationsEndInStepWithoutLosingAVersion) {
    ScenarioWorld world;
    const ScenarioOutcome outcome = world.Run(GetParam(), kFixedSteps);
    EXPECT_EQ(outcome.Total(), 0) << Report(GetParam(), outcome, world.Model(), 20, 12);
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, SyncScenarioTest, ::testing::Values(11u, 23u, 37u, 41u));

// Many seeds, one fresh server and three fresh clients each; skipped unless asked for.
TEST(SyncScenarioSoak, ManySeeds) {
    const int seeds = FromEnvironment("QUILLET_SOAK_SEEDS", 0);
    if (seeds <= 0) GTEST_SKIP() << "set QUILLET_SOAK_SEEDS to run";
    const int first = FromEnvironment("QUILLET_SOAK_FIRST", 1);
    const int steps = FromEnvironment("QUILLET_SOAK_STEPS", 60);
    std::map<std::string, int> totals;
    int failing = 0, conflictCopies = 0;
    for (int i = 0; i < seeds; ++i) {
        const auto seed = static_cast<std::uint32_t>(first + i);
        ScenarioWorld world;
        const ScenarioOutcome outcome = world.Run(seed, steps);
        for (const auto& [kind, count] : outcome.counts) totals[kind] += count;
        conflictCopies += outcome.conflictCopies;
        if (outcome.Total() > 0) ++failing;
        std::printf("%s", Report(seed, outcome, world.Model(), static_cast<std::size_t>(FromEnvironment("QUILLET_SOAK_DETAILS", 3)), 6).c_str());
        std::fflush(stdout);
    }
    std::printf("soak: %d seeds of %d steps, %d with violations; %s; conflict copies %d\n", seeds, steps, failing,
                Summary(totals).c_str(), conflictCopies);
    EXPECT_EQ(failing, 0);
}

}  // namespace
}  // namespace quillet::integration
