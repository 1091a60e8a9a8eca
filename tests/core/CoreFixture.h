/*
 * Gives each test a booted harness, the restored game record and a fixed random seed, then resets
 * the process state afterwards.
 */
#pragma once
// A fresh process with an empty game record in a temporary data folder.
#include <gtest/gtest.h>

#include <memory>

#include "common/Boot.h"
#include "core/GlobalCtr.h"
#include "core/GlobalMgr.h"
#include "core/RandomHelper.h"
#include "persistence/DataManagerPool.h"
#include "platform/engine/Engine.h"
#include "platform/headless/Harness.h"

namespace numerge::core::testing {

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        numerge::testing::BootOptions options;
        options.gameRecord = true;
        numerge::testing::Booted booted = numerge::testing::BootHeadless(options);
        harness = std::move(booted.harness);
        mgr = booted.mgr;
        // BootHeadless reports a missing record without stopping; this fatal check makes gtest
        // skip the test body, which would dereference null.
        ASSERT_NE(mgr, nullptr);
        RandomHelper::SetSeed(12345);
    }
    void TearDown() override {
        harness.reset();
        platform::ProcessReset::RunAll();
    }
    // Creating the controller before the pool holds a record throws std::logic_error, so call this
    // only after the boot.
    GlobalCtr& ctr() { return GlobalCtr::I(); }

    std::unique_ptr<platform::Harness> harness;
    GlobalMgr* mgr = nullptr;
};

}  // namespace numerge::core::testing
