// The fixture of every test that reaches the service: an in-memory service with its call
// log, and a check at tear-down that every reference it handed out was given back exactly
// once and nothing was called after its release. Objects that hold references are locals
// of the test body, so they are gone before TearDown runs; the service is the fixture's
// first member, so it outlives everything bound to it.
#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"

class ServiceTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(service.Balanced()) << service.Report(); }

    // The log from here on, for comparing one behaviour's calls.
    void StartLog() {
        service.ClearLog();
        service.EnableLog(true);
    }
    std::vector<std::string> TakeLog() { return service.TakeLog(); }

    zimem::CMemService service;
    zimem::CMemFormatHelper format{&service};
};
