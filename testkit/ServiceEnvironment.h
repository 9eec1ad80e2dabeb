/// \file
/// CServiceEnvironment: a GoogleTest environment that fails the test run when an in-memory
/// service was destroyed while references were outstanding, wherever that happened: in a
/// fixture, in a plain TEST, or in a test whose failure was not checked. Such a service
/// writes its report to standard error and goes on; without this check the run passes.
///
/// A test program that uses CHostTest has one already (registered by the test kit before
/// main runs). Any other adds it before RUN_ALL_TESTS:
/// \code
/// ::testing::AddGlobalTestEnvironment(new zikit::CServiceEnvironment);
/// \endcode
#pragma once

#include <gtest/gtest.h>

namespace zikit {

/// Fails the run when a service was destroyed with references outstanding.
///
/// Owns nothing: it reads CMemService::DestroyedWithReferences() once the run ends. More:
/// testkit/ServiceEnvironment.h.
class CServiceEnvironment : public ::testing::Environment {
public:
    /// Notes how many services were destroyed too early before the run.
    void SetUp() override;
    /// Fails the run, with the last such service's report, when that number grew.
    void TearDown() override;

private:
    long m_nDestroyedBefore = 0;
};

} // namespace zikit
