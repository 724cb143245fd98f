// OnceReports: a failure is reported once until a success of its kind; kinds are independent.

#include "protocol/once_reports.h"

#include <gtest/gtest.h>

namespace quillet::protocol {
namespace {

TEST(OnceReportsTest, AFailureIsReportedOnceUntilTheNextSuccess) {
    OnceReports r;
    EXPECT_TRUE(r.Failed(ReportKind::Upload));
    EXPECT_FALSE(r.Failed(ReportKind::Upload));
    r.Succeeded(ReportKind::Upload);
    EXPECT_TRUE(r.Failed(ReportKind::Upload));
}

TEST(OnceReportsTest, KindsAreReportedIndependently) {
    OnceReports r;
    EXPECT_TRUE(r.Failed(ReportKind::Login));
    EXPECT_TRUE(r.Failed(ReportKind::FeatureAnswer));
    r.Succeeded(ReportKind::FeatureAnswer);
    EXPECT_FALSE(r.Failed(ReportKind::Login));
}

TEST(OnceReportsTest, TheLastLoginRefusalIsKept) {
    OnceReports r;
    EXPECT_FALSE(r.LoginRefused());
    r.SetLoginRefusal(LoginRefusal::Busy);
    EXPECT_TRUE(r.LoginRefusedBusy());
    EXPECT_FALSE(r.LoginRefusedNoMoreClients());
    r.SetLoginRefusal(LoginRefusal::NoMoreClients);
    EXPECT_FALSE(r.LoginRefusedBusy());
    EXPECT_TRUE(r.LoginRefusedNoMoreClients());
    r.SetLoginRefusal(LoginRefusal::None);
    EXPECT_FALSE(r.LoginRefused());
}

}  // namespace
}  // namespace quillet::protocol
